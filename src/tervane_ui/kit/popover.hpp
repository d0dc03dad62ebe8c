// A popover: a floating panel (a `Qt::Popup` frame) that opens below its trigger and closes on a
// click outside it or on Escape. Its content is the caller's; the frame keeps it between opens.
//
//   auto* popover = new kit::Popover("studio-switcher-popover", trigger);
//   popover->set_content(list);
//   popover->open_below(trigger);
#pragma once

#include <QFrame>
#include <string_view>

namespace tervane_ui::kit {

class Popover : public QFrame {
 public:
  explicit Popover(std::string_view id, QWidget* parent = nullptr);
  // Takes the content widget; a former content is deleted.
  void set_content(QWidget* content);
  QWidget* content() const { return content_; }
  // Left edges aligned, 4 px under the trigger; kept on the trigger's screen.
  void open_below(QWidget* trigger);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* content_ = nullptr;
};

}  // namespace tervane_ui::kit
