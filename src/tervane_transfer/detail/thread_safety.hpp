#pragma once
// Clang's thread-safety annotations for the engine's own locks, checked by `-Wthread-safety` in
// clang builds and empty elsewhere. `Mutex` and `Lock` are std::mutex and std::unique_lock with
// the annotations the standard library lacks; a `Lock` works with std::condition_variable_any.
//
//   detail::Mutex mutex;
//   int count GUARDED_BY(mutex) = 0;
//   { detail::Lock lock(mutex); ++count; }

#include <mutex>

#if defined(__clang__)
#define TERVANE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TERVANE_THREAD_ANNOTATION(x)
#endif

#ifndef GUARDED_BY
#define CAPABILITY(x) TERVANE_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY TERVANE_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) TERVANE_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) TERVANE_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) TERVANE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) TERVANE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TERVANE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) TERVANE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS TERVANE_THREAD_ANNOTATION(no_thread_safety_analysis)
#endif

namespace tervane_transfer::detail {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

class SCOPED_CAPABILITY Lock {
 public:
  explicit Lock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~Lock() RELEASE() {
    if (held_) mutex_.unlock();
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  // For condition variables, which unlock and lock again while they wait.
  void lock() ACQUIRE() {
    mutex_.lock();
    held_ = true;
  }
  void unlock() RELEASE() {
    held_ = false;
    mutex_.unlock();
  }

 private:
  Mutex& mutex_;
  bool held_ = true;
};

}  // namespace tervane_transfer::detail
