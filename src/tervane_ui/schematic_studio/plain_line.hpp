// One line of plain text (file names, metadata, failure details: never read as markup), cut with
// an ellipsis when its room is short, the whole text in its tooltip then.
//
//   auto* line = new PlainLine(this);
//   line->set(name, kit::ui_font(kit::rem(0.875f)), body.ink);
#pragma once

#include <QFont>
#include <QWidget>
#include <string>
#include <string_view>

#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::schematic_studio {

class PlainLine final : public QWidget {
 public:
  explicit PlainLine(QWidget* parent = nullptr);
  void set(std::string_view text, const QFont& font, theme::spec::Color color);
  const QString& text() const { return text_; }
  // The text as drawn in the current width.
  QString shown() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update_tip();

  QString text_;
  theme::spec::Color color_{};
};

// Tooltips are read as rich text when they look like it; escaped inside a tag they show as typed.
QString escaped_tip(const QString& text);

}  // namespace tervane_ui::schematic_studio
