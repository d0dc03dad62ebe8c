// The diagnostics tab of a game's page: the part switch (problems, logs, files) and the chosen
// part. The logs part is the log viewer: the source and level choices, the search, the
// analysis, copy and export keys, the line list and its footer. The files part lists one
// folder of the game at a time. Every key holds a weak handle of the page.
//
//   rows->addWidget(diagnostics::diagnostics_panel(view, window, kit::body()));
//
// UI thread only.
#pragma once

#include <QListView>
#include <functional>
#include <memory>

#include "tervane_ui/instance_detail/diagnostics/logs.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::instance_detail {
class InstanceDetailView;
}

namespace tervane_ui::instance_detail::diagnostics {

QWidget* diagnostics_panel(InstanceDetailView& view, QWidget* window, const kit::KitColors& colors);

// The line list: uniform 20 px rows, only the rows in view are drawn, every row as wide as the
// widest line. A wheel step toward the top calls `scrolled_up`.
class LogList final : public QListView {
 public:
  LogList(std::shared_ptr<const logs::ShownRows> rows, const kit::KitColors& colors, QWidget* parent = nullptr);
  void on_scrolled_up(std::function<void()> handler) { scrolled_up_ = std::move(handler); }
  int content_width() const { return content_width_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::function<void()> scrolled_up_;
  int content_width_ = 0;
};

}  // namespace tervane_ui::instance_detail::diagnostics
