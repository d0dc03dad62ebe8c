/*
 * Checks the option editor at two levels. The OptionControl tests need no dialog: they open a
 * stored value with make_control, ask for its draft and compare the draft with the stored value
 * through ready. The OptionDialogTest tests open the real dialog in a shown window, drive its
 * widgets by key, mouse or direct call, and read back its state, its labels and the changes it
 * hands to the callback. That callback only records, so after a commit the dialog stays busy until
 * the test itself calls finished.
 */
#include "tervane_ui/game_settings/option_dialog.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/navigation/choices.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::game_settings::option_dialog {
namespace {

using tervane_core::game_settings::catalog::game_setting_kind;

GameSettingValue number(std::int64_t n) { return GameSettingValue::integer(n); }
GameSettingValue decimal(const char* text) { return GameSettingValue::decimal(text); }
GameSettingValue text_value(const char* text) { return GameSettingValue::text(text); }

// Each row runs through make_control, draft and ready: `opened` is the state on opening, `drafted`
// what the untouched editor would store, `ready` whether that already differs from the stored
// value.
TEST(OptionControl, OpensEachKindAndDraftsItsStoredForm) {
  testing::test_app();
  i18n::apply_language(i18n::Language::English, {});
  struct Case {
    const char* key;
    GameSettingValue stored;
    Control opened;
    std::optional<GameSettingValue> drafted;
    bool ready;
  };
  // Fractions are multiplied by the option's scale and rounded, halves upwards: 0.005 × 100 = 0.5
  // opens at 1, and 0.5 × 200 = 100 for the sensitivity. Clamping comes on top, so 7 × 100 opens
  // at 100 and drafts "1". A value of the wrong case is not converted: the integer 1 opens a
  // volume at 0, not at 100, and leaves a switch off.
  const Case cases[] = {
      // Clamped into the range, so the draft already differs.
      {"renderDistance", number(40), control::Range{32, 2, 32}, number(32), true},
      {"renderDistance", text_value("far"), control::Range{2, 2, 32}, number(2), true},
      // A volume in whole percent: "0.123" opens at 12 and drafts the canonical "0.12".
      {"soundCategory_master", decimal("0.123"), control::Range{12, 0, 100}, decimal("0.12"), true},
      {"soundCategory_master", decimal("0.5"), control::Range{50, 0, 100}, decimal("0.5"), false},
      {"soundCategory_master", decimal("0.005"), control::Range{1, 0, 100}, decimal("0.01"), true},
      {"soundCategory_master", number(1), control::Range{0, 0, 100}, decimal("0"), true},
      {"soundCategory_master", decimal("loud"), control::Range{0, 0, 100}, decimal("0"), true},
      {"soundCategory_master", decimal("7"), control::Range{100, 0, 100}, decimal("1"), true},
      {"mouseSensitivity", decimal("0.5"), control::Range{100, 0, 200}, decimal("0.5"), false},
      // Out of its choices: the first segment shows, the stored number drafts until a click.
      {"chatVisibility", number(-1), control::Choice{3, -1}, number(-1), false},
      {"autoJump", GameSettingValue::boolean(true), control::Switch{true}, GameSettingValue::boolean(true), false},
      {"autoJump", number(1), control::Switch{false}, GameSettingValue::boolean(false), true},
  };
  for (const Case& c : cases) {
    // Dereferenced unchecked, so a key added to the table has to be in the catalogue.
    const auto kind = *game_setting_kind(c.key);
    const Control made = make_control(kind, c.stored);
    EXPECT_EQ(made, c.opened) << c.key << " " << c.stored.display();
    const auto drafted = draft(made, kind, false);
    EXPECT_EQ(drafted, c.drafted) << c.key << " " << c.stored.display();
    EXPECT_EQ(ready(drafted, c.stored), c.ready) << c.key << " " << c.stored.display();
  }
  // The invalid flag outweighs the number: 12 lies within 2 to 32 and still drafts nothing.
  EXPECT_EQ(draft(control::Range{12, 2, 32}, *game_setting_kind("renderDistance"), true), std::nullopt);
}

// A stored key or language the list lacks gets a row of its own at index 0 and is selected there,
// so merely opening the editor does not swap the value for a listed one.
TEST(OptionControl, KeysAndLanguagesListAStrangeValueFirst) {
  testing::test_app();
  i18n::apply_language(i18n::Language::English, {});
  const auto key_kind = *game_setting_kind("key_key.jump");
  const auto lang_kind = *game_setting_kind("lang");

  // F13 is no listed key: row 0, with its legend, and the draft is the stored value.
  auto f13 = std::get<control::Select>(make_control(key_kind, text_value("key.keyboard.f13")));
  EXPECT_EQ(f13.selected, 0u);
  EXPECT_EQ(f13.values.front(), "key.keyboard.f13");
  EXPECT_EQ(f13.labels.front(), "F13");
  EXPECT_FALSE(ready(draft(f13, key_kind, false), text_value("key.keyboard.f13")));

  // An integer binding becomes its text: another case, so committable at once.
  auto odd = make_control(key_kind, number(-100));
  EXPECT_EQ(std::get<control::Select>(odd).values.front(), "-100");
  EXPECT_EQ(draft(odd, key_kind, false), text_value("-100"));
  EXPECT_TRUE(ready(draft(odd, key_kind, false), number(-100)));

  // A listed key is selected at its own row. Labels and values have to be equally long because one
  // index serves both.
  auto space = std::get<control::Select>(make_control(key_kind, text_value("key.keyboard.space")));
  ASSERT_TRUE(space.selected);
  EXPECT_EQ(space.values[*space.selected], "key.keyboard.space");
  EXPECT_EQ(space.values.size(), space.labels.size());

  // A known language is labelled with its name and code, a strange one with its bare code.
  auto english = std::get<control::Select>(make_control(lang_kind, text_value("en_us")));
  ASSERT_TRUE(english.selected);
  EXPECT_EQ(english.labels[*english.selected], "English (US) \u00b7 en_us");
  auto unknown = std::get<control::Select>(make_control(lang_kind, text_value("xx_yy")));
  EXPECT_EQ(unknown.selected, 0u);
  EXPECT_EQ(unknown.labels.front(), "xx_yy");

  space.selected = space.values.size();  // past the rows: nothing to draft
  EXPECT_EQ(draft(space, key_kind, false), std::nullopt);
}

// Gives each test a fresh window with an overlay root and a callback that notes what it receives.
// `dialog_` and `last_` are QPointers, so they turn null once the dialog is destroyed instead of
// dangling between two openings.
class OptionDialogTest : public ::testing::Test {
 protected:
  // The application has to exist before the first QWidget, and the language is fixed because the
  // tests compare English texts.
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 700);
    root_ = new kit::OverlayRoot(window_.get());
    window_->show();
    on_commit_ = std::make_shared<const OptionDialog::OnCommit>(
        [this](const OptionChange& change, const QPointer<OptionDialog>& dialog, QWidget*) {
          changes_.push_back(change);
          last_ = dialog;
        });
  }

  // Null for a key the catalogue does not know; `dialog_` is then null as well.
  OptionDialog* open(OptionSpec spec) {
    dialog_ = OptionDialog::open(std::move(spec), on_commit_, window_.get());
    return dialog_;
  }
  // Searches the dialog the root holds at this moment. Null means either no dialog or no such
  // child, which is how tests show that a widget was not built at all, as opposed to built and
  // hidden.
  template <class T>
  T* find(const char* id) const {
    return root_->dialog() == nullptr ? nullptr : root_->dialog()->findChild<T*>(id);
  }
  // Needs an open dialog, since the button is dereferenced unchecked.
  bool commit_enabled() const { return !find<key::KeyButton>("form-commit")->spec().is_disabled; }
  static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }
  // Replaces the number box's text as typing would.
  void type(const QString& text) {
    auto* box = find<QLineEdit>("option-number");
    box->selectAll();
    // Backspace on the full selection empties the box, so an empty `text` tests empty input.
    QTest::keyClick(box, Qt::Key_Backspace);
    // Characters arrive one at a time, so every prefix is judged as well: "99" passes through a
    // valid 9 before it turns invalid.
    QTest::keyClicks(box, text);
  }

  std::unique_ptr<QWidget> window_;
  kit::OverlayRoot* root_ = nullptr;
  QPointer<OptionDialog> dialog_;
  std::shared_ptr<const OptionDialog::OnCommit> on_commit_;
  // In order of arrival; the tests count the entries to show that no second commit got through.
  std::vector<OptionChange> changes_;
  QPointer<OptionDialog> last_;
};

