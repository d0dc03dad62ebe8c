/*
 * Checks the presentation functions against tables of inputs and expected results, with most edge
 * cases as table entries. Tests that compare translated text run in a fixture that sets the
 * language, since the labels follow a setting shared by the whole process. The card tag and row
 * tests build their hits with a helper and change one input at a time.
 */
#include "tervane_ui/features/discover/presentation.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::discover {
namespace presentation_test {

using model::DiscoverQuery;
using model::FilterModel;

// Switches to English for one test and to Simplified Chinese afterwards. The language outlives the
// test, so leaving it in English would affect the tests that run next.
struct InEnglish : ::testing::Test {
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }
};

// Any negative entry stands for a gap, so the tables below read like the pager itself.
std::vector<PageItem> pages(std::initializer_list<int> entries) {
  std::vector<PageItem> out;
  out.reserve(entries.size());
  for (int entry : entries) out.push_back(entry < 0 ? PageItem::gap() : PageItem::at(static_cast<std::uint32_t>(entry)));
  return out;
}

TEST(PageItems, ShowEndsNeighboursAndGaps) {
  constexpr int gap = -1;
  struct Case {
    std::uint32_t current;
    std::uint32_t count;
    std::vector<PageItem> expected;
  };
  // Page 7 of 3 is clamped to the last page, 2. The largest count is written out by hand because
  // its pages do not fit the int entries of the helper; it also checks that the search for holes
  // does not wrap.
  const Case cases[] = {
      {0, 0, {}},
      {0, 1, pages({0})},
      {0, 10, pages({0, 1, gap, 9})},
      {3, 10, pages({0, 1, 2, 3, 4, gap, 9})},
      {5, 10, pages({0, gap, 4, 5, 6, gap, 9})},
      {9, 10, pages({0, gap, 8, 9})},
      {7, 3, pages({0, 1, 2})},
      {UINT32_MAX, UINT32_MAX,
       {PageItem::at(0), PageItem::gap(), PageItem::at(UINT32_MAX - 2), PageItem::at(UINT32_MAX - 1)}},
  };
  for (const auto& c : cases) EXPECT_EQ(page_items(c.current, c.count), c.expected) << c.current << "/" << c.count;
}

