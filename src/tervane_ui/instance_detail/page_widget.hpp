// The widgets of a game's page, drawn from its `InstanceDetailView` through `PageModel`: the
// cover behind the header, the title and subtitle, the play or quit key with the page-actions
// menu, the tab strip and the body. Each change of the view redraws once, after the event that
// made it; the body's scroll offset and the strip stay, only what changed is built again.
//
//   auto* widget = new InstanceDetailPage(view);   // shows `view`, which it does not own
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"

class QVBoxLayout;

namespace tervane_ui::runtime {
class Timers;
}
namespace tervane_ui::controls {
class PortTabs;
}
namespace tervane_ui::kit {
class Entrance;
class ScrollFrame;
}

namespace tervane_ui::instance_detail {

namespace content {
class ContentTab;
}

class InstanceDetailPage final : public QWidget {
  Q_OBJECT

 public:
  // `timers` drive the body's entrance (the program's when null).
  explicit InstanceDetailPage(InstanceDetailView& view, runtime::Timers* timers = nullptr, QWidget* parent = nullptr);

  InstanceDetailView* view() const { return view_; }
  // Draws the view's state now.
  void refresh();
  // Drawings so far (tests see that many changes in one event redraw once).
  std::uint64_t drawings() const { return drawings_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh_later();
  void carry_out(InstanceIntent deferred);
  void confirm_delete();

  QPointer<InstanceDetailView> view_;
  runtime::Timers* timers_ = nullptr;
  QVBoxLayout* top_ = nullptr;     // cover band with the header, then the tabs
  QVBoxLayout* column_ = nullptr;  // holds the body's entrance
  QWidget* head_ = nullptr;
  controls::PortTabs* tabs_ = nullptr;
  kit::Entrance* entrance_ = nullptr;
  kit::ScrollFrame* scroll_ = nullptr;  // the body's
  QPointer<content::ContentTab> content_;  // the shown content tab, kept across drawings
  std::uint64_t pane_tops_ = 0;         // the plug-in pane's scroll-to-top requests carried out
  std::string shown_head_;  // what the header was last built from
  std::string shown_body_;
  bool queued_ = false;
  std::uint64_t drawings_ = 0;
};

}  // namespace tervane_ui::instance_detail