TEST_F(OptionDialogTest, TheNumberBoxTakesOnlyWholeNumbersInRange) {
  ASSERT_NE(open({.key = "renderDistance", .value = number(16)}), nullptr);
  EXPECT_EQ(find<QLabel>("form-title")->text(), "Render distance");
  EXPECT_EQ(find<QLineEdit>("option-number")->placeholderText(), "2\u201332");
  EXPECT_FALSE(commit_enabled());
  EXPECT_EQ(find<QLabel>("option-words")->text(), "16 chunks");

  // One sample per reason to refuse: no digits, nothing, a sign alone, a fraction, and a number
  // above the maximum of 32.
  for (const QString& wrong : {QString("abc"), QString(), QString("+"), QString("1.5"), QString("33")}) {
    type(wrong);
    EXPECT_TRUE(dialog_->invalid()) << wrong.toStdString();
    EXPECT_FALSE(find<QLabel>("option-error")->isHidden()) << wrong.toStdString();
    EXPECT_EQ(find<QLabel>("option-error")->text(), "Enter a whole number from 2 to 32.");
    EXPECT_FALSE(commit_enabled()) << wrong.toStdString();
  }
  // The last valid number stays: typing "33" went through a valid 3.
  EXPECT_EQ(std::get<control::Range>(dialog_->control()).value, 3);
  EXPECT_EQ(find<QSlider>("option-slider")->value(), 3);

  // The path is " 1", invalid as it is below 2, then " 12", then " 12 ", which still reads as 12.
  // The box has to keep the spaces: rewriting it during typing would disturb the user's input.
  type(" 12 ");
  EXPECT_FALSE(dialog_->invalid());
  EXPECT_TRUE(find<QLabel>("option-error")->isHidden());
  EXPECT_EQ(find<QSlider>("option-slider")->value(), 12);
  EXPECT_EQ(find<QLineEdit>("option-number")->text(), " 12 ");
  EXPECT_TRUE(commit_enabled());

  // The slider clears an error and writes its number into the box.
  type("99");
  // QSlider signals only a changed value. The first 9 of "99" left it at 9, so 20 is a real move.
  find<QSlider>("option-slider")->setValue(20);
  EXPECT_FALSE(dialog_->invalid());
  EXPECT_EQ(find<QLineEdit>("option-number")->text(), "20");

  // Committing locks the editor at once, and the callback gets the same dialog that is on screen.
  click(find<key::KeyButton>("form-commit"));
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0], OptionChange(option_change::Set{number(20)}));
  EXPECT_FALSE(find<QSlider>("option-slider")->isEnabled());
  EXPECT_EQ(last_, dialog_);

  // A failure unlocks the editor with the 20 still in it, ready for another attempt.
  dialog_->finished(form::Outcome::failure("Couldn’t save the options."), window_.get());
  EXPECT_TRUE(find<QSlider>("option-slider")->isEnabled());
  EXPECT_EQ(std::get<control::Range>(dialog_->control()).value, 20);
}

