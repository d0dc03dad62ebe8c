#include "tervane_transfer/request.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "tervane_transfer/error_text.hpp"

namespace tervane_transfer {
namespace {

using namespace std::chrono_literals;

TEST(TransferRequest, checks_id_sources_and_destination_in_order) {
  struct Case {
    std::string id;
    std::vector<std::string> sources;
    std::filesystem::path destination;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"  ", {"u"}, "d", "invalid transfer request: transfer id must not be empty"},
      {" ", {}, "", "invalid transfer request: transfer id must not be empty"},
      {"a", {"", "  "}, "d", "invalid transfer request: at least one non-empty source is required"},
      {"a", {}, "", "invalid transfer request: at least one non-empty source is required"},
      {"a", {"u"}, "", "invalid transfer request: destination must not be empty"},
  };
  for (const auto& c : cases) {
    auto request = TransferRequest::create(c.id, c.sources, c.destination);
    ASSERT_FALSE(request) << c.error;
    EXPECT_EQ(request.error().message(), c.error);
  }
}

TEST(TransferRequest, keeps_sources_untrimmed_drops_blanks_and_duplicates) {
  // U+3000 and U+00A0 are white space as much as a blank is.
  auto request = TransferRequest::create(
      " a ", {"", "  ", "\xE3\x80\x80\xC2\xA0", "http://x/1", "http://x/1", " http://x/1", "http://x/2"}, "out");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->id, " a ");
  EXPECT_EQ(request->sources, (std::vector<std::string>{"http://x/1", " http://x/1", "http://x/2"}));
  EXPECT_EQ(request->retry, (RetryPolicy{5, 200ms, 3s}));
  EXPECT_TRUE(request->reuse_existing);
  EXPECT_FALSE(request->expected_size);
  EXPECT_FALSE(request->expected_digest);

  auto blank_id = TransferRequest::create("\xE3\x80\x80", {"http://x/1"}, "out");
  ASSERT_FALSE(blank_id);
  EXPECT_EQ(blank_id.error().message(), "invalid transfer request: transfer id must not be empty");
}

TEST(ContentDigest, accepts_exact_hex_in_either_case_and_stores_lower_case) {
  const std::string upper(40, 'A');
  auto digest = ContentDigest::parse(upper, ContentDigest::Kind::Sha1);
  ASSERT_TRUE(digest);
  EXPECT_EQ(digest->hex, std::string(40, 'a'));

  for (const std::string& bad :
       {std::string(39, 'a'), std::string(41, 'a'), std::string(39, 'a') + "g", std::string(40, 'a') + "\n"}) {
    auto refused = ContentDigest::parse(bad, ContentDigest::Kind::Sha1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "invalid transfer request: invalid SHA-1 digest: " + bad);
  }
  EXPECT_FALSE(ContentDigest::parse(std::string(40, 'a'), ContentDigest::Kind::Sha256));
}

TEST(TransferRequest, later_digest_replaces_earlier_and_cache_candidates_compare_as_paths) {
  auto request = TransferRequest::create("a", {"http://x"}, "out")
                     ->expect_sha1(std::string(40, '1'))
                     ->expect_sha256(std::string(64, '2'));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->expected_digest, (ContentDigest{ContentDigest::Kind::Sha256, std::string(64, '2')}));

  auto with = std::move(*request)
                  .with_cache_candidate("a/b")
                  .with_cache_candidate("a//b/")
                  .with_cache_candidate("a/./b")
                  .with_cache_candidate("a/c");
  EXPECT_EQ(with.cache_candidates, (std::vector<std::filesystem::path>{"a/b", "a/c"}));
}

TEST(RetryPolicy, fixed_refuses_zero_attempts_and_inverted_delays) {
  EXPECT_EQ(RetryPolicy::fixed(0, 0s, 0s).error().message(),
            "invalid transfer request: retry attempts must be positive");
  EXPECT_EQ(RetryPolicy::fixed(1, 2s, 1s).error().message(),
            "invalid transfer request: initial retry delay exceeds maximum delay");
  auto constant = RetryPolicy::fixed(2, 250ms, 250ms);
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant->delay_before_attempt(5), 250ms);
  EXPECT_EQ(RetryPolicy::fixed(1, 0s, 0s)->delay_before_attempt(3), 0s);
}

TEST(RetryPolicy, doubles_delays_and_saturates) {
  const RetryPolicy standard;
  const std::vector<std::chrono::nanoseconds> expected = {0ms, 0ms, 200ms, 400ms, 800ms, 1600ms, 3s, 3s};
  for (std::uint64_t attempt = 0; attempt < expected.size(); ++attempt) {
    EXPECT_EQ(standard.delay_before_attempt(attempt), expected[attempt]) << attempt;
  }
  const RetryPolicy wide{3, 1s, std::chrono::nanoseconds::max()};
  EXPECT_EQ(wide.delay_before_attempt(33), std::chrono::seconds(std::int64_t{1} << 31));
  EXPECT_EQ(wide.delay_before_attempt(34), std::chrono::seconds(4294967295));
  EXPECT_EQ(wide.delay_before_attempt(1000), std::chrono::seconds(4294967295));
  const RetryPolicy overflowing{3, std::chrono::hours(24 * 365 * 100), std::chrono::hours(1)};
  EXPECT_EQ(overflowing.delay_before_attempt(40), std::chrono::hours(1));
}

TEST(TransferError, lists_each_source_once_with_its_last_failure) {
  auto error = TransferError::all_sources_failed(
      "lib",
      {{"a", 1, "HTTP status 503", true}, {"b", 1, "HTTP status 404", false}, {"a", 2, "HTTP status 500", true}});
  EXPECT_EQ(error.message(), "all sources failed for lib: a (HTTP status 500); b (HTTP status 404)");
  EXPECT_EQ(TransferError::all_sources_failed("lib", {}).message(), "all sources failed for lib");
  EXPECT_EQ(TransferError::cancelled().message(), "transfer was cancelled");
  EXPECT_EQ(TransferError::file_system("lock download destination", "/x/\xff", "denied").message(),
            "failed to lock download destination /x/\xEF\xBF\xBD: denied");
}

TEST(ErrorText, joins_causes_that_add_something) {
  EXPECT_EQ(error_text::with_causes({"request failed: refused", "refused"}), "request failed: refused");
  EXPECT_EQ(error_text::with_causes({"a", "", "b", "c"}), "a: b: c");
}

}  // namespace
}  // namespace tervane_transfer
