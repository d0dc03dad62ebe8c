/*
 * Checks the line order, the search and the drawn table with its switches and Edit keys. The
 * sorting test works on plain lines; the others use a fixture that sets the language, and most of
 * them draw the table in a window and read it back by object name. The two callbacks only log what
 * they receive, so a click is judged by the entries it leaves and the table does not change under
 * it. Lines are passed through sorted() where a test wants line order, since drawing does not
 * sort.
 */
#include "tervane_ui/game_settings/table.hpp"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/game_settings/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::game_settings::table {
namespace {

GameSettingValue on(bool flag) { return GameSettingValue::boolean(flag); }

// Takes a copy and returns it, so a literal list can be sorted in place and used within one
// expression.
std::vector<OptionLine> sorted(std::vector<OptionLine> lines) {
  sort_lines(lines);
  return lines;
}

std::vector<std::string> keys(const std::vector<OptionLine>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(line.key);
  return out;
}

// "Zeta" and "zeta" are in no list, so they follow "lang", the last listed key, with the capital
// first by its byte.
TEST(SortLines, ListedKeysByRankThenTheRestByBytes) {
  auto lines = sorted({{"lang", {}, LineSource::Own},
                       {"zeta", {}, LineSource::Own},
                       {"Zeta", {}, LineSource::Own},
                       {"key_key.hotbar.1", {}, LineSource::Own},
                       {"mouseSensitivity", {}, LineSource::Own},
                       {"key_key.forward", {}, LineSource::Own}});
  EXPECT_EQ(keys(lines), (std::vector<std::string>{"mouseSensitivity", "key_key.forward", "key_key.hotbar.1", "lang",
                                                   "Zeta", "zeta"}));
  auto order = line_order();
  std::vector<OptionLine> all;
  // The whole fixed order goes in backwards, so a sort that left its input alone would fail.
  for (auto it = order.rbegin(); it != order.rend(); ++it) all.push_back({std::string(*it), {}, LineSource::Own});
  sort_lines(all);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].key, order[i]);
}

class Table : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    // Both callbacks capture the fixture and add to its logs, in click order.
    edit_ = std::make_shared<const std::function<void(const std::string&)>>(
        [this](const std::string& key) { edits_.push_back(key); });
    flip_ = std::make_shared<const std::function<void(const std::string&, bool)>>(
        [this](const std::string& key, bool now) { flips_.emplace_back(key, now); });
  }

  // The table shown in a window, as the pages show it.
  QWidget* show(std::string_view prefix, const std::vector<OptionLine>& lines, bool disabled) {
    // A second call in one test replaces the window and deletes the earlier table with it, so
    // pointers into that table end here.
    window_ = std::make_unique<QWidget>();
    QWidget* shown = table(prefix, lines, disabled, kit::body(), edit_, flip_);
    // The parent is set before the window is shown, so the table appears with it and needs no
    // show() of its own.
    shown->setParent(window_.get());
    shown->resize(900, 2000);
    window_->resize(900, 2000);
    window_->show();
    return shown;
  }

  // The click goes to the middle of the control's own rectangle, so the control has to come from a
  // table that show() has laid out.
  static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

  // The section headings, found by the object name their labels share. The tests compare them as
  // an ordered list, so the order of the sections is checked too.
  static QStringList captions(QWidget* shown) {
    QStringList out;
    for (auto* label : shown->findChildren<QLabel*>("silk-caption")) out << label->text();
    return out;
  }

  std::unique_ptr<QWidget> window_;
  EditCallback edit_;
  SwitchCallback flip_;
  std::vector<std::string> edits_;
  std::vector<std::pair<std::string, bool>> flips_;
};

// The message sits in a label without a name known here, so every label's text is compared.
TEST_F(Table, NoLinesShowsNoMatchAndNoSections) {
  QWidget* shown = show("options", {}, false);
  EXPECT_TRUE(captions(shown).isEmpty());
  bool said = false;
  for (auto* label : shown->findChildren<QLabel*>()) said |= label->text() == "No matching options";
  EXPECT_TRUE(said);
}

