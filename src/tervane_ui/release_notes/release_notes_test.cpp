/*
 * Checks release notes from version order up to the dialog on screen. The first tests need no
 * window: they order versions, choose notes with `since` and `pick`, hold the embedded texts to a
 * table of section and item counts, and compare parsed Markdown with expected `Notes`. The dialog
 * tests share a fixture that holds the window and overlay root and records opened addresses in a
 * list. Versions, counts and item numbers are written out here, so a new embedded release needs
 * these expectations updated with it.
 */
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <map>

#include <gtest/gtest.h>

#include "tervane_core/version.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/release_notes/dialog.hpp"
#include "tervane_ui/release_notes/notes.hpp"
#include "tervane_ui/release_notes/text.hpp"
#include "tervane_ui/release_notes/version.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::release_notes {
namespace {

// Copies the versions into strings, so a list of pointers can be compared by value and is readable
// when a check fails.
std::vector<std::string> versions_of(const std::vector<const ReleaseNotes*>& picked) {
  std::vector<std::string> out;
  for (const auto* notes : picked) out.emplace_back(notes->version);
  return out;
}

TEST(Version, OrdersAsSemanticVersions) {
  // Must stay strictly ascending, because each entry is compared with the next. Plain text order
  // would fail here: it puts "beta.11" before "beta.2" and "1.0.0" before "1.0.0-rc.1". Build
  // metadata counts as well, with "1.0.0+build.1" above "1.0.0".
  const char* ascending[] = {"0.9.9", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta.2",
                             "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.0+build.1", "1.0.1", "1.10.0", "2.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = Version::parse(ascending[i]);
    auto upper = Version::parse(ascending[i + 1]);
    // Stops the test before the dereferences below if either text was refused.
    ASSERT_TRUE(lower && upper) << ascending[i];
    EXPECT_LT(*lower, *upper) << ascending[i] << " < " << ascending[i + 1];
  }
  // One text for each way to be refused: empty, a leading "v", too few or too many numbers, a
  // leading zero, a letter for a number, an empty or zero-padded pre-release, empty build metadata
  // and a leading space.
  for (const char* refused : {"", "v0.2.4", "0.2", "0.2.4.1", "01.2.3", "0.2.x", "1.0.0-", "1.0.0-01", "1.0.0+", " 0.2.4"}) {
    EXPECT_FALSE(Version::parse(refused)) << '"' << refused << '"';
  }
}

TEST(ReleaseNotes, SinceTheSeenVersionNewestFirst) {
  struct Case {
    std::optional<std::string_view> seen;
    std::vector<std::string> shown;
  };
  // The whole embedded list, newest first. The case that uses it has seen "0.1.0", which is older
  // than the first embedded release, "0.1.3".
  const std::vector<std::string> all{"0.2.4", "0.2.3", "0.2.2", "0.2.1", "0.1.6", "0.1.5", "0.1.4", "0.1.3"};
  // The lower bound is exclusive and the upper inclusive: seen "0.2.1" with running "0.2.4" leaves
  // out 0.2.1 itself and puts 0.2.4 first.
  const Case cases[] = {
      {std::nullopt, {"0.2.4"}},
      {"0.2.4", {}},
      {"0.2.1", {"0.2.4", "0.2.3", "0.2.2"}},
      {"0.1.0", all},
      {"0.3.0", {}},              // a downgrade shows nothing
      {"not a version", {"0.2.4"}},  // as if nothing was seen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(versions_of(since(c.seen, "0.2.4")), c.shown) << (c.seen ? *c.seen : "none");
  }
  // Without a valid running version there is no upper bound to choose by, so even the first-run
  // case yields nothing.
  EXPECT_TRUE(since(std::nullopt, "latest").empty());

  // Entries that are not versions are skipped; equal versions keep their order.
  const ReleaseNotes list[] = {{"0.3", "a", {}}, {"1.0.0", "first", {}}, {"1.0.0", "second", {}}, {"1.1.0", "c", {}}};
  // Simply reversing the list would give c, second, first. The expected order is c, first, second,
  // so the newest-first order has to be stable for equal versions.
  auto picked = pick(list, "0.1.0", "1.1.0");
  ASSERT_EQ(picked.size(), 3u);
  EXPECT_EQ(picked[0]->chinese, "c");
  EXPECT_EQ(picked[1]->chinese, "first");
  EXPECT_EQ(picked[2]->chinese, "second");
}

TEST(ReleaseNotes, EmbeddedReleasesHaveTheirSectionsInBothLanguages) {
  // What one release must contain. The titles are the English ones; the Chinese titles are reached
  // through the map below, and the item counts hold for both languages.
  struct Shape {
    std::string_view version;
    std::vector<std::pair<std::string, std::size_t>> sections;  // English title, items
  };
  // Oldest first, as in `embedded()`, because the loop pairs the two lists by index.
  const Shape shapes[] = {
      {"0.1.3", {{"Improvements", 1}, {"Fixes", 2}, {"About this update", 2}}},
      {"0.1.4", {{"New", 8}, {"Improvements", 4}, {"Fixes", 3}, {"About this update", 2}}},
      {"0.1.5", {{"New", 5}, {"Improvements", 2}, {"Fixes", 1}, {"About this update", 1}}},
      {"0.1.6", {{"New", 5}, {"Improvements", 5}, {"Fixes", 1}, {"About this update", 1}}},
      {"0.2.1", {{"New", 8}, {"Improvements", 14}, {"Fixes", 11}, {"About this update", 1}}},
      {"0.2.2", {{"New", 6}, {"Improvements", 4}, {"Fixes", 4}, {"About this update", 2}}},
      {"0.2.3", {{"Improvements", 4}, {"Fixes", 8}}},
      {"0.2.4", {{"Improvements", 2}, {"Fixes", 3}}},
  };
  const std::map<std::string, std::string> chinese{
      {"New", "新功能"}, {"Improvements", "改进"}, {"Fixes", "修复"}, {"About this update", "更新说明"}};
  // Fatal on a mismatch, since the loop indexes `embedded()` by the length of this table.
  ASSERT_EQ(embedded().size(), std::size(shapes));
  // Ties the notes to the build: raising the launcher version without adding its notes fails here.
  EXPECT_EQ(embedded().back().version, tervane_core::launcher_version);
  for (std::size_t i = 0; i < std::size(shapes); ++i) {
    const ReleaseNotes& release = embedded()[i];
    EXPECT_EQ(release.version, shapes[i].version);
    // The field is optional, yet an embedded release without English text fails, and the next line
    // dereferences it.
    ASSERT_TRUE(release.english);
    const Notes english = parse(*release.english);
    const Notes zh = parse(release.chinese);
    // The summary has to open with the bare version, for example "0.2.4", in either language.
    EXPECT_TRUE(english.summary.starts_with(release.version)) << release.version;
    EXPECT_TRUE(zh.summary.starts_with(release.version)) << release.version;
    // Both section counts are checked before the loop, which uses one index for the two parsed
    // texts and the table.
    ASSERT_EQ(english.sections.size(), shapes[i].sections.size()) << release.version;
    ASSERT_EQ(zh.sections.size(), shapes[i].sections.size()) << release.version;
    for (std::size_t s = 0; s < english.sections.size(); ++s) {
      EXPECT_EQ(english.sections[s].title, shapes[i].sections[s].first) << release.version;
      EXPECT_EQ(zh.sections[s].title, chinese.at(shapes[i].sections[s].first)) << release.version;
      EXPECT_EQ(english.sections[s].items.size(), shapes[i].sections[s].second) << release.version;
      EXPECT_EQ(zh.sections[s].items.size(), shapes[i].sections[s].second) << release.version;
    }
  }
  // Without English text, asking for English falls back to the Chinese one.
  const ReleaseNotes chinese_only{"0.0.1", "中文", std::nullopt};
  EXPECT_EQ(chinese_only.text_in(i18n::Locale::En), "中文");
  EXPECT_EQ(embedded().back().text_in(i18n::Locale::En), *embedded().back().english);
  EXPECT_EQ(embedded().back().text_in(i18n::Locale::ZhCn), embedded().back().chinese);
}

TEST(ReleaseNotesText, ParsesSummarySectionsAndItems) {
  struct Case {
    const char* name;
    std::string_view text;
    Notes notes;
  };
  const Case cases[] = {
      {"summary, continued item",
       "0.2.4 fixes.\n\n## Fixes\n- one\n   continued\n\n- two\n",
       {"0.2.4 fixes.", {{"Fixes", {"one continued", "two"}}}}},
      {"an empty section is dropped", "## Empty\n## Fixes\n* item\n", {"", {{"Fixes", {"item"}}}}},
      {"an item before any heading", "- lone\n", {"", {{"", {"lone"}}}}},
      {"no space after the marks is text", "##Fixes\n", {"##Fixes", {}}},
      {"a bare marker line is text", "-\n", {"-", {}}},
      {"Chinese lines join without a space", "## 修复\n- 第一行\n第二行\n- 中文\nLatin\n",
       {"", {{"修复", {"第一行第二行", "中文 Latin"}}}}},
      {"a loose line after a blank starts an item", "## Fixes\n- a\n\nloose\r\n", {"", {{"Fixes", {"a", "loose"}}}}},
      {"a comment inside a line", "sum<!-- hidden -->mary\n", {"summary", {}}},
      {"a comment across lines", "a<!--\n## Gone\n- gone\n-->b\n", {"ab", {}}},
      {"an unclosed comment", "kept\n<!-- ## Fixes\n- gone\n", {"kept", {}}},
  };
  // The defaulted equality of `Notes` compares summary, titles and items at once, so a case also
  // fails on an extra section or item.
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.notes) << c.name;
}

