#pragma once
// Lock annotations that clang checks with -Wthread-safety (the TERVANE_THREAD_SAFETY build),
// and the mutex and lock types they can see: libstdc++'s std::mutex carries no annotations.
//
//   tervane_runtime::Mutex mutex_;
//   int count_ TERVANE_GUARDED_BY(mutex_) = 0;
//
//   void add() {
//     tervane_runtime::MutexLock lock(mutex_);
//     ++count_;                                          // checked: mutex_ is held
//     changed_.wait(lock.native(), [&]() TERVANE_REQUIRES(mutex_) { return count_ > 0; });
//   }
//
// Other compilers see empty macros and plain std::mutex behaviour.

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define TERVANE_THREAD_ANNOTATION_(x) __attribute__((x))
#else
#define TERVANE_THREAD_ANNOTATION_(x)
#endif

#define TERVANE_CAPABILITY(x) TERVANE_THREAD_ANNOTATION_(capability(x))
#define TERVANE_SCOPED_CAPABILITY TERVANE_THREAD_ANNOTATION_(scoped_lockable)
#define TERVANE_GUARDED_BY(x) TERVANE_THREAD_ANNOTATION_(guarded_by(x))
#define TERVANE_PT_GUARDED_BY(x) TERVANE_THREAD_ANNOTATION_(pt_guarded_by(x))
#define TERVANE_ACQUIRED_BEFORE(...) TERVANE_THREAD_ANNOTATION_(acquired_before(__VA_ARGS__))
#define TERVANE_REQUIRES(...) TERVANE_THREAD_ANNOTATION_(requires_capability(__VA_ARGS__))
#define TERVANE_ACQUIRE(...) TERVANE_THREAD_ANNOTATION_(acquire_capability(__VA_ARGS__))
#define TERVANE_RELEASE(...) TERVANE_THREAD_ANNOTATION_(release_capability(__VA_ARGS__))
#define TERVANE_TRY_ACQUIRE(...) TERVANE_THREAD_ANNOTATION_(try_acquire_capability(__VA_ARGS__))
#define TERVANE_EXCLUDES(...) TERVANE_THREAD_ANNOTATION_(locks_excluded(__VA_ARGS__))
#define TERVANE_NO_THREAD_SAFETY_ANALYSIS TERVANE_THREAD_ANNOTATION_(no_thread_safety_analysis)

namespace tervane_runtime {

class TERVANE_CAPABILITY("mutex") Mutex {
 public:
  void lock() TERVANE_ACQUIRE() { mutex_.lock(); }
  void unlock() TERVANE_RELEASE() { mutex_.unlock(); }
  bool try_lock() TERVANE_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds the mutex for its scope; `native()` is for waiting on a std::condition_variable.
class TERVANE_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) TERVANE_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() TERVANE_RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void lock() TERVANE_ACQUIRE() { lock_.lock(); }
  void unlock() TERVANE_RELEASE() { lock_.unlock(); }
  std::unique_lock<std::mutex>& native() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace tervane_runtime