// Tells three cases apart: a volume has a unit and no words label, a frame limit of 260 has words
// and no unit, and a scale of 3 has a words label that stays hidden because there is nothing to
// say.
TEST_F(OptionDialogTest, UnitsAndWordsFollowTheOption) {
  open({.key = "soundCategory_music", .value = decimal("0.35")});
  EXPECT_EQ(find<QLabel>("option-unit")->text(), "%");
  EXPECT_EQ(find<QLabel>("option-words"), nullptr);
  EXPECT_EQ(find<QLineEdit>("option-number")->text(), "35");
  root_->close_dialog();

  open({.key = "maxFps", .value = number(260)});
  EXPECT_EQ(find<QLabel>("option-unit"), nullptr);
  EXPECT_EQ(find<QLabel>("option-words")->text(), "Unlimited");
  root_->close_dialog();

  open({.key = "guiScale", .value = number(3)});
  EXPECT_TRUE(find<QLabel>("option-words")->isHidden());
  root_->close_dialog();

  EXPECT_EQ(open({.key = "notAnOption", .value = number(1)}), nullptr);
  EXPECT_EQ(root_->dialog(), nullptr);
}

// Segment 0 is only highlighted for the stored -1; the draft stays -1, so there is nothing to
// commit. Clicking that already highlighted segment must still count, as it turns the draft into
// 0.
TEST_F(OptionDialogTest, ChoicesShowSegmentZeroForAStrangeIndexUntilClicked) {
  open({.key = "chatVisibility", .value = number(-1)});
  auto* segments = find<controls::Segments>("option-choice");
  ASSERT_EQ(segments->count(), 3u);
  EXPECT_TRUE(segments->key(0)->spec().is_selected);
  EXPECT_EQ(dialog_->draft(), number(-1));
  EXPECT_FALSE(commit_enabled());
  click(segments->key(0));
  EXPECT_EQ(dialog_->draft(), number(0));
  EXPECT_TRUE(commit_enabled());
}

