/*
 * Drives the slice controls against a viewer whose worker is played by the test. Choices, typed
 * keys and steps go in through the widgets; the tests then read the viewer's slice, the text of
 * the box and the Slice jobs queued. Answers with block counts are sent by hand and reach the
 * viewer with deliver(). The controls refer to the viewer, so the fixture drops them first.
 */
#include "tervane_ui/model_view/slice.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/model_view/viewer_test_support.hpp"

namespace tervane_ui::model_view::testing {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

class Slicing : public ViewerFixture {
 protected:
  // Declared before the controls, whose widgets are its children, so it is destroyed after them.
  QWidget host;
  std::unique_ptr<slice::SliceControls> controls;

  // Loaded with cells x 0..4, y −3..12, z 0..4, one picture shown, the controls made.
  void loaded(worker::CellBounds bounds = {{0, -3, 0}, {4, 12, 4}}) {
    viewer->start();
    viewer->assets(preview_with_pack());
    sent().send(worker::Event{worker::event::Loaded{{}, {}, bounds, {1, 2, 3}}});
    sent().send(worker::Event{worker::event::Frame{frame_of(400, 300), std::nullopt}});
    deliver();
    make_controls();
  }
  void make_controls() {
    // Made once per test, so a second load keeps the same controls.
    if (!controls) controls = std::make_unique<slice::SliceControls>(*viewer, &host);
  }
  void choose(int row) {
    // Setting the row from code does not emit activated, so the signal a user's choice would give
    // is emitted by hand afterwards.
    controls->axis_select()->setCurrentIndex(row);
    emit controls->axis_select()->activated(row);
  }
  QString box() const { return controls->layer_input()->text(); }
  // Counts the Slice jobs queued so far, including those that turn the slice off.
  std::size_t slices() { return sent().all<worker::job::Slice>().size(); }
  // The layer box with the keyboard focus, as when the user types in it.
  void focus_box() {
    host.show();
    host.activateWindow();
    controls->layer_input()->setFocus();
    // Focus arrives through the window system, so events are pumped until the box has it.
    ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return controls->layer_input()->hasFocus(); }));
  }

  void TearDown() override {
    controls.reset();
    ViewerFixture::TearDown();
  }
};

TEST(SliceInput, TakesWholeNumbersASignAndNothing) {
  struct Case {
    std::string text;
    bool accepted;
    std::optional<std::int32_t> layer;
  };
  // " 5" is the case where the two functions differ: the box refuses the space, while layer_of()
  // trims it and reads 5. The lowest i32 is written as a subtraction because 2147483648 does not
  // fit an int literal.
  const Case cases[] = {
      {"", true, std::nullopt},     {"-", true, std::nullopt},
      {"7", true, 7},               {"+5", true, 5},
      {"-3", true, -3},             {"-2147483648", true, -2147483647 - 1},
      {"2147483647", true, 2147483647}, {"+", false, std::nullopt},
      {"1x", false, std::nullopt},  {" 5", false, 5},
      {"2147483648", false, std::nullopt}, {"--1", false, std::nullopt},
      {"5-", false, std::nullopt},  {"1.5", false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slice::layer_text_accepted(c.text), c.accepted) << c.text;
    EXPECT_EQ(slice::layer_of(c.text), c.layer) << c.text;  // typed text is read trimmed
  }
}

TEST_F(Slicing, TheSelectChoosesTheTopLayerAndTheBracketsStepWithinTheSpan) {
  loaded();
  // Row 2 is axis 1, y, which spans -3 to 12, so the cut starts at 12.
  choose(2);
  EXPECT_EQ(viewer->slice_axis(), 1);
  EXPECT_EQ(box(), "12");
  viewer->set_focused(true);
  // Already at the top, the step is clamped back to 12. The key counts as handled, but no second
  // job goes out.
  EXPECT_TRUE(viewer->key_down(key("]")));
  EXPECT_EQ(box(), "12");
  EXPECT_EQ(slices(), 1U);
  EXPECT_TRUE(viewer->key_down(key("[")));
  EXPECT_EQ(box(), "11");

  choose(2);  // the same axis keeps its layer
  EXPECT_EQ(viewer->slice_layer(), 11);
  // Two jobs so far: the first choice at 12 and the step to 11. Choosing y again added none.
  EXPECT_EQ(slices(), 2U);
  choose(1);  // another axis starts at its top
  EXPECT_EQ(viewer->slice_axis(), 0);
  EXPECT_EQ(box(), "4");
  EXPECT_EQ(sent().last<worker::job::Slice>()->layer, 4);
}

TEST_F(Slicing, TypingMovesTheLayerAndEnterShowsTheLayerInForce) {
  loaded();
  choose(2);
  focus_box();
  auto* input = controls->layer_input();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);  // an empty box changes nothing
  QTest::keyClicks(input, "-");               // nor does a lone minus
  EXPECT_EQ(viewer->slice_layer(), 12);
  EXPECT_EQ(slices(), 1U);

  input->selectAll();
  QTest::keyClicks(input, "7");
  EXPECT_EQ(viewer->slice_layer(), 7);
  EXPECT_EQ(box(), "7");
  input->selectAll();
  // The first 9 lies within the span and moves the cut to 9; the second makes 99, which is clamped
  // to 12.
  QTest::keyClicks(input, "99");
  EXPECT_EQ(viewer->slice_layer(), 12);
  EXPECT_EQ(box(), "99");  // left as typed while the user types
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(box(), "12");

  input->selectAll();
  // The validator refuses the x, so the box and the layer stay at the 1 typed before it.
  QTest::keyClicks(input, "1x");
  EXPECT_EQ(box(), "1");
  EXPECT_EQ(viewer->slice_layer(), 1);
  input->selectAll();
  QTest::keyClicks(input, "5");
  QTest::keyClick(input, Qt::Key_Home);
  // Typed in front of the 5, because a "+" alone would be refused.
  QTest::keyClicks(input, "+");
  EXPECT_EQ(box(), "+5");
  EXPECT_EQ(viewer->slice_layer(), 5);

  QTest::keyClick(input, Qt::Key_Up);  // the step keys rewrite the box at once
  EXPECT_EQ(box(), "6");
}