TEST_F(Table, OnlyGroupsWithRowsAreNumberedSections) {
  QWidget* shown = show("options", {{"chatScale", GameSettingValue::decimal("1.0"), LineSource::Own}}, false);
  EXPECT_EQ(captions(shown), QStringList{"Chat"});
  // Chat is fourth in the group order but gets 01, as groups without rows take no number.
  EXPECT_EQ(shown->findChild<QLabel*>("silk-number")->text(), "01");

  shown = show("options",
               sorted({{"lang", GameSettingValue::text("en_us"), LineSource::Own},
                       {"soundCategory_master", GameSettingValue::decimal("0.5"), LineSource::Own},
                       {"autoJump", on(true), LineSource::Own}}),
               false);
  // The lines went in through sorted(), yet the headings follow the group order of the table, not
  // the order of the lines.
  EXPECT_EQ(captions(shown), (QStringList{"Keys and mouse", "Volume", "Language"}));
}

TEST_F(Table, SearchFindsNamesValuesAndKeys) {
  std::vector<OptionLine> lines = sorted({{"renderDistance", GameSettingValue::integer(12), LineSource::Own},
                                          {"autoJump", on(true), LineSource::Own},
                                          {"bobView", on(false), LineSource::Own},
                                          {"subtitles", on(true), LineSource::Following},
                                          {"soundCategory_master", GameSettingValue::decimal("1.0"), LineSource::Own},
                                          {"soundCategory_music", GameSettingValue::decimal("0.2"), LineSource::Own}});
  // Hits come back in the order of the lines, which are sorted, so the expected lists are in line
  // order as well.
  auto found = [&](std::string_view q) {
    std::vector<std::string> hits;
    for (const auto& line : lines) {
      if (matches(line, q)) hits.push_back(line.key);
    }
    return hits;
  };
  EXPECT_EQ(found("render"), (std::vector<std::string>{"renderDistance"}));
  EXPECT_EQ(found("on"), (std::vector<std::string>{"autoJump", "subtitles"}));  // "On"; not "Off", no name has "on"
  // Found through the key, which is lowered before the comparison: the text has a small "c" where
  // the key has a capital one.
  EXPECT_EQ(found("soundcategory"), (std::vector<std::string>{"soundCategory_master", "soundCategory_music"}));
  EXPECT_EQ(found("").size(), lines.size());
  // The value is searched as the row words it, with its unit, not as the bare number 12.
  EXPECT_EQ(found("12 chunks"), (std::vector<std::string>{"renderDistance"}));

  // As the presets view shows it: the matching lines alone.
  std::vector<OptionLine> kept;
  // The table draws whatever it is given, so the search has to be applied to the lines before it
  // is built.
  for (const auto& line : lines) {
    if (matches(line, "render")) kept.push_back(line);
  }
  QWidget* shown = show("preset-option", kept, false);
  EXPECT_NE(shown->findChild<QWidget*>("preset-option-renderDistance"), nullptr);
  EXPECT_EQ(shown->findChild<QWidget*>("preset-option-autoJump"), nullptr);
  EXPECT_EQ(captions(shown), QStringList{"Graphics and performance"});
}

TEST_F(Table, SearchLowersNamesInFullUnicode) {
  // The language outlasts this test; SetUp() puts English back before the next test of the
  // fixture.
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  OptionLine mip{"mipmapLevels", GameSettingValue::integer(2), LineSource::Own};
  // Latin and Chinese letters in one name: lowering has to change the first and leave the second
  // as they are.
  EXPECT_TRUE(matches(mip, "mipmap 级别"));
  OptionLine lang{"lang", GameSettingValue::text("de_at"), LineSource::Own};
  EXPECT_TRUE(matches(lang, "österreich"));  // the value "Deutsch (Österreich)" lowered beyond ASCII
}

