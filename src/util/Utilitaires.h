// The utility module: free functions on texts, arrays, numbers, amounts,
// dates, encodings, grids, drawing, files, the clipboard and the shell,
// shared by every other part of the framework. Each concern has its own
// header; this one gathers them. The helpers on database records and record
// sets belong to the same module but live with the engine layer they work
// on (db/engine/DatabaseRecords.h).
#pragma once

#if __has_include("util/Strings.h")
#include "util/Strings.h"
#endif
#if __has_include("util/Numbers.h")
#include "util/Numbers.h"
#endif
#if __has_include("util/Dates.h")
#include "util/Dates.h"
#endif
#if __has_include("util/Encodings.h")
#include "util/Encodings.h"
#endif
#if __has_include("util/LineEnds.h")
#include "util/LineEnds.h"
#endif
#if __has_include("util/GridGeometry.h")
#include "util/GridGeometry.h"
#endif
#if __has_include("util/Drawing.h")
#include "util/Drawing.h"
#endif
#if __has_include("util/WindowsAndControls.h")
#include "util/WindowsAndControls.h"
#endif
#if __has_include("util/ShellAndNetwork.h")
#include "util/ShellAndNetwork.h"
#endif
#if __has_include("util/Files.h")
#include "util/Files.h"
#endif
#if __has_include("util/RTFReader.h")
#include "util/RTFReader.h"
#endif