TEST_F(Slicing, NoSliceWhenOffSendsNothingAndOtherwiseClearsTheCounts) {
  loaded();
  choose(0);
  EXPECT_EQ(slices(), 0U);
  choose(3);
  sent().last<worker::job::Slice>()->reply.send(std::vector<BlockCount>{{"minecraft:stone", 25}});
  deliver();
  EXPECT_EQ(viewer->layer_counts().size(), 1U);
  // Turning the slice off empties the counts at once, before the worker answers.
  choose(0);
  EXPECT_EQ(sent().last<worker::job::Slice>()->axis, no_axis);
  EXPECT_TRUE(viewer->layer_counts().empty());
  sent().last<worker::job::Slice>()->reply.send(std::vector<BlockCount>{});
  deliver();
  EXPECT_TRUE(viewer->layer_counts().empty());
  EXPECT_EQ(controls->axis_select()->currentIndex(), 0);
}

TEST_F(Slicing, OfTwoQuickStepsOnlyTheLastLayersCountsRemain) {
  loaded();
  choose(2);
  focus_box();
  QTest::keyClick(controls->layer_input(), Qt::Key_Down);
  QTest::keyClick(controls->layer_input(), Qt::Key_Down);
  auto asked = sent().all<worker::job::Slice>();
  // The choice asked for layer 12 and the two steps for 11 and 10.
  ASSERT_EQ(asked.size(), 3U);
  EXPECT_EQ(asked[2]->layer, 10);
  asked[2]->reply.send(std::vector<BlockCount>{{"minecraft:dirt", 3}});
  // The newer question took over the slot, so this answer is dropped even though it arrives last.
  asked[1]->reply.send(std::vector<BlockCount>{{"minecraft:stone", 9}});  // late, for layer 11
  deliver();
  EXPECT_EQ(viewer->layer_counts(), (std::vector<BlockCount>{{"minecraft:dirt", 3}}));
  EXPECT_EQ(box(), "10");
}

TEST_F(Slicing, ALanguageSwitchRewritesTheChoicesAndKeepsTheRow) {
  loaded();
  choose(2);
  const auto before = i18n::locale();
  const auto other =
      before == i18n::Locale::En ? i18n::Language::SimplifiedChinese : i18n::Language::English;
  i18n::apply_language(other, {});
  controls->sync();
  // Read while the other language is in force. The first language is set again before the checks,
  // so a failed ASSERT cannot leave it switched for later tests.
  const auto wanted = slice::slice_choices();
  const auto restore = before == i18n::Locale::En ? i18n::Language::English : i18n::Language::SimplifiedChinese;
  i18n::apply_language(restore, {});
  ASSERT_EQ(controls->axis_select()->count(), 4);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(controls->axis_select()->itemText(row).toStdString(), wanted[static_cast<std::size_t>(row)]);
  }
  EXPECT_EQ(controls->axis_select()->currentIndex(), 2);
  EXPECT_EQ(viewer->slice_axis(), 1);
}

TEST_F(Slicing, AChoiceBeforeLoadingIsSetBackToTheSliceInForce) {
  viewer->start();
  make_controls();
  // Without bounds choose_slice() returns at once, and the sync() that ends chosen() sets the
  // select back to row 0.
  choose(2);
  EXPECT_EQ(viewer->slice_axis(), no_axis);
  EXPECT_EQ(controls->axis_select()->currentIndex(), 0);
}

TEST_F(Slicing, ReversedBoundsLeaveTheSliceAsItIs) {
  loaded({{0, 12, 0}, {4, -3, 4}});
  // The y axis runs from 12 down to -3, so there is no layer to choose and the slice stays off.
  choose(2);
  EXPECT_EQ(viewer->slice_axis(), no_axis);
  choose(1);  // x spans 0..4: fine
  EXPECT_EQ(viewer->slice_layer(), 4);

  // A reload whose z bounds are reversed, with a slice along z already in force.
  choose(3);
  ASSERT_EQ(viewer->slice_layer(), 4);
  viewer->retry();
  viewer->assets(preview_with_pack());
  // The z span is now 9 to 2. The slice itself survives the retry, still at layer 4.
  sent().send(worker::Event{worker::event::Loaded{{}, {}, {{0, 0, 9}, {4, 4, 2}}, {1, 2, 3}}});
  deliver();
  // Counted after the reload, since assets() sends the slice in force to the new worker.
  const auto asked = slices();
  viewer->step_layer(-1);
  viewer->go_to_layer(3);
  choose(3);
  EXPECT_EQ(viewer->slice_axis(), 2);
  EXPECT_EQ(viewer->slice_layer(), 4);
  // The step, the typed layer and the repeated choice all stop at the reversed bounds and queue
  // nothing.
  EXPECT_EQ(slices(), asked);
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::model_view::testing
