#include "tervane_transfer/checks.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_transfer {
namespace {

TransportResponse with(HeaderList headers) { return TransportResponse{}.with_headers(std::move(headers)); }

TEST(StatusFailure, retries_only_timeouts_throttling_and_server_errors) {
  for (std::uint16_t status : {404, 499, 400, 301}) EXPECT_FALSE(status_failure(status).retryable) << status;
  for (std::uint16_t status : {408, 429, 500, 503, 599}) EXPECT_TRUE(status_failure(status).retryable) << status;
  EXPECT_EQ(status_failure(503).message, "HTTP status 503");
}

TEST(ContentRange, reads_the_start_and_the_total_of_the_first_header) {
  struct Case {
    std::string value;
    std::optional<ContentRange> expected;
  };
  const std::vector<Case> cases = {
      {"bytes 0-99/1000", ContentRange{0, 1000}},
      {"bytes 100-199/*", ContentRange{100, std::nullopt}},
      {"bytes */1000", std::nullopt},
      {"Bytes 0-99/1000", std::nullopt},
      {"  bytes 0-99/1000  ", ContentRange{0, 1000}},
      {"bytes 5-/10", ContentRange{5, 10}},
      {"bytes +5-9/10", ContentRange{5, 10}},
      {"bytes -9/10", std::nullopt},
      {"bytes 99999999999999999999-1/10", std::nullopt},
      {"bytes 0-99", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(content_range(with({{"Content-Range", c.value}})), c.expected) << c.value;
  EXPECT_EQ(content_range(with({{"content-range", "bytes 1-2/3"}, {"content-range", "bytes 7-8/9"}})),
            (ContentRange{1, 3}));
  EXPECT_EQ(content_range(with({})), std::nullopt);
}

TEST(RangeValidator, prefers_a_strong_etag_then_last_modified) {
  EXPECT_EQ(range_validator(with({{"last-modified", "Mon"}, {"etag", "\"v1\""}})), "\"v1\"");
  EXPECT_EQ(range_validator(with({{"etag", "W/\"v1\""}, {"last-modified", " Mon "}})), "Mon");
  EXPECT_EQ(range_validator(with({{"etag", "W/\"v1\""}, {"last-modified", ""}})), std::nullopt);
  EXPECT_EQ(range_validator(with({{"etag", "\""}})), std::nullopt);
}

TEST(NamesAnotherEntity, compares_only_a_validator_of_the_same_kind) {
  struct Case {
    HeaderList headers;
    std::string validator;
    bool other;
  };
  const std::vector<Case> cases = {
      {{{"etag", "\"v2\""}}, "\"v1\"", true},
      {{{"etag", " \"v1\" "}}, "\"v1\"", false},
      {{{"etag", "W/\"v2\""}}, "\"v1\"", false},
      {{{"last-modified", "Tue"}}, "\"v1\"", false},
      {{}, "\"v1\"", false},
      {{{"last-modified", "Tue"}, {"etag", "\"v1\""}}, "Mon", true},
      {{{"last-modified", "Mon"}, {"etag", "\"v2\""}}, "Mon", false},
      {{{"last-modified", ""}}, "Mon", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names_another_entity(with(c.headers), c.validator), c.other) << c.validator;
}

TEST(Check, compares_length_then_size_then_digest) {
  auto request =
      *TransferRequest::create("a", {"http://x"}, "out")->expect_sha1("A9993E364706816ABA3E25717850C26C9CD0D89D");
  request.expected_size = 3;
  auto hasher = [](std::string_view bytes) {
    auto h = ContentHasher::for_kind(ContentDigest::Kind::Sha1);
    h.update(bytes);
    return std::optional<ContentHasher>(std::move(h));
  };
  EXPECT_EQ(check(request, 100, 90, 3, hasher("abc")).error(), "response length was 90, expected 100");
  EXPECT_EQ(check(request, std::nullopt, 90, 4, hasher("abc")).error(), "file size was 4, expected 3");
  EXPECT_EQ(check(request, 3, 3, 3, hasher("abd")).error(),
            "SHA-1 was cb4cc28df0fdbe0ecf9d9662e294b118092a5735, expected a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_TRUE(check(request, 3, 3, 3, hasher("abc")));
  // An expected digest written in upper case still matches.
  request.expected_digest->hex = "A9993E364706816ABA3E25717850C26C9CD0D89D";
  EXPECT_TRUE(verify_digest(request, hasher("abc")));
  EXPECT_TRUE(check(*TransferRequest::create("a", {"http://x"}, "out"), std::nullopt, 5, 5, std::nullopt));
}

TEST(HashPrefix, hashes_at_most_the_length_and_skips_a_missing_file_for_zero) {
  tervane_testkit::TempDir dir;
  const auto path = dir.write("part", "abcdef");
  auto hasher = ContentHasher::for_kind(ContentDigest::Kind::Sha1);
  ASSERT_FALSE(hash_prefix(path, 3, hasher));
  EXPECT_EQ(std::move(hasher).finish_hex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
  auto longer = ContentHasher::for_kind(ContentDigest::Kind::Sha1);
  ASSERT_FALSE(hash_prefix(path, 100, longer));
  auto none = ContentHasher::for_kind(ContentDigest::Kind::Sha1);
  EXPECT_FALSE(hash_prefix(dir.path() / "missing", 0, none));
  EXPECT_TRUE(hash_prefix(dir.path() / "missing", 1, none));
}

TEST(Kept, first_missing_is_the_start_of_the_first_gap) {
  EXPECT_EQ((Kept{30, {{0, 10}, {20, 30}}}.first_missing()), 10u);
  EXPECT_EQ((Kept{30, {{0, 30}}}.first_missing()), 0u);
  EXPECT_EQ((Kept{std::nullopt, {{0, 30}}}.first_missing()), 30u);
  EXPECT_EQ((Kept{std::nullopt, {}}.first_missing()), 0u);
}

}  // namespace
}  // namespace tervane_transfer