TEST_F(OptionDialogTest, TheSelectListsTheStoredLanguageAndPicksByFullIndex) {
  open({.key = "lang", .value = text_value("en_us")});
  EXPECT_EQ(find<key::KeyButton>("select")->spec().label_text, "English (US) \u00b7 en_us");
  ASSERT_NE(dialog_->choices(), nullptr);
  const auto& rows = std::get<control::Select>(dialog_->control());
  // The position in the complete `values`, since `choose` is given the same numbering that the
  // control uses for its rows.
  const auto chinese = static_cast<std::size_t>(std::ranges::find(rows.values, "zh_cn") - rows.values.begin());
  dialog_->choices()->choose(chinese);
  EXPECT_EQ(dialog_->draft(), text_value("zh_cn"));
  EXPECT_TRUE(commit_enabled());
}

// The follow button needs a preset value and a game that is not already following it. `following`
// fails the second condition, `preset_own` the first.
TEST_F(OptionDialogTest, TheAsideTakesThePresetValueOnceAndOnlyWhereItApplies) {
  const OptionSpec shared{.key = "autoJump",
                          .note = std::string("Preset “Survival” shares this option."),
                          .value = GameSettingValue::boolean(true),
                          .preset_value = GameSettingValue::boolean(false),
                          .following = false};
  OptionSpec following = shared;
  following.following = true;
  OptionSpec preset_own{.key = "autoJump", .value = GameSettingValue::boolean(true)};
  for (const OptionSpec& none : {following, preset_own}) {
    open(none);
    EXPECT_EQ(find<key::KeyButton>("option-follow"), nullptr);
    root_->close_dialog();
  }

  open(shared);
  EXPECT_EQ(find<QLabel>("option-note")->text(), "Preset “Survival” shares this option.");
  auto* follow = find<key::KeyButton>("option-follow");
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->spec().label_text, "Use preset value (Off)");
  click(follow);
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0], OptionChange(option_change::Follow{}));
  EXPECT_TRUE(dialog_->sending().busy);

  // Busy: neither the aside nor a segment does anything.
  EXPECT_TRUE(find<key::KeyButton>("option-follow")->spec().is_disabled);
  // Calls the handler directly, past the disabled button, so that the dialog's own busy check is
  // what has to hold.
  find<key::KeyButton>("option-follow")->spec().click();
  click(find<controls::Segments>("option-switch")->key(1));
  EXPECT_EQ(changes_.size(), 1u);
  EXPECT_EQ(dialog_->draft(), GameSettingValue::boolean(true));

  // Ending the submission lifts the lock: the same click on segment 1, which did nothing before,
  // now drafts Off.
  dialog_->finished(form::Outcome::failure("no"), window_.get());
  click(find<controls::Segments>("option-switch")->key(1));
  EXPECT_EQ(dialog_->draft(), GameSettingValue::boolean(false));
}

}  // namespace
}  // namespace tervane_ui::game_settings::option_dialog
