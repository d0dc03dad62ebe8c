/*
 * Drives a viewer against the fixture's fake worker end: a test calls the viewer, reads the jobs
 * and pictures it sent, answers through a reply or the event channel, and calls deliver() so that
 * posted Qt events carry the answer back before the result is checked. Tests that need a loaded
 * model call ready() first. sent() means the newest worker end, so it is valid only once assets()
 * has started one, and it points at a different record after a retry. The plain TESTs check free
 * functions for sizes and labels.
 */
#include "tervane_ui/model_view/viewer.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/model_view/viewer_test_support.hpp"

namespace tervane_ui::model_view::testing {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using Viewing = ViewerFixture;

// The answer names its own cell, so a test can tell which of several answers was applied.
Inspected inspected_at(Cell cell, std::string block = "minecraft:stone") { return {Picked{std::move(block), cell}, {}}; }

TEST(ViewerSizes, PictureSizeKeepsTheAspectAndTheLongerSideWithin4096) {
  struct Case {
    float width, height, scale;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pixels;
  };
  // A side below one pixel or a scale of 0 gives no size. 3000 x 1000 at 2 would be 6000 x 2000;
  // bringing 6000 down to 4096 turns 2000 into 1365.3, kept as 1365.
  const Case cases[] = {
      {0.5f, 100, 1, std::nullopt},
      {100, 0.9f, 1, std::nullopt},
      {100, 100, 0, std::nullopt},
      {3000, 1000, 2, std::pair{4096U, 1365U}},
      {1000, 3000, 2, std::pair{1365U, 4096U}},
      {400, 300, 1.5f, std::pair{600U, 450U}},
      {8000, 1, 1, std::pair{4096U, 1U}},  // never below one pixel
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picture_size(c.width, c.height, c.scale), c.pixels) << c.width << " x " << c.height << " @ " << c.scale;
  }
}

TEST_F(Viewing, RequestsPutOnlyNewViewsAndSizesAndNothingBelowOnePixel) {
  ready();
  // ready() has already put one 400 x 300 picture, so the counts below are relative to this
  // number.
  const auto before = sent().puts.size();
  viewer->request(0.5f, 300, 1);
  EXPECT_EQ(sent().puts.size(), before);
  viewer->request(400, 300, 1);  // as the last one
  EXPECT_EQ(sent().puts.size(), before);
  viewer->request(3000, 1000, 2);
  ASSERT_EQ(sent().puts.size(), before + 1);
  EXPECT_EQ(sent().puts.back().width, 4096U);
  EXPECT_EQ(sent().puts.back().height, 1365U);
  // The size stays the same from here on, so the one further put comes from the changed view; the
  // second of the two equal requests adds nothing.
  viewer->wheel(wheel_of(1, true));
  viewer->request(3000, 1000, 2);
  viewer->request(3000, 1000, 2);
  ASSERT_EQ(sent().puts.size(), before + 2);
  EXPECT_FLOAT_EQ(sent().puts.back().view.zoom, std::exp(0.24f));
}

