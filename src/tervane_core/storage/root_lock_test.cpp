#include "tervane_core/storage/root_lock.hpp"

#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::storage {
namespace {

// A child process that takes the lock, reports through a pipe and holds the lock until the
// parent closes its end of a second pipe.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& root) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      auto lock = RootLock::acquire(root);
      const char status = lock ? 'y' : 'n';
      (void)!::write(ready[1], &status, 1);
      char ignored = 0;
      (void)!::read(release[0], &ignored, 1);  // returns when the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char status = 0;
    held_ = ::read(ready[0], &status, 1) == 1 && status == 'y';
    ::close(ready[0]);
  }

  bool held() const { return held_; }

  void exit() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  ~LockHolder() { exit(); }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

TEST(RootLock, SecondWriterIsRefusedUntilTheHolderExits) {
  tervane_testkit::TempDir dir;
  const auto root = dir.path() / "data";

  LockHolder holder(root);
  ASSERT_TRUE(holder.held());

  auto refused = RootLock::acquire(root);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ServiceError::Kind::DataInUse);
  EXPECT_EQ(refused.error().message(),
            "launcher data at " + root.string() + " is already in use; close the other launcher and retry");

  holder.exit();
  EXPECT_TRUE(RootLock::acquire(root));
}

TEST(RootLock, CreatesTheRootAndAnEmptyLockFile) {
  tervane_testkit::TempDir dir;
  const auto root = dir.path() / "new" / "data";
  {
    auto lock = RootLock::acquire(root);
    ASSERT_TRUE(lock) << lock.error().message();
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "locks" / "writer.lock"));
    EXPECT_EQ(std::filesystem::file_size(root / "locks" / "writer.lock"), 0u);
    // Within one process a second open of the file is refused as well.
    EXPECT_FALSE(RootLock::acquire(root));
  }
  // Dropping the lock releases it; the file stays.
  EXPECT_TRUE(RootLock::acquire(root));
  EXPECT_TRUE(std::filesystem::exists(root / "locks" / "writer.lock"));
}

TEST(RootLock, LeftoverLockFileDoesNotBlock) {
  tervane_testkit::TempDir dir;
  dir.write("data/locks/writer.lock", "left by a crashed run");
  EXPECT_TRUE(RootLock::acquire(dir.path() / "data"));
}

TEST(RootLock, UncreatableRootIsAnIoError) {
  tervane_testkit::TempDir dir;
  dir.write("file", "x");
  auto lock = RootLock::acquire(dir.path() / "file" / "data");
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind(), ServiceError::Kind::Io);
}

}  // namespace
}  // namespace tervane_core::storage