TEST_F(InEnglish, CountLabelsChooseTheUnitBeforeRoundingInBothLanguages) {
  // 999,999 is below a million, so it stays in thousands, and 999.999 then rounds to 1000.0.
  const std::pair<std::uint64_t, const char*> english[] = {{999, "999"},         {1'000, "1.0K"},
                                                           {1'234, "1.2K"},      {999'999, "1000.0K"},
                                                           {2'500'000, "2.5M"},  {3'000'000'000, "3.0B"}};
  for (const auto& [count, text] : english) EXPECT_EQ(count_label(count), text) << count;
  // The fixture's TearDown sets the language anyway, so switching in the middle of the test needs
  // no undoing.
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  const std::pair<std::uint64_t, const char*> chinese[] = {
      {9'999, "9999"}, {12'345, "1.2 \u4E07"}, {100'000'000, "1.0 \u4EBF"}};
  for (const auto& [count, text] : chinese) EXPECT_EQ(count_label(count), text) << count;
}

TEST(ParseRfc3339, ReadsDatesAsUtcAndRefusesWhatDoesNotFit) {
  // The zone is ignored, so "+08:00" gives the same second as "Z". The refused years fail at
  // different steps: twenty nines do not fit 64 bits, the largest 64-bit year overflows when
  // turned into days, and the negative one has a part too many. The last two overflow while hours
  // and seconds are added up.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-05-01T12:30:45Z", 1'714'566'645},
      {"2024-05-01T12:30:45.123+08:00", 1'714'566'645},
      {"2024-02-30T10:00:00Z", 1'709'287'200},  // read as 2024-03-01
      {"2024-03-01T10:00:00Z", 1'709'287'200},
      {"2024-05-01T12:30", 1'714'566'600},       // no seconds
      {"2024-05-01T12:30:xx", 1'714'566'600},    // unreadable seconds
      {"+2024-05-01T12:30:45Z", 1'714'566'645},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-01-00T00:00:00Z", std::nullopt},
      {"2024-01-01", std::nullopt},
      {"2024-01-01T", std::nullopt},
      {"2024-01-01T12", std::nullopt},
      {"2024-01T12:00:00Z", std::nullopt},
      {"1969-12-31T23:59:59Z", std::nullopt},
      {"99999999999999999999-01-01T00:00:00Z", std::nullopt},
      {"9223372036854775807-01-01T00:00:00Z", std::nullopt},
      {"-9223372036854775808-01-01T00:00:00Z", std::nullopt},
      {"2024-01-01T9223372036854775807:00:00Z", std::nullopt},
      {"2024-01-01T00:00:9223372036854775807Z", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_rfc3339(text), expected) << text;
}

TEST_F(InEnglish, TagLabelsUseFixedNamesTheCatalogueOrTheTextItself) {
  // "gui" and "worldgen" must come from the catalogue, as the text itself would give "Gui" and
  // "Worldgen". The accented entry starts with a two-byte character, and only that one is
  // upper-cased.
  const std::pair<const char*, const char*> cases[] = {
      {"neoforge", "NeoForge"},         {"pbr", "PBR"},         {"Fabric", "Fabric"},
      {"kitchen-sink", "Kitchen sink"}, {"worldgen", "World generation"}, {"gui", "GUI"},
      {"some-new-thing", "Some new thing"}, {"\u00e9t\u00e9", "\u00c9t\u00e9"}, {"", ""},
  };
  for (const auto& [tag, label] : cases) EXPECT_EQ(tag_label(tag), label) << tag;
  // This value takes the last label id, so it would expose an enum and a list that have drifted
  // apart.
  EXPECT_EQ(environment_label(Environment::DedicatedServer), "Dedicated server");
}

SearchHit hit_with(std::vector<std::string> categories, std::vector<std::string> loaders) {
  SearchHit hit;
  hit.id = "AANobbMI";
  hit.kind = ProjectKind::mod;
  hit.categories = std::move(categories);
  hit.loaders = std::move(loaders);
  return hit;
}

std::vector<std::string> texts(const CardTags& tags) {
  std::vector<std::string> out;
  out.reserve(tags.shown.size());
  for (const auto& tag : tags.shown) out.push_back(tag.text);
  return out;
}

TEST(CardTags, PickSortedCategoriesThenPrimaryLoadersWithinTheLimit) {
  const DiscoverQuery plain;
  FilterModel model;
  // "iris" serves shaders only, which makes it foreign to the mod hits below.
  model.loaders = {{"fabric", {"mod"}}, {"forge", {"mod"}}, {"quilt", {"mod"}}, {"iris", {"shader"}}};

  // "technology" is given twice. It shows once, and the repeat is not counted as hidden.
  auto two = card_tags(hit_with({"technology", "adventure", "technology"}, {}), plain, model);
  EXPECT_EQ(texts(two), (std::vector<std::string>{"adventure", "technology"}));
  EXPECT_TRUE(two.hidden.empty());

  // The three primary loaders come first and the others follow, each group by name; together they
  // just fill the limit of five.
  auto loaders = card_tags(hit_with({}, {"quilt", "canvas", "fabric", "forge", "vanilla"}), plain, {});
  EXPECT_EQ(texts(loaders), (std::vector<std::string>{"fabric", "forge", "vanilla", "canvas", "quilt"}));

  // A loader that does not serve mods is left out and counted.
  auto foreign = card_tags(hit_with({"magic"}, {"iris", "fabric"}), plain, model);
  EXPECT_EQ(texts(foreign), (std::vector<std::string>{"magic", "fabric"}));
  EXPECT_EQ(foreign.hidden, std::vector<std::string>{"iris"});

  // With a loader pick no loader shows; picked categories (by their name) are not repeated.
  DiscoverQuery picked;
  // The hit does not have the picked loader, yet the pick still hides every loader it has.
  picked.loaders = {{.value = "forge", .exclude = false, .any = false}};
  // Picked as an exclusion, and still treated like any other pick. The option below translates
  // "id-7" to "magic", the name the hit carries.
  picked.categories = {{.value = "id-7", .exclude = true, .any = false}};
  model.categories = {{.group = "categories", .value = "id-7", .name = "magic", .kind = ProjectKind::mod}};
  auto hidden = card_tags(hit_with({"magic", "storage"}, {"fabric", "quilt"}), picked, model);
  EXPECT_EQ(texts(hidden), std::vector<std::string>{"storage"});
  // Hidden tags keep the order of the candidates: categories before loaders, and "fabric" before
  // "quilt" as a primary loader.
  EXPECT_EQ(hidden.hidden, (std::vector<std::string>{"magic", "fabric", "quilt"}));

  auto pack = hit_with({"decoration"}, {"minecraft"});
  pack.kind = ProjectKind::resource_pack;
  // No loader is picked here; "minecraft" is left out because the hit is a resource pack.
  EXPECT_EQ(texts(card_tags(pack, plain, {})), std::vector<std::string>{"decoration"});

  auto seven = hit_with({"a", "b", "c", "d", "e", "f", "g"}, {});
  EXPECT_EQ(card_tags(seven, plain, {}).hidden, (std::vector<std::string>{"f", "g"}));
  // The environment lowers the limit from five to four, so "e" moves to the hidden tags.
  seven.environment = Environment::Client;
  auto four = card_tags(seven, plain, {});
  EXPECT_EQ(four.shown.size(), 4u);
  EXPECT_EQ(four.hidden, (std::vector<std::string>{"e", "f", "g"}));
}

TEST_F(InEnglish, SearchRowsCountFollowersAndDateByTheSort) {
  SearchHit hit = hit_with({"magic"}, {"fabric"});
  hit.slug = "sodium";
  hit.downloads = 1'234;
  hit.followers = 5'600;
  hit.published = "2024-01-01T00:00:00Z";
  // Unreadable on purpose: the first row must use this date and stay without a label, while the
  // second must read the published one.
  hit.updated = "not a date";
  hit.page_url = "https://modrinth.example/mod/sodium";
  DiscoverQuery query;
  query.sort = 2;  // follows
  const std::uint64_t now = 1'714'566'645;
  auto row = search_row(hit, now, query, {});
  // The query names no source, so this is its default, copied into the row.
  EXPECT_EQ(row.source, "tervane.modrinth");
  EXPECT_EQ(row.slug, "sodium");
  EXPECT_TRUE(row.count_is_follows);
  EXPECT_EQ(row.count_label, "5.6K");
  EXPECT_TRUE(row.date_is_updated);
  EXPECT_EQ(row.date_label, "");
  EXPECT_EQ(row.icon_seed, live::cover_seed("AANobbMI"));
  EXPECT_FALSE(row.icon_url.has_value());

  query.sort = 3;  // newest
  row = search_row(hit, now, query, {});
  EXPECT_FALSE(row.count_is_follows);
  // Back to the downloads, 1,234, although the hit still has followers.
  EXPECT_EQ(row.count_label, "1.2K");
  EXPECT_FALSE(row.date_is_updated);
  // The number is 2024-01-01T00:00:00Z, the hit's published date. The expected text comes from the
  // same function the row uses, so its wording is not fixed here.
  EXPECT_EQ(row.date_label, live::relative_time(1'704'067'200, now).text());
}

}  // namespace presentation_test
}  // namespace tervane_ui::features::discover
