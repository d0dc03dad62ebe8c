// The schematic studio in its own window: a title bar over the full studio of one game, the
// header row (switcher, caption, notes, actions), the 3D viewport with its read-out bar and the
// inspector column beside it. The window owns its `StudioView` and connects it at once; closing
// the window releases the view, which closes its channel, so the back end ends what it runs and
// no late answer is applied.
//
//   auto* window = new StudioWindow(worker, game, folder, file, hooks, std::move(connection));
//   window->show();
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "tervane_ui/runtime/worker.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/header.hpp"
#include "tervane_ui/schematic_studio/inspector.hpp"
#include "tervane_ui/schematic_studio/messages.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

class QLabel;

namespace tervane_ui::schematic_studio {

class ReadOutBar;
class InspectCard;

// The viewport column: the viewer's widget (or the empty panel's line) with the read-out bar
// placed over it on every resize and every change of the viewer.
class StudioViewport : public QWidget {
  Q_OBJECT

 public:
  explicit StudioViewport(StudioView& view, QWidget* parent = nullptr);
  void refresh();
  ReadOutBar& read_out() const { return *bar_; }
  InspectCard& card() const { return *card_; }
  QWidget* shown() const { return shown_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  StudioView& view_;
  QWidget* empty_ = nullptr;
  // The viewer's widget or `empty_`. Guarded: a dropped viewer's widget goes with it, and the
  // next viewer's may be made at the same address, which a plain pointer would take as shown.
  QPointer<QWidget> shown_;
  ReadOutBar* bar_ = nullptr;
  InspectCard* card_ = nullptr;
};

// The window's layout of a view: the header over the viewport and the inspector column.
class StudioBody : public QWidget {
  Q_OBJECT

 public:
  StudioBody(StudioView& view, Launchers launchers, InspectorBodies bodies, QWidget* parent = nullptr);
  // Shows the view's state now; changes of the view come here once per turn of the event loop.
  void refresh();
  HeaderBar& header() const { return *header_; }
  StudioViewport& viewport() const { return *viewport_; }
  InspectorColumn& inspector() const { return *inspector_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  StudioView& view_;
  HeaderBar* header_ = nullptr;
  StudioViewport* viewport_ = nullptr;
  InspectorColumn* inspector_ = nullptr;
  bool pending_ = false;
};

struct StudioWindowHooks {
  std::function<void(const std::string& file, std::uint64_t viewer)> on_open;
  std::function<void(const StudioAction&)> on_action;
  ViewerFactory make_viewer;
  Launchers launchers;
  InspectorBodies bodies;
  StudioDialogs dialogs;  // the form dialogs; unset ones open nothing
};

class StudioWindow : public QWidget {
  Q_OBJECT

 public:
  StudioWindow(runtime::Worker worker, std::string game, std::string folder, std::optional<std::string> file,
               StudioWindowHooks hooks, Connection connection, QWidget* parent = nullptr);
  ~StudioWindow() override;
  StudioWindow(const StudioWindow&) = delete;
  StudioWindow& operator=(const StudioWindow&) = delete;

  StudioView& view() const { return *view_; }
  StudioBody& body() const { return *body_; }
  QLabel* title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<StudioView> view_;
  QLabel* title_ = nullptr;
  StudioBody* body_ = nullptr;
};

}  // namespace tervane_ui::schematic_studio
