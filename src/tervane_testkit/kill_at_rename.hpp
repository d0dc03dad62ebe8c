// For the tests of writes that must never leave a file missing, torn or unaccounted for: a child
// process killed as it enters a chosen rename or open, so what is on disk afterwards is what a
// kill (a forced quit, a power cut) at that moment leaves; and one whose file system, as it
// seems, cannot exchange names.
//
//   for (int nth = 1;; ++nth) {
//     auto status = run_killed_at_rename(destination, nth, [&] { return publish(); });
//     ... the destination holds the old content or the new ...
//     if (!WIFSIGNALED(*status)) break;   // the publication ran to its end
//   }
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>

namespace tervane_testkit::kill_at_rename {

// The calls a kill can wait for.
enum class Call : std::uint8_t { Rename, Open };

namespace detail {

// Installs a filter that hands every call of the kind this process makes to a listener; gives the
// listener's descriptor, or -1 where seccomp filters cannot be installed.
inline int notify_calls(Call call) {
#if defined(__x86_64__)
  constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#else
  constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
  std::vector<std::uint32_t> calls = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
  calls.push_back(SYS_rename);
#endif
  if (call == Call::Open) {
    calls = {SYS_openat};
#ifdef SYS_open
    calls.push_back(SYS_open);
#endif
  }
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto past_the_rest = static_cast<std::uint8_t>(calls.size() - i);
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i], past_the_rest, 0));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  const sock_fprog program{.len = static_cast<unsigned short>(filter.size()), .filter = filter.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// Whether the call of `request` names a path `names` picks (for a rename, the old or the new
// name); `text_at` gives the text at an address of the calling process.
inline bool names_picked(Call call, const seccomp_notif& request,
                         const std::function<std::string(std::uint64_t)>& text_at,
                         const std::function<bool(const std::filesystem::path&)>& names) {
  const auto& args = request.data.args;
  auto picked = [&](std::uint64_t address) {
    return names(std::filesystem::path(text_at(address)).lexically_normal());
  };
  if (call == Call::Rename) {
    // rename(from, to); renameat and renameat2(dir, from, dir, to, ...).
    const bool plain = request.data.nr != SYS_renameat && request.data.nr != SYS_renameat2;
    return plain ? picked(args[0]) || picked(args[1]) : picked(args[1]) || picked(args[3]);
  }
  // open(path, ...); openat(dir, path, ...).
  return picked(request.data.nr == SYS_openat ? args[1] : args[0]);
}

inline void let_through(int fd, const seccomp_notif& request) {
  seccomp_notif_resp answer{};
  answer.id = request.id;
  answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
  ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
}

// The text at `address` in the memory of process `pid`, read a page at most at a time so that
// a text near the end of its mapping is read whole.
inline std::string text_of_process(pid_t pid, std::uint64_t address) {
  std::string text;
  for (int pages = 0; pages < 4; ++pages) {
    char chunk[4096];
    const std::size_t length = sizeof chunk - static_cast<std::size_t>(address % sizeof chunk);
    iovec local{chunk, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    const ssize_t got = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (got <= 0) break;
    const std::string_view read(chunk, static_cast<std::size_t>(got));
    const auto end = read.find('\0');
    text.append(read.substr(0, end));
    if (end != std::string_view::npos) break;
    address += static_cast<std::uint64_t>(got);
  }
  return text;
}

}  // namespace detail

// Makes every exchange of names in this process fail as a file system without exchanges
// refuses it, so the two-rename way runs. False where seccomp filters cannot be installed.
inline bool refuse_exchanges() {
#if defined(__x86_64__)
  constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#else
  constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
  const sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 3),
      // The flags, renameat2's fifth argument.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 4 * 8),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{.len = static_cast<unsigned short>(std::size(filter)),
                           .filter = const_cast<sock_filter*>(filter)};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The exit code of a child that could not install its filter.
inline constexpr int no_seccomp_here = 77;

// Runs `work` in a forked child once `filter` is in place; gives the child's wait status, or
// none where seccomp filters cannot be used. A child that finishes exits with 0 when `work` gave
// true.
inline std::optional<int> run_in_child(const std::function<bool()>& filter, const std::function<bool()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (!filter()) ::_exit(no_seccomp_here);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return std::nullopt;
  if (WIFEXITED(status) && WEXITSTATUS(status) == no_seccomp_here) return std::nullopt;
  return status;
}

// `work` in a forked child killed as it enters its `nth` call of the kind that names a path
// `names` picks; gives the child's wait status, or none where seccomp filters cannot be used.
// This process listens to the child's calls and kills it, so the child starts no thread for it;
// a `work` that needs threads execs a program first (the filter stays), as ThreadSanitizer ends
// a child forked from a program with threads once it starts one.
inline std::optional<int> run_killed_at(Call call, const std::function<bool(const std::filesystem::path&)>& names,
                                        int nth, const std::function<bool()>& work) {
  int channel[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(channel[0]);
    const int fd = detail::notify_calls(call);
    // The listener's descriptor goes to the parent; a lone byte without it says there is none.
    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (fd >= 0) {
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    if (::sendmsg(channel[1], &message, 0) != 1 || fd < 0) ::_exit(no_seccomp_here);
    ::close(fd);
    ::close(channel[1]);
    ::_exit(work() ? 0 : 1);
  }
  ::close(channel[1]);
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  int fd = -1;
  if (::recvmsg(channel[0], &message, 0) == 1) {
    if (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr && header->cmsg_type == SCM_RIGHTS)
      std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
  }
  ::close(channel[0]);
  if (fd >= 0) {
    const auto text_at = [child](std::uint64_t address) { return detail::text_of_process(child, address); };
    for (int seen = 0;;) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if ((ready.revents & POLLIN) == 0) break;  // the child has ended
      seccomp_notif request{};
      if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
        if (errno == EINTR || errno == ENOENT) continue;
        break;
      }
      if (detail::names_picked(Call(call), request, text_at, names) && ++seen == nth) {
        ::kill(child, SIGKILL);  // the child this call forked, by its id
        break;
      }
      detail::let_through(fd, request);
    }
    ::close(fd);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return std::nullopt;
  if (WIFEXITED(status) && WEXITSTATUS(status) == no_seccomp_here) return std::nullopt;
  return status;
}

// `work` in a forked child killed at its `nth` rename naming `path`.
inline std::optional<int> run_killed_at_rename(const std::filesystem::path& path, int nth,
                                               const std::function<bool()>& work) {
  return run_killed_at(
      Call::Rename, [target = path.lexically_normal()](const std::filesystem::path& name) { return name == target; },
      nth, work);
}

// `work` in a forked child whose exchanges are refused: true when it gave true.
inline std::optional<bool> run_without_exchanges(const std::function<bool()>& work) {
  auto status = run_in_child(refuse_exchanges, work);
  if (!status) return std::nullopt;
  return WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace tervane_testkit::kill_at_rename
