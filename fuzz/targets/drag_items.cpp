// Fuzz target: the drag item list. A drop hands the decoder bytes from
// outside (another program can put any data under our MIME type), so it
// must refuse what is malformed without reading out of bounds or
// allocating what the input only claims.
//
// The input is the encoded list after the process token: the target puts
// the magic, version and this process's token in front, so that the fuzzer
// explores the items rather than the header.
//
// Invariants:
//  - a list that decodes encodes back to the same bytes (one encoding per
//    list), and its items keep four-letter types;
//  - the raw input (without the token) never decodes.
#include "support/FuzzSupport.h"

#include "platform/DragItems.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body = fuzz::bytes(data, size);
  const QByteArray header = platform::encodeDragItems({}).left(21);
  const QByteArray input = header + body;
  const std::optional<platform::DragItems> items = platform::decodeDragItems(input);
  if (items) {
    const QByteArray again = platform::encodeDragItems(*items);
    FUZZ_CHECK(again == input,
               QStringLiteral("%1 encodes back as %2").arg(fuzz::shown(input.toHex()), fuzz::shown(again.toHex())));
    for (const platform::DragItem& item : *items)
      for (const auto& entry : item.entries) FUZZ_CHECK(entry.first.size() == 4, fuzz::shown(input.toHex()));
  }
  FUZZ_CHECK(!platform::decodeDragItems(body) || body.startsWith(header),
             QStringLiteral("a list without the token decoded: %1").arg(fuzz::shown(body.toHex())));
  return 0;
}
