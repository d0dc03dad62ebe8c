/*
 * Draws the review of a game's pending setting changes and checks it together with the selection
 * behind it. The fixture plays the page: a click runs one of the actions, which changes the
 * selection or logs an answer, and nothing redraws by itself. A test therefore changes the view or
 * the selection, calls draw(), and only then looks widgets up by object name. The conflict tests
 * follow one round: an answer goes out, conflicted() reports the refused keys, and Replace is sent
 * once its alert is confirmed.
 */
#include "tervane_ui/game_settings/review.hpp"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::game_settings::review {
namespace {

using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::SettingChange;
using tervane_core::game_settings::SettingsPreset;

GameSettingValue number(std::int64_t n) { return GameSettingValue::integer(n); }
GameSettingValue on(bool flag) { return GameSettingValue::boolean(flag); }

// The preset holds autoJump and maxFps but not fov. Its maxFps of 144 differs from both sides of
// the pending change, 120 and 60, so a text that names the preset's value cannot be mistaken for
// the change itself.
GameSettingsView three_pending() {
  GameSettingsView view;
  view.instance = "g1";
  view.preset = SettingsPreset{.id = 7, .name = "Survival", .revision = 3,
                               .values = {{"autoJump", on(true)}, {"maxFps", number(144)}}, .excluded = {}};
  // The second and third members read as from and to: 120 then 60 is shown as "120 FPS → 60 FPS".
  view.pending = {SettingChange{"autoJump", on(true), on(false), on(true)},
                  SettingChange{"fov", number(70), number(90), number(70)},
                  SettingChange{"maxFps", number(120), number(60), number(120)}};
  return view;
}

// The game page's side, as it will fill the actions: a selection and a log of answers.
class Review : public ::testing::Test {
 protected:
  // English is set because the tests compare literal wording.
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 700);
    root_ = new kit::OverlayRoot(window_.get());
    window_->show();
    actions_.toggle = std::make_shared<const std::function<void(const std::string&)>>(
        [this](const std::string& key) { selection_.toggle(key); });
    // The flag is logged as well as applied, so a test can tell what the review asked for from
    // what the selection made of it.
    actions_.select_all = std::make_shared<const std::function<void(bool)>>([this](bool all) {
      all_calls_.push_back(all);
      selection_.select_all(all, view_);
    });
    // The keys come from the selection at the moment of the click. With nothing selected request()
    // is empty and no answer is logged.
    actions_.resolve = std::make_shared<const std::function<void(SettingResolution)>>([this](SettingResolution answer) {
      if (auto keys = selection_.request()) answers_.emplace_back(answer, *keys);
    });
  }

  // Builds the review again from the view and the selection as they are now. The old one is
  // deleted first, so pointers from find() do not outlive a draw and must be looked up again.
  QWidget* draw(bool busy = false) {
    delete shown_;
    shown_ = review(view_, selection_.selected(), selection_.conflicts(), busy, kit::body(), actions_);
    // Null means there is nothing to review. find() and texts() must not be called then, since
    // they go through shown_.
    if (shown_ != nullptr) {
      shown_->setParent(window_.get());
      shown_->resize(900, 500);
      // The window is already visible, and setParent() hides a widget, so the review needs its own
      // show() after it.
      shown_->show();
    }
    return shown_;
  }

  // Gives null both when no descendant has the name and when the one that has it is not a T.
  template <class T>
  T* find(const char* id) const {
    return shown_->findChild<T*>(id);
  }
  QStringList texts() const {
    QStringList out;
    for (auto* label : shown_->findChildren<QLabel*>()) out << label->text();
    return out;
  }
  static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

  // draw() makes the review a child of this window, so the last one drawn goes with it and needs
  // no teardown.
  std::unique_ptr<QWidget> window_;
  kit::OverlayRoot* root_ = nullptr;
  QWidget* shown_ = nullptr;
  GameSettingsView view_ = three_pending();
  Selection selection_;
  ReviewActions actions_;
  std::vector<bool> all_calls_;
  std::vector<std::pair<SettingResolution, std::vector<std::string>>> answers_;
};

