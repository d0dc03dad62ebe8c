// Captions, sections, lists and rows: the silk label with its two-digit number, sections of a
// page, the ruled list and the panel list, the settings-style rows (label, info key, value at
// the right, trailing keys), the path row with its copy key, the info and technical-details
// keys, and the empty state.
//
//   auto* body = section_at(1, caption, colors,
//                           panel_list({path_row("java-0", "Java 21", {}, java_path, nullptr, colors)}, colors));
//
// UI thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::kit {

// The silk label's number: decimal, at least two digits (7 → "07", 100 → "100").
std::string silk_number(std::uint64_t number);

QWidget* silk_label(std::string_view caption, std::optional<std::uint64_t> number, const KitColors& colors);
QWidget* section(std::string_view caption, const KitColors& colors, QWidget* body);
QWidget* section_at(std::uint64_t number, std::string_view caption, const KitColors& colors, QWidget* body);
// The caption with a drop-down menu key at its right.
QWidget* section_with(std::string_view caption, const KitColors& colors, key::KeySpec menu_key, QWidget* body);

// Rows under a 1 px `ink` rule, each over a `hairline` rule.
QWidget* list(const std::vector<QWidget*>& rows, const KitColors& colors);
// Rows in a rounded `panel` box, `hairline` rules between them (none under the last).
QWidget* panel_list(const std::vector<QWidget*>& rows, const KitColors& colors);
// A rounded `panel` box the caller fills (its layout is a column).
QWidget* surface(const KitColors& colors);

// Title over a detail line, with optional leading and trailing elements.
QWidget* row(std::string_view title, std::string_view detail, QWidget* leading, QWidget* trailing,
             const KitColors& colors);
QWidget* row(std::string_view title, QWidget* detail, QWidget* leading, QWidget* trailing, const KitColors& colors);
// The same with a title element of the caller's (a link, say).
QWidget* row(QWidget* title, QWidget* detail, QWidget* leading, QWidget* trailing);

// The frame of every settings-style row: label and info key, the value pushed to the right,
// the trailing element when given.
QWidget* row_frame(std::string_view id, std::string_view label, std::optional<std::string_view> info, QWidget* value,
                   QWidget* trailing, const KitColors& colors);
QWidget* value_row(std::string_view id, std::string_view label, std::optional<std::string_view> info,
                   std::string_view value, QWidget* trailing, const KitColors& colors);
QWidget* line_row(std::string_view id, std::string_view label, std::optional<std::string_view> info,
                  std::string_view value, QWidget* trailing, const KitColors& colors);
// The path as printed, with a copy key that puts exactly that text on the clipboard and posts
// "common-path-copied".
QWidget* path_row(std::string_view id, std::string_view label, std::optional<std::string_view> info,
                  std::string_view path, QWidget* trailing, const KitColors& colors);

// Monospace 0.75 rem in `muted`.
QLabel* value_text(std::string_view text, const KitColors& colors);

// One line shortened in the middle when it does not fit, the whole text in its tooltip.
class MiddleLine : public QWidget {
 public:
  MiddleLine(std::string_view id, std::string text, const QFont& font, Color color, QWidget* parent = nullptr);
  const std::string& text() const { return text_; }
  // What is drawn in `width` px.
  QString shown(int width) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string text_;
  QFont font_;
  Color color_;
};

MiddleLine* middle_line(std::string_view id, std::string_view text);
MiddleLine* value_line(std::string_view id, std::string_view text, const KitColors& colors);

// The info icon with the text as tooltip; no click.
key::KeySpec info(std::string_view id, std::string_view text);
// "Technical details": opens the technical-details dialog on a copy of the text.
key::KeySpec technical(std::string_view id, std::string_view technical_text, QWidget* window_of);

QWidget* empty(std::string_view title, std::string_view help, const KitColors& colors);

}  // namespace tervane_ui::kit
