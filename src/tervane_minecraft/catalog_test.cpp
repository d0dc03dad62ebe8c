/*
 * Decodes small catalogues written in place and checks the cleaned result: which entries survive
 * and in what order, which documents are refused with which message, and how an entry's channel is
 * chosen. The tests go through `decode_json`, so the raw records, the cleaning and the lookups are
 * exercised together.
 */
#include "tervane_minecraft/catalog.hpp"

#include <gtest/gtest.h>

#include "tervane_text/format.hpp"

namespace tervane_minecraft {
namespace {

// Reduces a catalogue to its ids in stored order, so one comparison checks both selection and
// sorting.
std::vector<std::string> ids(const VersionCatalog& catalog) {
  std::vector<std::string> out;
  for (const auto& entry : catalog.entries) out.push_back(entry.id);
  return out;
}

TEST(VersionCatalog, keeps_usable_entries_newest_first) {
  // Four of the eight records survive. The second "1.20" carries a 2024 date and would lead the
  // list if it replaced the first; the blank id, the empty address and the empty record are
  // dropped.
  const auto catalog = VersionCatalog::decode_json(R"({
    "latest": {"release": "1.20.1", "snapshot": "23w31a"},
    "versions": [
      {"id": "1.20", "type": "release", "url": "https://m/1.20.json", "releaseTime": "2023-06-07T09:29:05+00:00"},
      {"id": "1.20.1", "type": "release", "url": "https://m/1.20.1.json", "releaseTime": "2023-06-12T11:09:51+00:00",
       "sha1": "abc", "complianceLevel": 1},
      {"id": "1.20", "type": "release", "url": "https://m/dup.json", "releaseTime": "2024-01-01T00:00:00+00:00"},
      {"id": "   ", "url": "https://m/blank.json"},
      {"id": "no-url", "url": ""},
      {"id": "bare", "url": "u"},
      {"id": "timed", "url": "u", "time": "2023-06-10T00:00:00+00:00"},
      {}
    ]})");
  ASSERT_TRUE(catalog) << catalog.error().message();
  // In descending text order 2023-06-12 comes before 2023-06-10, taken from `time`, then
  // 2023-06-07; "bare" has no time and goes last.
  EXPECT_EQ(ids(*catalog), (std::vector<std::string>{"1.20.1", "timed", "1.20", "bare"}));
  EXPECT_EQ(catalog->get("1.20")->url, "https://m/1.20.json");
  EXPECT_EQ(catalog->get("1.20.1")->sha1, "abc");
  EXPECT_EQ(catalog->get("bare")->kind, CatalogEntry::Kind::Other);
  EXPECT_EQ(catalog->get("bare")->release_time, "");
  EXPECT_EQ(catalog->latest_release_entry()->id, "1.20.1");
  EXPECT_EQ(catalog->latest_snapshot, "23w31a");
  EXPECT_EQ(catalog->get("1.20.2"), nullptr);
}

TEST(VersionCatalog, reads_raw_forms_and_refuses_broken_documents) {
  struct Case {
    const char* json;
    const char* error;  // nullptr: accepted
  };
  // Null counts as absent for `versions`, which is optional, but is a type error for `latest`,
  // whose default covers only a missing key. The empty array reports length 1, not 0, since the
  // first position has a default and the second is the one missing.
  const Case cases[] = {
      {R"({"versions": []})", nullptr},
      {R"([{"release": "a"}, [["x", "release", "t", "t", "u", "s"]]])", nullptr},
      {R"({})", "invalid version catalog: missing versions list"},
      {R"({"versions": null})", "invalid version catalog: missing versions list"},
      {R"({"latest": null, "versions": []})", "invalid version catalog: invalid type: null, expected struct RawLatest"},
      {R"({"versions": [{"url": "a", "url": "b"}]})", "invalid version catalog: duplicate field `url`"},
      {R"({"versions": [["x", "release", "t", "t", "u"]]})",
       "invalid version catalog: invalid length 5, expected struct RawEntry with 6 elements"},
      {R"([])", "invalid version catalog: invalid length 1, expected struct RawCatalog with 2 elements"},
      {R"([{}])", "invalid version catalog: invalid length 1, expected struct RawCatalog with 2 elements"},
      {R"({"versions": []} {})", "invalid version catalog: trailing characters"},
      {"not json", "invalid version catalog: "},
  };
  for (const Case& c : cases) {
    const auto catalog = VersionCatalog::decode_json(c.json);
    if (c.error == nullptr) {
      EXPECT_TRUE(catalog) << c.json << ": " << catalog.error().message();
    } else {
      ASSERT_FALSE(catalog) << c.json;
      // Only the beginning is compared, because more text may follow the listed message.
      EXPECT_TRUE(catalog.error().message().starts_with(c.error)) << c.json << " gave " << catalog.error().message();
    }
  }
  EXPECT_TRUE(VersionCatalog::decode_json("{\"versions\": []}  \n")->latest_release == std::nullopt);
  // The named release is not in the list, so the lookup gives null while the document itself is
  // accepted.
  EXPECT_EQ(VersionCatalog::decode_json(R"({"latest": {"release": "gone"}, "versions": []})")->latest_release_entry(),
            nullptr);
}

TEST(VersionCatalog, channels_follow_kind_then_id) {
  struct Case {
    const char* type;
    const char* id;
    VersionChannel channel;
  };
  // The release kind wins even over an id ending in "-rc1"; snapshots and entries without a type
  // are judged by their id, ignoring case.
  const Case cases[] = {
      {"release", "1.20.1", VersionChannel::Release},
      {"release", "1.20.1-rc1", VersionChannel::Release},
      {"snapshot", "23w13a", VersionChannel::Snapshot},
      {"snapshot", "1.20-pre1", VersionChannel::PreRelease},
      {"snapshot", "1.20.1-rc1", VersionChannel::ReleaseCandidate},
      {"snapshot", "1.14 Pre-Release 1", VersionChannel::PreRelease},
      {"old_beta", "b1.7.3", VersionChannel::Old},
      {"old_alpha", "a1.0.4", VersionChannel::Old},
      {nullptr, "1.16 Release Candidate 1", VersionChannel::ReleaseCandidate},
  };
  for (const Case& c : cases) {
    // A null type leaves the key out entirely, which gives kind Other.
    const std::string type = c.type ? fmt::format(R"("type": "{}",)", c.type) : "";
    const auto catalog =
        VersionCatalog::decode_json(fmt::format(R"({{"versions": [{{{} "id": "{}", "url": "u"}}]}})", type, c.id));
    ASSERT_TRUE(catalog) << catalog.error().message();
    EXPECT_EQ(catalog->entries.at(0).channel(), c.channel) << c.id;
  }
}

}  // namespace
}  // namespace tervane_minecraft
