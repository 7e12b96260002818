// The run server's conversation (see RunServerWire.h).
#include "platform/RunServerWire.h"

#include <QtEndian>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform::runserver {
namespace {

// The two directions start with different marks, so a request read as a reply, or the reverse, is
// refused at its first bytes.
const QByteArray kRequestMagic("QRXQ");
const QByteArray kReplyMagic("QRXA");

// Builds a header: the magic, then numbers of fixed width with no padding between them. The calls
// chain, and their order is the format, so it must match the order of reads in the matching read
// function.
class Writer {
public:
  explicit Writer(const QByteArray& magic) : mBytes(magic) {}
  Writer& i32(qint32 value) { return add(qToLittleEndian(value)); }
  Writer& i64(qint64 value) { return add(qToLittleEndian(value)); }
  QByteArray bytes() const { return mBytes; }

private:
  template <typename T>
  Writer& add(T value) {
    // The value is already in little-endian order, so its bytes in memory are the bytes of the
    // message.
    mBytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  QByteArray mBytes;
};

// Takes a header apart in the order Writer put it together. A failure sticks, so a caller can read
// all its fields and ask valid() once at the end. It keeps a reference to the bytes, which must
// outlive it.
class Reader {
public:
  // The length must match exactly: a header that is longer is refused just as a shorter one is.
  Reader(const QByteArray& bytes, const QByteArray& magic, qsizetype size)
      : mBytes(bytes), mAt(magic.size()), mValid(bytes.size() == size && bytes.startsWith(magic)) {}
  bool valid() const { return mValid; }
  qint32 i32() { return take<qint32>(); }
  qint64 i64() { return take<qint64>(); }

private:
  template <typename T>
  T take() {
    // After a failure each further read gives 0 without moving on, so nothing is read past the
    // end.
    if (!mValid || mAt + qsizetype(sizeof(T)) > mBytes.size()) {
      mValid = false;
      return 0;
    }
    // Fields need not be aligned: memoryBytes starts at offset 12 of a request. qFromLittleEndian
    // reads from any address.
    const T value = qFromLittleEndian<T>(mBytes.constData() + mAt);
    mAt += sizeof(T);
    return value;
  }
  const QByteArray& mBytes;
  qsizetype mAt;
  bool mValid;
};

// The poll() wait left before the deadline: -1 for none.
int waitLeft(const QDeadlineTimer& deadline) {
  if (deadline.isForever()) return -1;
  return int(qBound<qint64>(0, deadline.remainingTime(), qint64(INT_MAX)));
}

// Waits until fd is ready for events; false once the deadline has passed.
bool ready(int fd, short events, const QDeadlineTimer& deadline, Transfer* failure) {
  for (;;) {
    pollfd watched{fd, events, 0};
    // The wait is computed anew on each pass, so signals that interrupt poll() do not extend the
    // deadline.
    const int n = ::poll(&watched, 1, waitLeft(deadline));
    // A hang-up or an error on the descriptor also counts as ready: the read or write that follows
    // then finds out which it was.
    if (n > 0) return true;
    if (n == 0) {
      *failure = Transfer::TimedOut;
      return false;
    }
    if (errno != EINTR) {
      *failure = Transfer::Failed;
      return false;
    }
  }
}

ssize_t writeSome(int fd, const char* from, size_t size) {
  // MSG_DONTWAIT sends what fits and returns. A plain send() on a blocking socket could wait for
  // room for the whole piece and overrun the deadline.
  const ssize_t sent = ::send(fd, from, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  // A pipe refuses send() with ENOTSOCK and is written with write() instead.
  if (sent < 0 && errno == ENOTSOCK) return ::write(fd, from, size);
  return sent;
}

}  // namespace

Request requestOf(const ConfinedRun& run) {
  // The values are matched by position to the fields of Request, where neighbours share a type:
  // two swapped here would still compile.
  return Request{run.timeoutMs, run.cpuSeconds, run.memoryBytes, run.maxOutputBytes, run.network, run.input.size()};
}

QByteArray writeRequest(const Request& r) {
  // The fields fill kRequestSize exactly: 4 bytes of magic, then 4 + 4 + 8 + 8 + 4 + 8, makes 40.
  // A field added here needs the same change in readRequest() and in the size.
  return Writer(kRequestMagic)
      .i32(r.timeoutMs)
      .i32(r.cpuSeconds)
      .i64(r.memoryBytes)
      .i64(r.maxOutputBytes)
      .i32(r.network ? 1 : 0)
      .i64(r.inputBytes)
      .bytes();
}

std::optional<Request> readRequest(const QByteArray& header) {
  Reader in(header, kRequestMagic, kRequestSize);
  Request r;
  r.timeoutMs = in.i32();
  r.cpuSeconds = in.i32();
  r.memoryBytes = in.i64();
  r.maxOutputBytes = in.i64();
  const qint32 network = in.i32();
  r.network = network == 1;
  r.inputBytes = in.i64();
  // The time limit must be positive, while 0 is accepted for the other numbers. The network flag
  // must be 0 or 1, so that a damaged header is not read as a permission either way.
  if (!in.valid() || r.timeoutMs <= 0 || r.cpuSeconds < 0 || r.memoryBytes < 0 || r.maxOutputBytes < 0 ||
      (network != 0 && network != 1) || r.inputBytes < 0)
    return std::nullopt;
  return r;
}

QByteArray writeReply(const Reply& r) {
  // The last number is reserved: it brings the header to 4 + 4 + 4 + 8 + 8 + 4 = 32 bytes, and
  // readReply() refuses anything but 0 there.
  return Writer(kReplyMagic).i32(qint32(r.end)).i32(r.exitCode).i64(r.outputBytes).i64(r.errorBytes).i32(0).bytes();
}

std::optional<Reply> readReply(const QByteArray& header, qint64 maxOutputBytes) {
  using End = ConfinedResult::End;
  Reader in(header, kReplyMagic, kReplySize);
  Reply r;
  const qint32 end = in.i32();
  r.exitCode = in.i32();
  r.outputBytes = in.i64();
  r.errorBytes = in.i64();
  const qint32 reserved = in.i32();
  // The end is checked as a number before it is cast to the enumeration. An end numbered above
  // TooMuchOutput would be refused here until this bound is moved.
  if (!in.valid() || reserved != 0 || end < qint32(End::NotStarted) || end > qint32(End::TooMuchOutput))
    return std::nullopt;
  r.end = End(end);
  // The bound holds for each output by itself: with a bound of 1000, two outputs of 1000 bytes
  // pass and one of 1001 is refused.
  if (r.outputBytes < 0 || r.errorBytes < 0 || r.outputBytes > maxOutputBytes || r.errorBytes > maxOutputBytes)
    return std::nullopt;
  return r;
}

Transfer receive(int fd, char* into, qint64 size, const QDeadlineTimer& deadline) {
  qint64 done = 0;
  // A stream may deliver less than asked for, so the loop goes on from done. The deadline is for
  // the whole transfer, not for each piece.
  while (done < size) {
    Transfer failure = Transfer::Failed;
    if (!ready(fd, POLLIN, deadline, &failure)) return failure;
    const ssize_t got = ::read(fd, into + done, size_t(qMin<qint64>(size - done, SSIZE_MAX)));
    if (got > 0) {
      done += got;
      continue;
    }
    // A read of 0 bytes is the peer's end of the stream. It counts as Closed even when part of the
    // message has come.
    if (got == 0 || errno == ECONNRESET) return Transfer::Closed;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Transfer::Failed;
  }
  return Transfer::Done;
}

Transfer send(int fd, const char* from, qint64 size, const QDeadlineTimer& deadline) {
  qint64 done = 0;
  // A size of 0, as for a run without input, is Done without touching the descriptor.
  while (done < size) {
    Transfer failure = Transfer::Failed;
    if (!ready(fd, POLLOUT, deadline, &failure)) return failure;
    const ssize_t put = writeSome(fd, from + done, size_t(qMin<qint64>(size - done, SSIZE_MAX)));
    if (put > 0) {
      done += put;
      continue;
    }
    // These errors mean "not now": the loop goes back to ready(), which waits for room and keeps
    // the deadline.
    if (put < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (put < 0 && (errno == EPIPE || errno == ECONNRESET)) return Transfer::Closed;
    return Transfer::Failed;
  }
  return Transfer::Done;
}

Transfer sendWithDescriptors(int fd, const QByteArray& bytes, const int (&descriptors)[kReplyDescriptors],
                             const QDeadlineTimer& deadline) {
  Transfer failure = Transfer::Failed;
  if (!ready(fd, POLLOUT, deadline, &failure)) return failure;
  // iovec has no const form; sendmsg() only reads the bytes.
  iovec piece{const_cast<char*>(bytes.constData()), size_t(bytes.size())};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof descriptors)] = {};
  msghdr message{};
  message.msg_iov = &piece;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* carried = CMSG_FIRSTHDR(&message);
  carried->cmsg_level = SOL_SOCKET;
  carried->cmsg_type = SCM_RIGHTS;
  // CMSG_LEN leaves out the trailing padding that CMSG_SPACE counts. The receiver works out the
  // number of descriptors from this length, so padding must not be in it.
  carried->cmsg_len = CMSG_LEN(sizeof descriptors);
  std::memcpy(CMSG_DATA(carried), descriptors, sizeof descriptors);
  ssize_t put = -1;
  do {
    // An interrupted call has sent nothing, so repeating it does not pass the descriptors twice.
    put = ::sendmsg(fd, &message, MSG_NOSIGNAL);
  } while (put < 0 && errno == EINTR);
  if (put < 0) return errno == EPIPE || errno == ECONNRESET ? Transfer::Closed : Transfer::Failed;
  // The descriptors went with the first byte; the rest goes as it is.
  return send(fd, bytes.constData() + put, bytes.size() - put, deadline);
}

Transfer receiveWithDescriptors(int fd, char* into, qint64 size, int (&descriptors)[kReplyDescriptors],
                                const QDeadlineTimer& deadline) {
  for (int& descriptor : descriptors) descriptor = -1;
  qint64 done = 0;
  while (done < size) {
    Transfer failure = Transfer::Failed;
    if (!ready(fd, POLLIN, deadline, &failure)) return failure;
    iovec piece{into + done, size_t(size - done)};
    // recvmsg() overwrites the lengths in the message, so the message and its control buffer are
    // set up afresh for each piece.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof descriptors)] = {};
    msghdr message{};
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // The flag sets close-on-exec as the descriptors arrive, leaving no moment in which another
    // thread could start a program that inherits them.
    const ssize_t got = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) return errno == ECONNRESET ? Transfer::Closed : Transfer::Failed;
    // Descriptors are collected before the end of the stream is looked at. Whatever the outcome,
    // those stored are the caller's to close.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      // On 64-bit Linux a message with two descriptors has a cmsg_len of 24, of which 16 are
      // header: (24 - 16) / 4 gives 2.
      const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < count; ++i) {
        int received = -1;
        std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof received);
        // Descriptors beyond those a reply carries are closed at once.
        if (i < kReplyDescriptors && descriptors[i] < 0)
          descriptors[i] = received;
        else
          ::close(received);
      }
    }
    if (got == 0) return Transfer::Closed;
    done += got;
  }
  return Transfer::Done;
}

bool readFile(int fd, QByteArray& into, qint64 size) {
  into.resize(size);
  qint64 done = 0;
  while (done < size) {
    // A passed descriptor shares its file position with the process that wrote the file, which
    // leaves it after the last byte written. pread() takes its own offset and ignores that
    // position.
    const ssize_t got = ::pread(fd, into.data() + done, size_t(size - done), off_t(done));
    if (got < 0 && errno == EINTR) continue;
    // A result of 0 means that the file ends before the announced size. The buffer then has its
    // full size but not its full contents, so a caller must discard it.
    if (got <= 0) return false;
    done += got;
  }
  return true;
}

}  // namespace platform::runserver