TEST_F(Review, NoPendingChangeNoReview) {
  view_.pending.clear();
  EXPECT_EQ(draw(), nullptr);
}

// With nothing ticked the answer keys are left out altogether, not shown disabled as they are when
// busy.
TEST_F(Review, ThreePendingNoneSelectedShowsTheTitleAndNoAnswers) {
  ASSERT_NE(draw(), nullptr);
  EXPECT_TRUE(texts().contains("3 options changed in the game"));
  EXPECT_EQ(find<QLabel>("options-review-count")->text(), "Select the options to decide on");
  EXPECT_FALSE(find<controls::Checkbox>("options-review-all")->spec().is_checked);
  EXPECT_EQ(find<key::KeyButton>("options-resolve-local"), nullptr);
  // Rows in line order with the change in words.
  auto rows = shown_->findChildren<QWidget*>(QRegularExpression("^options-review-(autoJump|fov|maxFps)$"));
  // The pattern is anchored at both ends, so "options-review-check-fov" and the like are not
  // counted as rows.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(find<QLabel>("options-review-change-autoJump")->text(), "On → Off");
  EXPECT_EQ(find<QLabel>("options-review-change-maxFps")->text(), "120 FPS → 60 FPS");
}

// The flag depends on how much is ticked: fewer than all three sends true, three of three sends
// false.
TEST_F(Review, SelectAllTicksEverythingUnlessEverythingIsTicked) {
  draw();
  click(find<controls::Checkbox>("options-review-check-fov"));
  click(find<controls::Checkbox>("options-review-all"));  // not all ticked: asks for all
  draw();
  EXPECT_TRUE(find<controls::Checkbox>("options-review-all")->spec().is_checked);
  EXPECT_EQ(find<QLabel>("options-review-count")->text(), "3 selected");
  click(find<controls::Checkbox>("options-review-all"));  // all ticked: clears
  draw();
  EXPECT_EQ(all_calls_, (std::vector<bool>{true, false}));
  EXPECT_TRUE(selection_.selected().empty());

  // Only autoJump stays pending, which shows that "all" is measured against the pending changes
  // and not a fixed number.
  view_.pending.resize(1);
  selection_.toggle("autoJump");
  draw();
  EXPECT_TRUE(find<controls::Checkbox>("options-review-all")->spec().is_checked);  // one of one
}

// The ticks come in the reverse of key order: maxFps then autoJump goes out as autoJump, maxFps.
TEST_F(Review, AnswersGoOutWithTheSelectedKeysInKeyOrder) {
  selection_.toggle("maxFps");
  selection_.toggle("autoJump");
  draw();
  // resolutions() gives the answer keys without drawing them, so their order, label and tooltip
  // are checked directly.
  auto keys = resolutions(actions_, false);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].id, "options-resolve-local");
  EXPECT_EQ(keys[1].id, "options-resolve-shared");
  EXPECT_EQ(keys[2].id, "options-resolve-restore");
  EXPECT_EQ(keys[1].label_text, "Update preset");
  EXPECT_EQ(keys[1].tooltip_text, "Writes it to the preset; other games use it on next launch.");
  click(find<key::KeyButton>("options-resolve-shared"));
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].first, SettingResolution::Share);
  EXPECT_EQ(answers_[0].second, (std::vector<std::string>{"autoJump", "maxFps"}));
}

