#include "tervane_transfer/detail/background_hasher.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_transfer/testing/bytes.hpp"

namespace tervane_transfer::detail {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

// Keeps the job it is given until `run` starts it on a thread of its own; refuses when told to.
class HeldExecutor final : public Executor {
 public:
  explicit HeldExecutor(bool refuse = false) : refuse_(refuse) {}
  ~HeldExecutor() override {
    if (thread_.joinable()) thread_.join();
  }
  bool start(std::function<void()> job) override {
    if (refuse_) return false;
    job_ = std::move(job);
    return true;
  }
  void run() { thread_ = std::thread(std::move(job_)); }

 private:
  bool refuse_;
  std::function<void()> job_;
  std::thread thread_;
};

std::optional<ContentHasher> sha1_hasher() { return ContentHasher::for_kind(ContentDigest::Kind::Sha1); }

Bytes chunk_of(const std::string& text) { return {text.begin(), text.end()}; }

// A hasher started on a held executor, whose job runs once the test says so.
class BackgroundHashing : public ::testing::Test {
 protected:
  BackgroundHashing() : behind(BackgroundHasher::start(executor, hasher, signal->waker())) {}

  HeldExecutor executor;
  std::optional<ContentHasher> hasher = sha1_hasher();
  std::shared_ptr<Signal> signal = std::make_shared<Signal>();
  std::unique_ptr<BackgroundHasher> behind;
};

TEST_F(BackgroundHashing, hashes_every_chunk_in_order_and_gives_each_back) {
  ASSERT_TRUE(behind);
  EXPECT_FALSE(hasher);
  executor.run();
  std::string whole;
  std::size_t returned = 0;
  std::vector<Bytes> hashed;
  for (int i = 0; i < 200; ++i) {
    const std::string text = testing::pattern(1000 + static_cast<std::size_t>(i), i);
    whole += text;
    ASSERT_TRUE(behind->wait_for_room(*signal, [] { return false; }));
    behind->add(chunk_of(text));
    behind->take_hashed(hashed);
    returned += hashed.size();
    hashed.clear();
  }
  auto finished = behind->finish(*signal);
  behind->take_hashed(hashed);
  EXPECT_EQ(returned + hashed.size(), 200u);
  EXPECT_EQ(std::move(finished).finish_hex(), testing::sha1(whole));
}

TEST(BackgroundHashingRefused, a_refused_job_leaves_the_hasher_with_the_caller) {
  HeldExecutor executor(true);
  auto hasher = sha1_hasher();
  hasher->update(std::string_view("abc"));
  auto signal = std::make_shared<Signal>();
  EXPECT_FALSE(BackgroundHasher::start(executor, hasher, signal->waker()));
  ASSERT_TRUE(hasher);
  EXPECT_EQ(std::move(*hasher).finish_hex(), testing::sha1("abc"));
}

// A full backlog holds the receiver until the job has hashed half of it; a stop ends that wait.
TEST_F(BackgroundHashing, a_full_backlog_waits_for_the_job_or_a_stop) {
  ASSERT_TRUE(behind);
  const std::string megabyte = testing::pattern(1024 * 1024);
  std::string whole;
  while (whole.size() < BackgroundHasher::backlog_limit) {
    behind->add(chunk_of(megabyte));
    whole += megabyte;
  }

  // The first look finds no room and sleeps until the ring; the second is told to stop.
  int looks = 0;
  std::thread ringer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    signal->notify();
  });
  EXPECT_FALSE(behind->wait_for_room(*signal, [&] { return looks++ > 0; }));
  ringer.join();
  EXPECT_EQ(looks, 2);

  executor.run();
  EXPECT_TRUE(behind->wait_for_room(*signal, [] { return false; }));
  behind->add(chunk_of(megabyte));
  whole += megabyte;
  EXPECT_EQ(behind->finish(*signal).finish_hex(), testing::sha1(whole));
}

// NOLINTEND(bugprone-unchecked-optional-access)
}  // namespace
}  // namespace tervane_transfer::detail
