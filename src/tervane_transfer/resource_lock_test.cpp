/*
 * Checks the lock keys, the folder cache and the waiting rules against real files in temporary
 * folders. The key tests compare `resource_lock::key` with canonical paths, then use it as the
 * reference that `FolderKeys::key` must match. The locking tests hold a lock in one thread while
 * another asks for it, and read the outcome only after joining. A lock that is never handed on
 * shows up as a hang in `join` or `acquire`, not as a failed expectation.
 */
#include "tervane_transfer/resource_lock.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/testing/eventually.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the optionals read are asserted first
namespace tervane_transfer {
namespace {

namespace fs = std::filesystem;
using testing::eventually;

// Runs the test from inside `dir`, so relative spellings can be tried.
struct InDirectory {
  // `previous` is initialised before the body runs, so it records the folder to go back to. The
  // working directory belongs to the whole process, so tests using this cannot overlap in one
  // process.
  explicit InDirectory(const fs::path& dir) : previous(fs::current_path()) { fs::current_path(dir); }
  // Declared after the `TempDir` in each test, so it is destroyed first and the process has left
  // the folder by the time `dir` goes.
  ~InDirectory() { fs::current_path(previous); }
  fs::path previous;
};

TEST(ResourceLock, spellings_of_one_missing_file_share_a_key) {
  tervane_testkit::TempDir dir;
  InDirectory here(dir.path());
  // The temporary folder may itself be reached through a link, while keys are canonical, so
  // expectations start from this form.
  const auto canonical = fs::canonical(dir.path());
  EXPECT_EQ(resource_lock::key("a/b/file"), canonical / "a/b/file");
  EXPECT_EQ(resource_lock::key("./a/b/file"), canonical / "a/b/file");
  fs::create_directories(dir.path() / "real");
  fs::create_symlink(dir.path() / "real", dir.path() / "link");
  // `file` is missing, so `link` is the nearest existing ancestor and resolves to `real`.
  EXPECT_EQ(resource_lock::key("link/file"), canonical / "real/file");
  std::ofstream(dir.path() / "real" / "present") << "x";
  EXPECT_EQ(resource_lock::key(dir.path() / "link" / "present"), canonical / "real/present");
  EXPECT_EQ(resource_lock::key("link/../real/present"), canonical / "real/present");
}

TEST(ResourceLock, refuses_paths_without_a_key) {
  auto empty = resource_lock::key("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "cannot make an empty path absolute");
  tervane_testkit::TempDir dir;
  // Although `dir` exists, a `..` below a missing folder is refused, not folded away to `dir`.
  auto up = resource_lock::key(dir.path() / "missing" / "..");
  ASSERT_FALSE(up);
  EXPECT_EQ(up.error().message, "resource has no existing ancestor");
}

// Every spelling the walk knows gives the same key through a folder cache, and the cache keeps
// a folder's key while its files come and go.
TEST(ResourceLock, folder_keys_agree_with_the_walk) {
  tervane_testkit::TempDir dir;
  InDirectory here(dir.path());
  fs::create_directories(dir.path() / "real" / "sub");
  fs::create_symlink(dir.path() / "real", dir.path() / "link");
  std::ofstream(dir.path() / "real" / "present") << "x";
  // A link to a file: its key is the target's, so folder key plus name would be wrong here.
  fs::create_symlink(dir.path() / "real" / "present", dir.path() / "real" / "alias");
  const std::vector<fs::path> cases = {"a/b/file",
                                       "./a/b/file",
                                       "link/file",
                                       "link/present",
                                       "real/alias",
                                       "link/alias",
                                       "link/../real/present",
                                       "real/sub/../present",
                                       "real/sub/",
                                       "real/./sub/file",
                                       dir.path() / "real" / "present",
                                       dir.path() / "link" / "file",
                                       dir.path() / "real" / "alias",
                                       dir.path() / "a" / "b" / "file",
                                       dir.path() / "real" / "sub",
                                       dir.path() / "missing" / "..",
                                       ""};
  // Shared by both passes, so the second one is answered from folders cached in the first.
  resource_lock::FolderKeys folders;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& path : cases) {
      const auto expected = resource_lock::key(path);
      const auto found = folders.key(path);
      ASSERT_EQ(found.has_value(), expected.has_value()) << path;
      if (expected) {
        EXPECT_EQ(*found, *expected) << path;
      } else {
        EXPECT_EQ(found.error().message, expected.error().message) << path;
      }
    }
    // The second pass meets cached folders and files that are there now.
    std::ofstream(dir.path() / "real" / "file") << "x";
    // `a/b/file` goes from missing to present, yet its key stays the same, as no link is involved.
    fs::create_directories(dir.path() / "a" / "b");
    std::ofstream(dir.path() / "a" / "b" / "file") << "x";
  }
}

TEST(ResourceLock, second_caller_waits_until_the_first_releases) {
  tervane_testkit::TempDir dir;
  InDirectory here(dir.path());
  auto first = resource_lock::acquire({"a/b/file", "./a/b/file"});
  ASSERT_TRUE(first);
  // Two spellings of one file count as a single lock.
  EXPECT_EQ(first->size(), 1u);
  std::atomic<bool> locked{false};
  std::thread second([&] {
    auto guards = resource_lock::acquire({dir.path() / "a" / "b" / "file"});
    locked = guards.has_value();
  });
  // A thread slower than this cannot fail the check below, since `locked` is then still false.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(locked);
  *first = resource_lock::Guards();
  // The empty `Guards` moved in above gives up the lock; the waiter has no token, so nothing else
  // would end its wait.
  second.join();
  EXPECT_TRUE(locked);
}

TEST(ResourceLock, overlapping_sets_in_any_order_do_not_deadlock) {
  tervane_testkit::TempDir dir;
  const auto x = dir.path() / "x";
  const auto y = dir.path() / "y";
  std::atomic<int> done{0};
  auto worker = [&](const std::vector<fs::path>& paths) {
    for (int i = 0; i < 200; ++i) {
      auto guards = resource_lock::acquire(paths);
      // A failure leaves only this lambda, so `done` stays below 2 and the last check reports it.
      ASSERT_TRUE(guards);
    }
    ++done;
  };
  std::thread a(worker, std::vector<fs::path>{x, y});
  std::thread b(worker, std::vector<fs::path>{y, x});
  a.join();
  b.join();
  EXPECT_EQ(done, 2);
}

TEST(ResourceLock, a_cancelled_waiter_leaves_the_queue) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "file";
  auto held = resource_lock::acquire({file});
  ASSERT_TRUE(held);
  CancellationToken token;
  std::optional<resource_lock::Error> failure;
  std::thread waiter([&] {
    auto guards = resource_lock::acquire({file}, &token);
    // Copied out because `guards` ends with the thread; the join makes the plain optional readable
    // afterwards.
    if (!guards) failure = guards.error();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  token.cancel();
  waiter.join();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, resource_lock::Error::Kind::Cancelled);
  *held = resource_lock::Guards();
  // Has no token, so an entry left behind by the cancelled waiter would block it for good.
  EXPECT_TRUE(resource_lock::acquire({file}));
}

}  // namespace
}  // namespace tervane_transfer
// NOLINTEND(bugprone-unchecked-optional-access)