// Every answer adds one entry to the log, so answers_[0] is the Share and answers_[1] the Replace.
TEST_F(Review, AConflictMarksRowsKeepsTheSelectionAndReplaceSendsIt) {
  selection_.toggle("autoJump");
  selection_.toggle("fov");
  selection_.toggle("maxFps");
  draw();
  click(find<key::KeyButton>("options-resolve-shared"));
  // The core refused Share: the preset changed these too ("fov" it no longer holds).
  selection_.conflicted({"fov", "maxFps"});
  draw();
  // Only maxFps gets a line: fov is in conflict but has no preset value to name, and autoJump has
  // a preset value but no conflict.
  EXPECT_EQ(find<QLabel>("options-review-conflict-maxFps")->text(), "The preset changed it to 144 FPS too");
  EXPECT_EQ(find<QLabel>("options-review-conflict-fov"), nullptr);
  EXPECT_EQ(find<QLabel>("options-review-conflict-autoJump"), nullptr);
  ASSERT_NE(find<QWidget>("options-review-conflicts"), nullptr);

  click(find<key::KeyButton>("options-review-replace"));
  ASSERT_NE(root_->dialog(), nullptr);
  // The alert counts the conflicting keys, 2 with fov included, not the three selected.
  EXPECT_EQ(root_->dialog()->findChild<QLabel*>("options-replace-title")->text(),
            "Replace 2 preset options with this game’s values?");
  click(root_->dialog()->findChild<key::KeyButton*>("alert-confirm"));
  EXPECT_EQ(root_->dialog(), nullptr);
  ASSERT_EQ(answers_.size(), 2u);
  EXPECT_EQ(answers_[1].first, SettingResolution::Replace);
  EXPECT_EQ(answers_[1].second, answers_[0].second);  // what Share sent, still selected
  EXPECT_EQ(answers_[1].second, (std::vector<std::string>{"autoJump", "fov", "maxFps"}));

  // answered() ends the round by clearing the selection and the conflicts together, while
  // conflicted() keeps the selection.
  selection_.answered();
  EXPECT_TRUE(selection_.selected().empty());
  EXPECT_TRUE(selection_.conflicts().empty());
}

// Ticking fov drops the conflict of maxFps too, while maxFps itself stays selected.
TEST_F(Review, CancellingTheAlertSendsNothingAndATickDropsTheConflicts) {
  selection_.toggle("maxFps");
  selection_.conflicted({"maxFps"});
  draw();
  click(find<key::KeyButton>("options-review-replace"));
  click(root_->dialog()->findChild<key::KeyButton*>("alert-cancel"));
  EXPECT_EQ(root_->dialog(), nullptr);
  EXPECT_TRUE(answers_.empty());
  click(find<controls::Checkbox>("options-review-check-fov"));
  draw();
  EXPECT_EQ(find<QWidget>("options-review-conflicts"), nullptr);
  EXPECT_EQ(selection_.selected(), (KeySet{"fov", "maxFps"}));
}

// A selected key and a conflict are both set up first, as the answer keys and Replace would
// otherwise not be there to check.
TEST_F(Review, BusyDisablesEveryControlAndTheAlert) {
  selection_.toggle("fov");
  selection_.conflicted({"fov"});
  draw(true);
  for (const char* id : {"options-review-all", "options-review-check-autoJump", "options-review-check-fov",
                         "options-review-check-maxFps"}) {
    EXPECT_TRUE(find<controls::Checkbox>(id)->spec().is_disabled) << id;
  }
  for (const char* id :
       {"options-resolve-local", "options-resolve-shared", "options-resolve-restore", "options-review-replace"}) {
    auto* key = find<key::KeyButton>(id);
    ASSERT_NE(key, nullptr) << id;
    EXPECT_TRUE(key->spec().is_disabled) << id;
    // Clicked as well as inspected: the flag alone does not show that a click is ignored, the
    // empty logs below do.
    click(key);
  }
  click(find<controls::Checkbox>("options-review-all"));
  click(find<controls::Checkbox>("options-review-check-fov"));
  EXPECT_EQ(selection_.selected(), KeySet{"fov"});
  EXPECT_EQ(root_->dialog(), nullptr);
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(all_calls_.empty());
}

// Two toggles cancel out, and an empty selection gives nullopt, not an empty list. The fixture's
// resolve action relies on that.
TEST(ReviewSelection, NothingSelectedSendsNothing) {
  Selection selection;
  EXPECT_EQ(selection.request(), std::nullopt);
  selection.toggle("fov");
  selection.toggle("fov");
  EXPECT_EQ(selection.request(), std::nullopt);
}

}  // namespace
}  // namespace tervane_ui::game_settings::review
