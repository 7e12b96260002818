// Limits a confined child sets on itself (see Confinement.h).
#include "platform/Confinement.h"

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

namespace platform::confinement {
namespace {

#if defined(__x86_64__)
#define QRX_SECCOMP_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define QRX_SECCOMP_ARCH AUDIT_ARCH_AARCH64
#endif

#ifdef QRX_SECCOMP_ARCH
// Every system call is allowed but these, which fail with EACCES: socket()
// of any family but AF_UNIX; io_uring_setup, whose rings can open sockets
// of their own; and the x32 numbers, another way in to the same calls. A
// call made through another architecture's table ends the process.
// Both architectures are little-endian: a call's first argument (the
// socket's family) is the low word at args[0].
constexpr __u32 kX32Calls = 0x40000000;
#ifdef __NR_io_uring_setup
constexpr __u32 kIoUringSetup = __NR_io_uring_setup;
#else
constexpr __u32 kIoUringSetup = 425;
#endif
const sock_filter kNoNetwork[] = {
    /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, QRX_SECCOMP_ARCH, 1, 0),
    /* 2 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    /* 3 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    /* 4 */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kX32Calls, 5, 0),
    /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kIoUringSetup, 4, 0),
    /* 6 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 2),
    /* 7 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
    /* 8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 0, 1),
    /* 9 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    /* 10 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
};
#endif

// Lowers a limit to the value given (never above the hard limit the child
// inherited, which it could not raise).
bool lowerLimit(int resource, rlim_t soft, rlim_t hard) noexcept {
  rlimit current{};
  if (getrlimit(resource, &current) != 0) return false;
  if (current.rlim_max != RLIM_INFINITY && hard > current.rlim_max) hard = current.rlim_max;
  const rlimit wanted{soft < hard ? soft : hard, hard};
  return setrlimit(resource, &wanted) == 0;
}

bool refuseSockets() noexcept {
#ifdef QRX_SECCOMP_ARCH
  const sock_fprog program{static_cast<unsigned short>(std::size(kNoNetwork)), const_cast<sock_filter*>(kNoNetwork)};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  return false;
#endif
}

}  // namespace

bool apply(const Limits& limits) noexcept {
  bool confined = lowerLimit(RLIMIT_CORE, 0, 0);
  // At the soft limit the kernel sends SIGXCPU, at the hard one SIGKILL.
  if (confined && limits.cpuSeconds > 0) confined = lowerLimit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1);
  if (confined && limits.memoryBytes > 0) confined = lowerLimit(RLIMIT_AS, limits.memoryBytes, limits.memoryBytes);
  if (confined && limits.fileBytes > 0) confined = lowerLimit(RLIMIT_FSIZE, limits.fileBytes, limits.fileBytes);
  if (confined && limits.noNetwork) confined = refuseSockets();
  return confined;
}

}  // namespace platform::confinement
