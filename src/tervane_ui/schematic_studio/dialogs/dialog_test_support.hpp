// For the form dialogs' tests: a studio view over the scripted back end (ops_test_support.hpp)
// with a window whose overlay root shows the dialogs, and the studio's submit bound to the file
// a dialog was opened on, as the studio's launchers bind it.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/dialogs/form.hpp"
#include "tervane_ui/schematic_studio/ops_test_support.hpp"

namespace tervane_ui::schematic_studio::dialog_testing {

class StudioDialogFixture : public ops_testing::StudioOpsFixture {
 protected:
  void SetUp() override {
    StudioOpsFixture::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1000, 800);
    root = new kit::OverlayRoot(window.get());
  }
  void TearDown() override {
    window.reset();
    StudioOpsFixture::TearDown();
  }

  SubmitFn submit_on(Opened opened) {
    return [this, opened = std::move(opened)](std::shared_ptr<Submission> submission,
                                              std::optional<std::string> save_as, EditStep edit,
                                              DescribeStep describe) {
      view->submit_to(std::move(submission), opened, std::move(save_as), std::move(edit), std::move(describe));
    };
  }

  dialogs::form::FormFrame* frame() const { return dynamic_cast<dialogs::form::FormFrame*>(root->dialog()); }

  // What the studio view does at its next paint after a successful write.
  void paint_studio() {
    view->prepare(nullptr);
    if (view->take_close_dialog() && frame() != nullptr) frame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The edit step ran and the write went out, or the submission failed.
  void until_written_or_failed(const Submission& submission) {
    ASSERT_TRUE(testing::pump_until([&] {
      backend->pump();
      return held<command::Write>() != nullptr || !submission.working;
    }));
  }

  std::unique_ptr<QWidget> window;
  kit::OverlayRoot* root = nullptr;
};

}  // namespace tervane_ui::schematic_studio::dialog_testing