// Gives each dialog test a fresh window with its own overlay root, and keeps addresses from
// reaching the opener that was installed before.
class ReleaseNotesDialog : public ::testing::Test {
 protected:
  ReleaseNotesDialog() {
    window_.resize(1000, 900);
    root_ = new kit::OverlayRoot(&window_);
    // The opener is shared by the process and this one captures the fixture, so the destructor has
    // to put the previous one back before `opened_` is gone.
    previous_ = kit::set_address_opener([this](std::string_view address) { opened_.emplace_back(address); });
  }
  ~ReleaseNotesDialog() override { kit::set_address_opener(std::move(previous_)); }

  // First: the window needs the application.
  QApplication& app_ = tervane_ui::testing::test_app();
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  kit::AddressOpener previous_;
  std::vector<std::string> opened_;
};

TEST_F(ReleaseNotesDialog, OneReleaseHasNoChipSeveralAreChippedRuledAndNumbered) {
  // With no notes there is no dialog at all: null is returned and the root stays empty.
  EXPECT_EQ(dialog::show({}, false, &window_, "https://site.test"), nullptr);
  EXPECT_EQ(root_->dialog(), nullptr);

  // The flag picks the title: true gives "release-notes-title", false further down gives
  // "release-notes-updated".
  QWidget* one = dialog::show(since(std::nullopt, "0.2.4"), true, &window_, "https://site.test");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(root_->dialog(), one);
  EXPECT_EQ(one->width(), dialog::width_px);
  EXPECT_EQ(one->findChild<QLabel*>("dialog-title")->text().toStdString(),
            i18n::current_loader().format("release-notes-title", {{"version", std::string("0.2.4")}}));
  EXPECT_TRUE(one->findChildren<kit::Tag*>("release-notes-version").isEmpty());
  EXPECT_TRUE(one->findChildren<QWidget*>("release-notes-rule").isEmpty());
  // 0.2.4 has 2 improvements and 3 fixes, so the item numbers run to 5 and no further.
  EXPECT_NE(one->findChild<QLabel*>("release-notes-item-5"), nullptr);
  EXPECT_EQ(one->findChild<QLabel*>("release-notes-item-6"), nullptr);

  // Opened while the first dialog is still up; the root reports this one from then on.
  QWidget* three = dialog::show(since("0.2.1", "0.2.4"), false, &window_, "https://site.test");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->findChild<QLabel*>("dialog-title")->text().toStdString(),
            i18n::current_loader().format("release-notes-updated", {{"version", std::string("0.2.4")}}));
  EXPECT_EQ(three->findChildren<kit::Tag*>("release-notes-version").size(), 3);
  // Rules stand between releases, so three releases have two.
  EXPECT_EQ(three->findChildren<QWidget*>("release-notes-rule").size(), 2);
  // 0.2.4 has 5 items, 0.2.3 12 and 0.2.2 16: numbered across the releases.
  EXPECT_NE(three->findChild<QLabel*>("release-notes-item-33"), nullptr);
  EXPECT_EQ(three->findChild<QLabel*>("release-notes-item-34"), nullptr);

  // The changelog opens in the interface language and the dialog stays; "Got it" closes it.
  three->findChild<key::KeyButton*>("release-notes-all")->spec().click();
  // Guards the index on the next line and shows that one click opens one address.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], dialog::changelog_address("https://site.test", i18n::locale()));
  EXPECT_EQ(root_->dialog(), three);
  three->findChild<key::KeyButton*>("release-notes-done")->spec().click();
  EXPECT_EQ(root_->dialog(), nullptr);

  // The check after the click builds its expected address with the same function, so the exact
  // paths are pinned here: English has an "/en" prefix, Chinese has none.
  EXPECT_EQ(dialog::changelog_address("https://site.test", i18n::Locale::En), "https://site.test/en/docs/changelog/");
  EXPECT_EQ(dialog::changelog_address("https://site.test", i18n::Locale::ZhCn), "https://site.test/docs/changelog/");
}

TEST_F(ReleaseNotesDialog, EscapeAndTheBackdropCloseIt) {
  dialog::show(since(std::nullopt, "0.2.4"), true, &window_, "https://site.test");
  // The key goes to the dialog itself, so the test does not depend on which widget has the focus.
  QTest::keyClick(root_->dialog(), Qt::Key_Escape);
  EXPECT_EQ(root_->dialog(), nullptr);
  dialog::show(since(std::nullopt, "0.2.4"), true, &window_, "https://site.test");
  // The click goes to the root near its corner, clear of the dialog, which makes it a click on the
  // backdrop.
  QTest::mouseClick(root_, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(root_->dialog(), nullptr);
}

}  // namespace
}  // namespace tervane_ui::release_notes
