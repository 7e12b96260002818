// What a program and its run server (RunServer.h) say to each other on the
// connection between them, and the blocking transfers, bounded by a
// deadline, that carry it.
//
// The server speaks first, once it is ready to take runs: kHello. Then the
// program sends a request, a fixed header (the run's limits and the length
// of its input) followed by the input; the server answers with a reply, a
// fixed header (how the run ended and the lengths of what its child wrote)
// that carries two descriptors (SCM_RIGHTS): the in-memory files the child
// wrote its standard output and its error output to, which the program
// reads from their start. Outputs of megabytes thus never cross the
// connection. One run at a time. Numbers are little-endian.
//
// Neither side trusts the other's framing further than its bounds: a
// header that is not one ends the conversation.
#pragma once

#include "platform/Services.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <optional>

namespace platform::runserver {

inline constexpr char kHello[] = "QRX-RUN-SERVER 1\n";
inline constexpr qsizetype kHelloSize = sizeof kHello - 1;

struct Request {
  qint32 timeoutMs = 0;
  qint32 cpuSeconds = 0;
  qint64 memoryBytes = 0;
  qint64 maxOutputBytes = 0;
  bool network = false;
  qint64 inputBytes = 0;
};
inline constexpr qsizetype kRequestSize = 40;

Request requestOf(const ConfinedRun& run);
QByteArray writeRequest(const Request& request);
std::optional<Request> readRequest(const QByteArray& header);

struct Reply {
  ConfinedResult::End end = ConfinedResult::End::NotStarted;
  qint32 exitCode = -1;
  qint64 outputBytes = 0;
  qint64 errorBytes = 0;
};
inline constexpr qsizetype kReplySize = 32;

QByteArray writeReply(const Reply& reply);
// The reply that header holds, its lengths within the bound the request
// gave; nullopt for anything else.
std::optional<Reply> readReply(const QByteArray& header, qint64 maxOutputBytes);

// Blocking transfers on a descriptor (a socket or a pipe), given up at the
// deadline. Writing never raises SIGPIPE: a closed peer is Closed.
enum class Transfer { Done, Closed, TimedOut, Failed };
Transfer receive(int fd, char* into, qint64 size, const QDeadlineTimer& deadline);
Transfer send(int fd, const char* from, qint64 size, const QDeadlineTimer& deadline);
inline Transfer send(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
  return send(fd, bytes.constData(), bytes.size(), deadline);
}

// The same on a local socket, with descriptors passed along the bytes.
// Those received are close-on-exec and the caller's to close.
inline constexpr int kReplyDescriptors = 2;
Transfer sendWithDescriptors(int fd, const QByteArray& bytes, const int (&descriptors)[kReplyDescriptors],
                             const QDeadlineTimer& deadline);
Transfer receiveWithDescriptors(int fd, char* into, qint64 size, int (&descriptors)[kReplyDescriptors],
                                const QDeadlineTimer& deadline);

// The first size bytes of a file the descriptor refers to, read from its
// start; false when it holds fewer.
bool readFile(int fd, QByteArray& into, qint64 size);

}  // namespace platform::runserver
