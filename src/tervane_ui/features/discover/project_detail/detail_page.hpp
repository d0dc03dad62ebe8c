// An opened project on screen: "Reading…" while it loads, the offline state with technical
// details when it failed, else the header, the tab strip and the About, Versions or Gallery
// body; and the full-window picture viewer on the window's overlay root, above the navigation
// bar. Drawn again from the view once per turn of the event loop after it changed.
//
//   auto* page = new DetailPage;
//   page->show_view(opened.view);   // the shell's current opened project
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "tervane_ui/features/discover/project_detail/project_detail_view.hpp"

namespace tervane_ui::navigation {
class ChoicePopover;
}

namespace tervane_ui::features::discover::project_detail {

// The viewer over the whole window: the picture scaled to fit, its caption, the counter and
// the previous, next, open-in-browser and close keys. A click outside the keys closes it.
class PictureViewer final : public QWidget {
 public:
  PictureViewer(std::weak_ptr<ProjectDetailView> view, QWidget* host);
  void refresh();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::weak_ptr<ProjectDetailView> view_;
  QWidget* content_ = nullptr;
};

class DetailPage final : public QWidget {
 public:
  explicit DetailPage(QWidget* parent = nullptr);
  ~DetailPage() override;

  // Follows this view from now on; the same view again changes nothing.
  void show_view(const std::shared_ptr<ProjectDetailView>& view);
  const ProjectDetailView* view() const { return view_.lock().get(); }
  // Draws everything again now.
  void refresh();
  // The viewer while a picture is open; none otherwise.
  PictureViewer* viewer() const { return viewer_; }
  navigation::ChoicePopover* picker() const { return picker_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void schedule();
  QWidget* build(ProjectDetailView& view);
  QWidget* header(ProjectDetailView& view, const ProjectDetail& detail);
  QWidget* about(const ProjectDetailView& view);
  QWidget* versions(ProjectDetailView& view, const ProjectDetail& detail);
  QWidget* gallery(ProjectDetailView& view, const ProjectDetail& detail);
  void sync_viewer(ProjectDetailView& view);

  std::weak_ptr<ProjectDetailView> view_;
  QMetaObject::Connection follow_;
  QWidget* shown_ = nullptr;
  QPointer<PictureViewer> viewer_;
  navigation::ChoicePopover* picker_ = nullptr;
  bool pending_ = false;
};

}  // namespace tervane_ui::features::discover::project_detail
