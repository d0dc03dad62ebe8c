// The stand-by picture of a main-window page the shell has no page for yet: the page's
// landmark icon, its name, a large title and one line of help, left-aligned. The texts are
// looked up on every paint, so a language switch shows on the next frame.
//
//   area->addWidget(placeholders::render(route), 0, Qt::AlignCenter);
#pragma once

#include <QWidget>
#include <string_view>

#include "tervane_ui/route.hpp"

namespace tervane_ui::placeholders {

using route::Route;

// The message ids of the page's name, title and help line; Home has no title or help (empty).
struct PlaceholderIds {
  std::string_view name;
  std::string_view title;
  std::string_view help;
};
PlaceholderIds ids_of(Route route);

class Placeholder : public QWidget {
 public:
  explicit Placeholder(Route route, QWidget* parent = nullptr);
  Route route() const { return route_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Route route_;
};

QWidget* render(Route route);

}  // namespace tervane_ui::placeholders