// One line for each way the choice can go: autoJump is boolean in value and catalogue and gets a
// switch, maxFps is a number, and modFlag has a boolean value but no catalogue entry, so both get
// an Edit key.
TEST_F(Table, OwnOnOffOptionsFlipInPlaceEverythingElseEdits) {
  QWidget* shown = show("preset-option",
                        sorted({{"autoJump", on(true), LineSource::Own},
                                {"maxFps", GameSettingValue::integer(120), LineSource::Own},
                                {"modFlag", on(true), LineSource::Own}}),  // on/off, but not in the catalogue
                        false);
  auto* fader = shown->findChild<controls::Fader*>("preset-option-autoJump-switch");
  ASSERT_NE(fader, nullptr);
  EXPECT_TRUE(fader->spec().on);
  EXPECT_EQ(shown->findChild<key::KeyButton*>("preset-option-autoJump-edit"), nullptr);
  click(fader);
  // The row was drawn as on, so the click asks for false.
  EXPECT_EQ(flips_, (std::vector<std::pair<std::string, bool>>{{"autoJump", false}}));
  // The switch reports only the key and the new value. The intent takes the opposite as the value
  // before: false for autoJump on preset 7 becomes a change from true to false.
  EXPECT_EQ(presentation::switch_intent(7, flips_[0].first, flips_[0].second),
            presentation::PresetIntent(presentation::preset_intent::Set{
                .key = "autoJump", .before = on(true), .value = on(false), .preset = 7}));

  // No redraw is needed between these clicks, since an Edit key only reports its key.
  auto* edit = shown->findChild<key::KeyButton*>("preset-option-maxFps-edit");
  ASSERT_NE(edit, nullptr);
  click(edit);
  click(shown->findChild<key::KeyButton*>("preset-option-modFlag-edit"));
  EXPECT_EQ(edits_, (std::vector<std::string>{"maxFps", "modFlag"}));
  auto* row = shown->findChild<QWidget*>("preset-option-maxFps");
  ASSERT_NE(row, nullptr);
  bool worded = false;
  // Only labels inside the maxFps row are read, so the same text elsewhere in the table would not
  // count.
  for (auto* label : row->findChildren<QLabel*>()) worded |= label->text() == "120 FPS";
  EXPECT_TRUE(worded);
}

// autoJump is boolean and in the catalogue, so its source alone is what denies it the switch. The
// three lines cover every source other than Own, each with its own words before the value.
TEST_F(Table, AFollowingOnOffOptionReadsItsSourceAndEdits) {
  QWidget* shown = show("options",
                        {{"autoJump", on(true), LineSource::Following},
                         {"maxFps", GameSettingValue::integer(60), LineSource::Override},
                         {"fov", GameSettingValue::integer(70), LineSource::Undecided}},
                        false);
  EXPECT_EQ(shown->findChild<controls::Fader*>("options-autoJump-switch"), nullptr);
  ASSERT_NE(shown->findChild<key::KeyButton*>("options-autoJump-edit"), nullptr);
  QStringList texts;
  for (auto* label : shown->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("From preset · On"));
  EXPECT_TRUE(texts.contains("This game only · 60 FPS"));
  EXPECT_TRUE(texts.contains("Undecided · 70°"));
}

// One line with a switch and one with an Edit key, because row() disables the two controls
// separately.
TEST_F(Table, ADisabledTableIgnoresClicks) {
  QWidget* shown = show("options",
                        {{"autoJump", on(true), LineSource::Own}, {"maxFps", GameSettingValue::integer(60), LineSource::Own}},
                        true);
  auto* fader = shown->findChild<controls::Fader*>("options-autoJump-switch");
  auto* edit = shown->findChild<key::KeyButton*>("options-maxFps-edit");
  ASSERT_NE(fader, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(fader->spec().is_disabled);
  EXPECT_TRUE(edit->spec().is_disabled);
  click(fader);
  click(edit);
  // The keyboard is a second way to press a key, so it is tried apart from the mouse.
  QTest::keyClick(edit, Qt::Key_Space);
  EXPECT_TRUE(flips_.empty());
  EXPECT_TRUE(edits_.empty());
}

}  // namespace
}  // namespace tervane_ui::game_settings::table
