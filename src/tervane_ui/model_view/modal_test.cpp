#include "tervane_ui/model_view/modal.hpp"

#include <gtest/gtest.h>

#include <QTest>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/model_view/render.hpp"
#include "tervane_ui/model_view/viewer_test_support.hpp"
#include "tervane_ui/model_view/viewport.hpp"

namespace tervane_ui::model_view::testing {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

// The page side of a plug-in's model element: it remembers who asked and hands each answer to
// the element whose open viewer has that id, as the instance page does.
struct ModelPage {
  std::vector<std::uint64_t> asked;
  std::vector<modal::ModelView*> elements;

  // An empty viewer_id() never equals a number, so an element without an open viewer is passed
  // over. An id that matches none drops the result.
  void deliver_to(std::uint64_t viewer, modal::PreviewResult result) {
    for (auto* element : elements) {
      if (element->viewer_id() == viewer) {
        element->assets(std::move(result));
        return;
      }
    }
  }
};

class ModelDialogs : public ::testing::Test {
 protected:
  // The comma runs test_app() while this member is initialised. It must stay above `window`, since
  // a QWidget needs the application to exist first.
  bool app_ = (tervane_ui::testing::test_app(), true);
  runtime::ManualTimers timers;
  FakeWindow pointer_window;
  QWidget window;
  ModelPage page;
  // One record per started worker. The test shares ownership, so a record stays readable after its
  // worker is gone.
  std::vector<std::shared_ptr<Sent>> workers;
  std::unique_ptr<modal::ModelView> model;
  key::KeyButton* open_key = nullptr;

  void SetUp() override {
    modal::ModelView::Options options;
    options.source = [this](std::uint64_t viewer) { page.asked.push_back(viewer); };
    options.start_worker = [this](auto&&...) -> std::expected<std::unique_ptr<WorkerEnd>, std::string> {
      workers.push_back(std::make_shared<Sent>());
      return std::make_unique<FakeWorker>(workers.back());
    };
    options.timers = &timers;
    model = std::make_unique<modal::ModelView>(std::move(options));
    page.elements.push_back(model.get());
    window.resize(1000, 700);
    open_key = dynamic_cast<key::KeyButton*>(model->draw(&window));
    ASSERT_NE(open_key, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Ends the element, and a dialog still open with it, while the window, timers and page are all
  // alive.
  void TearDown() override { model.reset(); }

  int open_dialogs() const {
    int count = 0;
    for (auto* widget : QApplication::topLevelWidgets()) {
      // A closed dialog can remain a top-level widget until its deferred delete runs, so only
      // visible ones count.
      if (qobject_cast<modal::ModelDialog*>(widget) != nullptr && widget->isVisible()) ++count;
    }
    return count;
  }
  // The dialog drawn once, so its viewer has asked for the model.
  void shown() {
    ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return model->viewer() && model->viewer()->started(); }));
  }
};

TEST_F(ModelDialogs, TwoClicksOpenOneDialogAndTheNextOpenMakesANewViewer) {
  QTest::mouseClick(open_key, Qt::LeftButton);
  QTest::mouseClick(open_key, Qt::LeftButton);
  EXPECT_EQ(open_dialogs(), 1);
  shown();
  const auto first = model->viewer_id().value();
  EXPECT_EQ(page.asked, std::vector<std::uint64_t>{first});

  QPointer<viewer::Viewer> gone(model->viewer());
  model->dialog()->reject();  // nothing captured: the dialog closes
  EXPECT_FALSE(model->viewer_id());
  // Deferred deletes normally wait for the event loop; this runs them now, so the check below sees
  // the viewer destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());  // and its worker with it

  open_key->spec().click();
  shown();
  const auto second = model->viewer_id().value();
  // A new id for each opening keeps a late answer to the first viewer away from the second.
  EXPECT_NE(second, first);
  EXPECT_EQ(page.asked, (std::vector<std::uint64_t>{first, second}));
  EXPECT_EQ(model->viewer()->state().kind, viewer::State::Kind::Loading);
  EXPECT_EQ(open_dialogs(), 1);
}

// Tries a foreign id by both routes, the page's lookup and `answer` itself, before the right id is
// let through.
TEST_F(ModelDialogs, AnAnswerForAnotherViewerIsNotApplied) {
  open_key->spec().click();
  shown();
  const auto id = model->viewer_id().value();
  page.deliver_to(id + 1000, preview_with_pack());
  EXPECT_FALSE(model->answer(id + 1000, preview_with_pack()));
  // The worker starts only when a model is applied, so an empty list shows that neither stray
  // answer got in.
  EXPECT_TRUE(workers.empty());
  EXPECT_EQ(model->viewer()->state().kind, viewer::State::Kind::Loading);
  page.deliver_to(id, preview_with_pack());
  EXPECT_EQ(workers.size(), 1U);
}

TEST_F(ModelDialogs, CancelWhileCapturedFreesTheMouseFirstAndConfirmingNeverCloses) {
  open_key->spec().click();
  shown();
  ASSERT_TRUE(model->answer(model->viewer_id().value(), preview_with_pack()));
  workers.back()->send(worker::Event{worker::event::Loaded{{}, {}, {{0, 0, 0}, {4, 4, 4}}, {1, 2, 3}}});
  workers.back()->send(worker::Event{worker::event::Frame{frame_of(400, 300), std::nullopt}});
  deliver();
  auto& shown_viewer = *model->viewer();
  ASSERT_TRUE(shown_viewer.state().is_ready());
  // The fake window takes the place of the real one, so the test can read whether the cursor is
  // shown.
  shown_viewer.set_window(&pointer_window);
  shown_viewer.set_focused(true);
  shown_viewer.select_mode(viewer::Mode::Explore);
  shown_viewer.capture(10, 10);
  // Without a real capture the first reject below would close the dialog at once.
  ASSERT_TRUE(shown_viewer.captured());

  auto* dialog = model->dialog();
  dialog->accept();
  QTest::keyClick(dialog, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  dialog->reject();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(shown_viewer.captured());
  EXPECT_TRUE(pointer_window.backend->shown);  // the cursor is back
  dialog->reject();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(model->viewer_id());
}

TEST_F(ModelDialogs, TheDialogAndItsPictureFollowTheWindowsSize) {
  struct Case {
    QSize window;
    int width;
    int viewport;
  };
  // Width is the window's less 48 and height less 240, then clamped: 300 gives 252, raised to 280,
  // and 60, raised to 160; 1400 by 1000 gives 1352 and 760, cut to 1120 and 640.
  const Case cases[] = {{{300, 300}, 280, 160}, {{1000, 700}, 952, 460}, {{1400, 1000}, 1120, 640}};
  open_key->spec().click();
  auto* dialog = model->dialog();
  for (const auto& c : cases) {
    // The dialog is opened once, so each new size must come from the window's resize.
    window.resize(c.window);
    EXPECT_EQ(modal::dialog_width(c.window.width()), c.width);
    EXPECT_EQ(dialog->width(), c.width) << c.window.width();
    EXPECT_EQ(dialog->display()->viewport()->height(), c.viewport) << c.window.height();
  }
}

TEST_F(ModelDialogs, ReleasingTheElementClosesItsDialog) {
  open_key->spec().click();
  QPointer<modal::ModelDialog> dialog(model->dialog());
  model.reset();
  // Null with no deferred deletes run by the test: the dialog is destroyed together with the
  // element.
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(open_dialogs(), 0);
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::model_view::testing