TEST_F(Viewing, LoadsThroughTheSourceAndShowsEveryWholeFrame) {
  viewer->start();
  viewer->start();
  // The second start() must not ask the source again.
  EXPECT_EQ(sourced, 1);
  EXPECT_EQ(viewer->state().kind, State::Kind::Loading);
  viewer->request(400, 300, 1);  // no worker yet: nothing to put
  viewer->assets(preview_with_pack());
  ASSERT_EQ(workers.size(), 1U);
  // The size asked for before the worker existed is not replayed to it; the widget has to request
  // again.
  EXPECT_TRUE(sent().puts.empty());

  // The mode is chosen before the load ends, and the position in Loaded still becomes the eye.
  viewer->select_mode(Mode::Explore);
  sent().send(worker::Event{worker::event::Loaded{{"minecraft:odd"}, {"minecraft:ghast"}, {{0, 0, 0}, {2, 3, 4}}, {5, 6, 7}}});
  deliver();
  EXPECT_EQ(viewer->cell_bounds(), (CellBounds{{0, 0, 0}, {2, 3, 4}}));
  EXPECT_EQ(viewer->undrawable(), std::vector<std::string>{"minecraft:odd"});
  EXPECT_EQ(viewer->view().eye, (Vec3{5, 6, 7}));

  // A short buffer is dropped.
  sent().send(worker::Event{worker::event::Frame{worker::Frame{std::vector<std::uint8_t>(10), 4, 4}, std::nullopt}});
  deliver();
  // 4 x 4 pixels at four bytes each need 64 bytes, so a buffer of 10 cannot be a picture and must
  // not end the loading state.
  EXPECT_EQ(viewer->state().kind, State::Kind::Loading);
  EXPECT_FALSE(viewer->image());

  // The rectangle travels with its frame, so the mark's place and the picture on screen change
  // together.
  sent().send(worker::Event{worker::event::Frame{frame_of(4, 4), Rect{0.1f, 0.2f, 0.3f, 0.4f}}});
  deliver();
  EXPECT_TRUE(viewer->state().is_ready());
  ASSERT_TRUE(viewer->image());
  EXPECT_EQ(viewer->image()->width, 4U);
  EXPECT_EQ(viewer->mark_rect(), (Rect{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(Viewing, FailuresToLoadSayWhyInTheCataloguesWords) {
  using Unreachable = tervane_core::worlds::schematic_assets::BundleUnreachable;
  viewer->assets(std::unexpected(std::string("disk on fire")));
  EXPECT_EQ(viewer->state(), State::failed("model-read-failed", "disk on fire"));
  EXPECT_NE(viewer->state().text().find("disk on fire"), std::string::npos);

  // std::monostate stands for a plan with no recorded problem; the preview still carries no pack,
  // so loading fails all the same.
  const std::pair<tervane_core::worlds::schematic_assets::PlanProblem, std::string> reasons[] = {
      {std::monostate{}, "model-assets-missing"},
      {Unreachable::IndexUnreachable, "model-assets-offline"},
      {Unreachable::IndexNotOnServer, "model-assets-unavailable"},
      {Unreachable::DownloadOff, "model-assets-download-off"},
  };
  for (const auto& [problem, id] : reasons) {
    ModelPreview preview;
    preview.plan.problem = problem;
    viewer->assets(std::move(preview));
    EXPECT_EQ(viewer->state(), State::failed(id));
    // An id that the catalogue lacks would pass the state check above but leave the person without
    // a sentence.
    EXPECT_TRUE(i18n::current_loader().has(id)) << id;
  }
  EXPECT_TRUE(workers.empty());

  make(true);
  Viewer::Options options;
  // Takes whatever arguments it is given and always fails, so the error text has to reach the
  // state and no worker may be kept.
  options.start_worker = [](auto&&...) -> std::expected<std::unique_ptr<WorkerEnd>, std::string> {
    return std::unexpected(std::string("no threads left"));
  };
  Viewer refused(std::move(options));
  refused.assets(preview_with_pack());
  EXPECT_EQ(refused.state(), State::failed("model-error-render", "no threads left"));
  EXPECT_FALSE(refused.has_worker());
}

TEST_F(Viewing, OfTwoQuickInspectionsOnlyTheSecondApplies) {
  ready();
  viewer->inspect(Cell{1, 1, 1});
  viewer->inspect(Cell{2, 2, 2});
  auto inspections = sent().all<worker::job::Inspect>();
  ASSERT_EQ(inspections.size(), 2U);
  // The answers come back in reverse order. The late one belongs to a question that was already
  // replaced, so it must not overwrite cell 2, 2, 2.
  inspections[1]->reply.send(inspected_at({2, 2, 2}));
  deliver();
  inspections[0]->reply.send(inspected_at({1, 1, 1}));
  deliver();
  ASSERT_TRUE(viewer->inspected());
  EXPECT_EQ(viewer->inspected()->picked.cell, (Cell{2, 2, 2}));
  // The mark followed the applied answer only.
  auto marks = sent().all<worker::job::Mark>();
  ASSERT_EQ(marks.size(), 1U);
  EXPECT_EQ(marks[0]->cell, (Cell{2, 2, 2}));

  // A closed channel applies nothing; the same answer again sends no second mark.
  viewer->inspect(Cell{3, 3, 3});
  { auto dropped = std::move(sent().last<worker::job::Inspect>()->reply); }
  // The reply died at the end of its scope without being answered, which closes the channel; the
  // earlier inspection has to survive that.
  deliver();
  EXPECT_EQ(viewer->inspected()->picked.cell, (Cell{2, 2, 2}));
  viewer->inspect(Cell{2, 2, 2});
  sent().last<worker::job::Inspect>()->reply.send(inspected_at({2, 2, 2}));
  deliver();
  EXPECT_EQ(sent().all<worker::job::Mark>().size(), 1U);

  // Closing the inspection removes the mark, and an answer still on its way stays away.
  viewer->inspect(Cell{4, 4, 4});
  // let_go() must report a change to the owner, so the count is taken just before it.
  const int before = told;
  viewer->let_go();
  EXPECT_GT(told, before);
  sent().last<worker::job::Inspect>()->reply.send(inspected_at({4, 4, 4}));
  deliver();
  EXPECT_FALSE(viewer->inspected());
  // A Mark job without a cell is how the worker is told to remove the mark.
  EXPECT_FALSE(sent().last<worker::job::Mark>()->cell);
}

TEST_F(Viewing, AnInspectionAskedWhileLoadingAppliesAfterTheFirstFrame) {
  // The question is held back until there is a picture: neither starting the worker nor the Loaded
  // event is enough to send it, as the two empty checks below show.
  viewer->show_block(Cell{3, 0, 1});
  viewer->start();
  viewer->assets(preview_with_pack());
  EXPECT_TRUE(sent().all<worker::job::Inspect>().empty());
  sent().send(worker::Event{worker::event::Loaded{{}, {}, {{0, 0, 0}, {4, 4, 4}}, {}}});
  deliver();
  EXPECT_TRUE(sent().all<worker::job::Inspect>().empty());
  sent().send(worker::Event{worker::event::Frame{frame_of(2, 2), std::nullopt}});
  deliver();
  auto* asked = sent().last<worker::job::Inspect>();
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(std::get<Cell>(asked->at), (Cell{3, 0, 1}));
  asked->reply.send(inspected_at({3, 0, 1}, "minecraft:chest"));
  deliver();
  ASSERT_TRUE(viewer->inspected());
  EXPECT_EQ(viewer->inspected()->picked.block, "minecraft:chest");
  // Taken once: a later frame asks nothing more.
  sent().send(worker::Event{worker::event::Frame{frame_of(2, 2), std::nullopt}});
  deliver();
  EXPECT_EQ(sent().all<worker::job::Inspect>().size(), 1U);
}

TEST_F(Viewing, CountsOfAReplacedSelectionAreDropped) {
  ready();
  // The corners come in mixed order and are sorted on each axis, giving 0, 0, 0 to 2, 1, 2.
  viewer->set_selection(Box{{2, 0, 2}, {0, 1, 0}});
  EXPECT_EQ(viewer->selection(), (Box{{0, 0, 0}, {2, 1, 2}}));
  viewer->set_selection(Box{{0, 0, 0}, {4, 4, 4}});
  auto counts = sent().all<worker::job::BlocksIn>();
  ASSERT_EQ(counts.size(), 2U);
  EXPECT_EQ(counts[0]->last, (Cell{2, 1, 2}));
  // Both corners belong to the box, so it holds 3 x 2 x 3 = 18 blocks; the later one holds 5 x 5 x
  // 5 = 125. The 18 must not show, because its box has been replaced.
  counts[0]->reply.send({{"minecraft:stone", 18}});
  deliver();
  EXPECT_TRUE(viewer->selection_counts().empty());
  counts[1]->reply.send({{"minecraft:stone", 125}});
  deliver();
  EXPECT_EQ(viewer->selection_counts(), (std::vector<BlockCount>{{"minecraft:stone", 125}}));

  // The same box again changes nothing; clearing sends an empty selection and asks no counts.
  viewer->set_selection(Box{{4, 4, 4}, {0, 0, 0}});
  // These are the corners of the current box swapped; once sorted they equal it, so the count
  // stays at two.
  EXPECT_EQ(sent().all<worker::job::Selection>().size(), 2U);
  viewer->set_selection(std::nullopt);
  EXPECT_FALSE(sent().last<worker::job::Selection>()->cells);
  EXPECT_EQ(sent().all<worker::job::BlocksIn>().size(), 2U);
  EXPECT_TRUE(viewer->selection_counts().empty());
}

TEST_F(Viewing, FocusIsSentOnlyWhenItChanges) {
  ready();
  viewer->set_focus(Focus{tervane_schematic_render::scene::FocusMode::Hide, "minecraft:gold_block"});
  viewer->set_focus(Focus{tervane_schematic_render::scene::FocusMode::Hide, "minecraft:gold_block"});
  viewer->set_focus(std::nullopt);
  viewer->set_focus(std::nullopt);
  auto focuses = sent().all<worker::job::SetFocus>();
  // Four calls leave two jobs, one that sets the focus and one that clears it; each repeat is
  // swallowed.
  ASSERT_EQ(focuses.size(), 2U);
  EXPECT_EQ(focuses[0]->focus->name, "minecraft:gold_block");
  EXPECT_FALSE(focuses[1]->focus);
}

TEST_F(Viewing, SlicesMoveWithinTheBoundsAndDropAnswersForAnotherLayer) {
  ready();
  viewer->step_layer(1);  // no axis yet
  EXPECT_TRUE(sent().all<worker::job::Slice>().empty());
  viewer->choose_slice(1);
  // A newly chosen axis starts at its top layer, which is 4 for cells 0..4.
  EXPECT_EQ(viewer->slice_layer(), 4);
  viewer->set_focused(true);
  EXPECT_TRUE(viewer->key_down(key("]")));  // already the top
  // The key counts as handled at the top although the layer cannot move, and no second job is sent
  // for the same layer.
  EXPECT_EQ(sent().all<worker::job::Slice>().size(), 1U);
  EXPECT_TRUE(viewer->key_down(key("[")));
  EXPECT_EQ(viewer->slice_layer(), 3);
  auto slices = sent().all<worker::job::Slice>();
  ASSERT_EQ(slices.size(), 2U);
  // Both answers are waiting before the single deliver(). The first is for layer 4, which is no
  // longer shown, so only the one for layer 3 may be applied.
  slices[0]->reply.send(std::vector<BlockCount>{{"minecraft:stone", 25}});
  slices[1]->reply.send(std::vector<BlockCount>{{"minecraft:dirt", 24}});
  deliver();
  EXPECT_EQ(viewer->layer_counts(), (std::vector<BlockCount>{{"minecraft:dirt", 24}}));
  // A layer below the bounds is held at the lowest one instead of being refused.
  viewer->go_to_layer(-50);
  EXPECT_EQ(viewer->slice_layer(), 0);
  viewer->choose_slice(no_axis);
  // Leaving the slice is also a job, so the worker learns of it, and the old counts go at once
  // without waiting for an answer.
  EXPECT_EQ(sent().last<worker::job::Slice>()->axis, no_axis);
  EXPECT_TRUE(viewer->layer_counts().empty());
}

TEST_F(Viewing, RetryKeepsTheCameraSelectionFocusAndSliceForTheNewWorker) {
  ready();
  // Moves the camera off its starting place; otherwise the comparison at the end would also pass
  // for a camera that had been reset.
  viewer->wheel(wheel_of(100, false));
  viewer->set_selection(Box{{0, 0, 0}, {1, 1, 1}});
  viewer->set_focus(Focus{tervane_schematic_render::scene::FocusMode::Fade, "minecraft:stone"});
  viewer->choose_slice(0);
  viewer->go_to_layer(2);
  viewer->inspect(Cell{1, 1, 1});
  sent().last<worker::job::Inspect>()->reply.send(inspected_at({1, 1, 1}));
  deliver();
  // An error on the event channel, unlike a failed answer to one question, ends the worker.
  sent().send(std::unexpected(SceneError::render("device lost")));
  deliver();
  EXPECT_EQ(viewer->state(), State::failed("model-error-render", "device lost"));
  EXPECT_FALSE(viewer->has_worker());
  const View camera = viewer->view();

  viewer->retry();
  EXPECT_EQ(sourced, 2);
  EXPECT_EQ(viewer->state().kind, State::Kind::Loading);
  EXPECT_FALSE(viewer->inspected());
  EXPECT_TRUE(viewer->image());  // until a new frame replaces it
  viewer->assets(preview_with_pack());
  ASSERT_EQ(workers.size(), 2U);
  // The whole list is compared, so the order counts and nothing else may be sent: no mark, since
  // the inspection was dropped by the retry.
  EXPECT_EQ(sent().kinds(), (std::vector<std::string>{"focus", "selection", "slice"}));
  EXPECT_EQ(sent().last<worker::job::SetFocus>()->focus->name, "minecraft:stone");
  EXPECT_EQ(sent().last<worker::job::Selection>()->cells, (Box{{0, 0, 0}, {1, 1, 1}}));
  EXPECT_EQ(sent().last<worker::job::Slice>()->axis, 0);
  EXPECT_EQ(sent().last<worker::job::Slice>()->layer, 2);
  viewer->request(400, 300, 1);
  // This size and view equal the last request to the old worker. Had the viewer remembered it, the
  // new worker would never be asked for a picture.
  ASSERT_EQ(sent().puts.size(), 1U);  // the last request was forgotten
  EXPECT_TRUE(same_view(sent().puts[0].view, camera));
}

TEST_F(Viewing, IconsNeedAWorker) {
  // Without a worker there is no channel to wait on, so the caller gets an empty result rather
  // than a reply that never comes.
  EXPECT_FALSE(viewer->icons({"minecraft:stone"}, 96));
  EXPECT_FALSE(viewer->item_icons({"minecraft:apple"}, 32));
  ready();
  auto answer = viewer->icons({"minecraft:stone"}, 96);
  ASSERT_TRUE(answer);
  auto* asked = sent().last<worker::job::Icons>();
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->size, 96U);
  asked->reply.send(worker::Icons(1));
  // The caller holds the receiving end itself, so the answer is read without deliver().
  EXPECT_EQ(answer->try_recv()->value().size(), 1U);
}

TEST_F(Viewing, AnswersForAViewerThatIsGoneAreDropped) {
  ready();
  viewer->inspect(Cell{1, 1, 1});
  // The reply is moved out so that it can be answered after the viewer has been destroyed.
  auto reply = std::move(sent().last<worker::job::Inspect>()->reply);
  viewer.reset();
  reply.send(inspected_at({1, 1, 1}));
  deliver();  // nothing to apply it to, and nothing breaks
  SUCCEED();
}

TEST(ViewerLabels, BundleAndFileLabels) {
  (void)tervane_ui::testing::test_app();
  EXPECT_NE(base_label("1.21.4").find("1.21.4"), std::string::npos);
  EXPECT_EQ(file_label("schematics/house.litematic"), "house.litematic");
  // The byte FF cannot occur in UTF-8, so the label shows the replacement character U+FFFD, whose
  // UTF-8 form is EF BF BD.
  EXPECT_EQ(file_label(std::filesystem::path("a") / std::string("b\xFF.litematic")), "b\xEF\xBF\xBD.litematic");
  // A bare root has no file name, so the label falls back to the whole path.
  EXPECT_EQ(file_label("/"), "/");
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::model_view::testing
