// The 3D preview a plug-in page offers for a schematic: one key, "Open 3D preview", that opens a
// modal dialog over the window with a fresh viewer (and so a fresh preview thread) in it. The
// page asks for the model when the viewer asks its source, and hands the answer back tagged with
// the viewer's id; an answer for a viewer that is no longer open is dropped.
//
//   modal::ModelView model({.source = [&](std::uint64_t viewer) { page.request_model(name, viewer); }});
//   row->addWidget(model.draw());
//   ...
//   model.answer(viewer_id, std::move(preview));   // applied only to the viewer that asked
//
// The dialog holds the viewer; closing it ends the viewer and its thread. Confirming never
// closes it (Enter belongs to the viewer, which captures the mouse with it in explore mode), and
// the first cancel while the mouse is captured only frees the mouse. UI thread only.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tervane_ui/model_view/viewer.hpp"

class QLabel;

namespace tervane_ui::model_view {
class ViewerDisplay;
}

namespace tervane_ui::model_view::modal {

using PreviewResult = std::expected<viewer::ModelPreview, std::string>;

// The dialog's width over a window `window_width` px wide: 48 px less, within 280..1120.
int dialog_width(int window_width);

class ModelDialog final : public QDialog {
  Q_OBJECT

 public:
  // Shown over `over`'s window, which also gives its size.
  ModelDialog(std::unique_ptr<viewer::Viewer> viewer, QWidget* over);
  ~ModelDialog() override;
  ModelDialog(const ModelDialog&) = delete;
  ModelDialog& operator=(const ModelDialog&) = delete;

  viewer::Viewer& viewer() const { return *viewer_; }
  ViewerDisplay* display() const { return display_; }

  // Confirming never closes the dialog.
  void accept() override;
  // Frees a captured mouse and stays; otherwise closes.
  void reject() override;
  // Closes whatever holds the mouse.
  void close_now();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit();

  std::unique_ptr<viewer::Viewer> viewer_;
  QPointer<QWidget> over_;
  QLabel* title_ = nullptr;
  ViewerDisplay* display_ = nullptr;
};

class ModelView final : public QObject {
  Q_OBJECT

 public:
  struct Options {
    // Asks the page for the model, tagged with the asking viewer's id; the page answers through
    // `answer`.
    std::function<void(std::uint64_t viewer)> source;
    viewer::StartWorker start_worker = viewer::thread_worker();
    runtime::Timers* timers = nullptr;  // none: Qt's
  };

  explicit ModelView(Options options, QObject* parent = nullptr);
  // An open dialog closes with it.
  ~ModelView() override;
  ModelView(const ModelView&) = delete;
  ModelView& operator=(const ModelView&) = delete;

  std::uint64_t id() const { return id_; }
  // The open key, a new widget for each drawing of the page.
  QWidget* draw(QWidget* parent = nullptr);
  // Opens the dialog over `window`; nothing while its dialog is open.
  void open(QWidget* window);
  // The model for the open viewer; dropped when none is open.
  void assets(PreviewResult result);
  // The same, only when `viewer` is the open viewer's id; true when applied.
  bool answer(std::uint64_t viewer, PreviewResult result);

  // The open viewer's id, while it is alive.
  std::optional<std::uint64_t> viewer_id() const;
  viewer::Viewer* viewer() const { return viewer_.data(); }
  ModelDialog* dialog() const { return dialog_.data(); }

 signals:
  void changed();

 private:
  void closed();

  std::uint64_t id_;
  Options options_;
  QPointer<viewer::Viewer> viewer_;
  QPointer<ModelDialog> dialog_;
};

}  // namespace tervane_ui::model_view::modal
