// The server side of served runs (Processes::runServed): a helper program
// that is costly to start (it loads a large library, or warms one up) is
// started once, and for each run forks a fresh child of itself that sets
// the run's limits, then does the work on the run's input. A crash, a hang
// or a memory blow-up in the work ends that child, never the server, which
// reports it as the run's end and waits for the next run.
//
// The server itself never looks at an input: it carries the bytes to the
// child, and hands the program the in-memory files the child wrote its
// outputs to (RunServerWire.h). The child closes the connection to the
// program before it runs anything, so it can write nothing but those
// files, each no larger than the run's output bound (a file-size limit).
//
// Memory: a run's memoryBytes is the child's address-space limit, except
// in a sanitized build, where no such limit can be set (Sanitizers.h): the
// server then ends a child whose resident memory grows past it.
#pragma once

#include <QByteArray>
#include <functional>

namespace platform {

// The work of one run, in the child, once its limits are set: reads the
// input, writes its answer to standard output, and returns the child's exit
// status. The child ends with that status as soon as it returns.
using ServedWork = std::function<int(const QByteArray& input)>;

// Serves runs on standard input and output, which the program connected
// to it, until the program closes its end. Returns the server's exit status.
// The server must be single-threaded when it calls this: each run forks it.
int serveRuns(const ServedWork& work);

}  // namespace platform
