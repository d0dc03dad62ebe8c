// For the tests of publications that must never leave their destination missing: a child
// process killed as it enters a chosen rename, so what is on disk afterwards is what a kill
// (a forced quit, a power cut) at that moment leaves; and one whose file system, as it seems,
// cannot exchange names.
//
//   for (int nth = 1;; ++nth) {
//     auto status = run_killed_at_rename(destination, nth, [&] { return publish(); });
//     ... the destination holds the old content or the new ...
//     if (!WIFSIGNALED(*status)) break;   // the publication ran to its end
//   }
#pragma once

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace tervane_testkit::kill_at_rename {

// The calls a kill can wait for.
enum class Call : std::uint8_t { Rename, Open };

// Kills this process as it enters its `nth` call of the kind (from 1) that names a path `names`
// picks (for a rename, the old or the new name, exchanges included); other calls go ahead. False
// where seccomp filters cannot be installed here. A thread started before the filter, and so not
// under it, reads the names in this process's own memory while the calling thread waits.
inline bool kill_at_call_where(Call call, std::function<bool(const std::filesystem::path&)> names, int nth) {
#if defined(__x86_64__)
  constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#else
  constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
  std::promise<int> listener;
  std::thread([call, names = std::move(names), nth, ready = listener.get_future()]() mutable {
    const int fd = ready.get();
    if (fd < 0) return;
    auto picked = [&](std::uint64_t address) {
      return names(std::filesystem::path(reinterpret_cast<const char*>(address)).lexically_normal());
    };
    for (int seen = 0;;) {
      seccomp_notif request{};
      if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
        if (errno == EINTR || errno == ENOENT) continue;
        ::kill(::getpid(), SIGKILL);
      }
      const auto& args = request.data.args;
      bool named = false;
      if (call == Call::Rename) {
        // rename(from, to); renameat and renameat2(dir, from, dir, to, ...).
        const bool plain = request.data.nr != SYS_renameat && request.data.nr != SYS_renameat2;
        named = plain ? picked(args[0]) || picked(args[1]) : picked(args[1]) || picked(args[3]);
      } else {
        // open(path, ...); openat(dir, path, ...).
        named = picked(request.data.nr == SYS_openat ? args[1] : args[0]);
      }
      if (named && ++seen == nth) ::kill(::getpid(), SIGKILL);
      seccomp_notif_resp answer{};
      answer.id = request.id;
      answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
  }).detach();

  std::vector<std::uint32_t> renames = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
  renames.push_back(SYS_rename);
#endif
  if (call == Call::Open) {
    renames = {SYS_openat};
#ifdef SYS_open
    renames.push_back(SYS_open);
#endif
  }
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (std::size_t i = 0; i < renames.size(); ++i) {
    const auto past_the_rest = static_cast<std::uint8_t>(renames.size() - i);
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, renames[i], past_the_rest, 0));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  const sock_fprog program{.len = static_cast<unsigned short>(filter.size()), .filter = filter.data()};
  int fd = -1;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) {
    fd = static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
  }
  listener.set_value(fd);
  return fd >= 0;
}

// Kills this process as it enters its `nth` rename that names `path` as the old or the new name.
inline bool kill_at_rename_naming(const std::filesystem::path& path, int nth) {
  return kill_at_call_where(
      Call::Rename, [target = path.lexically_normal()](const std::filesystem::path& name) { return name == target; },
      nth);
}

// Kills this process as it enters its `nth` open of `path`.
inline bool kill_at_open_of(const std::filesystem::path& path, int nth) {
  return kill_at_call_where(
      Call::Open, [target = path.lexically_normal()](const std::filesystem::path& name) { return name == target; },
      nth);
}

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

#if defined(__SANITIZE_THREAD__)
inline constexpr bool under_thread_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool under_thread_sanitizer = true;
#else
inline constexpr bool under_thread_sanitizer = false;
#endif
#else
inline constexpr bool under_thread_sanitizer = false;
#endif
// Why a kill test does not run under ThreadSanitizer: its child, forked from a program with
// threads, starts threads of its own (the rename listener, the work's pools), and the sanitizer
// ends such a child itself before the kill the test means.
inline constexpr const char* forked_threads_unsupported =
    "ThreadSanitizer ends a child forked from a threaded program once it starts a thread";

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

// `work` in a forked child killed at its `nth` rename naming `path`.
inline std::optional<int> run_killed_at_rename(const std::filesystem::path& path, int nth,
                                               const std::function<bool()>& work) {
  return run_in_child([&] { return kill_at_rename_naming(path, nth); }, work);
}

// `work` in a forked child whose exchanges are refused: true when it gave true.
inline std::optional<bool> run_without_exchanges(const std::function<bool()>& work) {
  auto status = run_in_child(refuse_exchanges, work);
  if (!status) return std::nullopt;
  return WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace tervane_testkit::kill_at_rename
