// A dialog panel that knows how it may be left: a dismissible one closes on Escape, on a click
// on the dimmed backdrop and from its close key; a binding one (a question that must be
// answered) ignores all three and ends only through its own keys. Also the pieces the reading
// dialogs share: Markdown text whose links open through `open_address`, a point with its small
// square marker, and a scroller that grows with its content until the window runs out.
//
//   auto* panel = new ModalPanel("terms-dialog", text("terms-title"), 520, ModalPanel::Leave::OnlyByKeys);
//   panel->column()->addWidget(marked_point(markdown("terms-point-0", point), body()));
//   panel->open_in(window);
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <cstdint>
#include <string_view>

#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/style.hpp"

class QLabel;

namespace tervane_ui::kit {

class OverlayRoot;

class ModalPanel : public DialogPanel {
 public:
  enum class Leave : std::uint8_t { Dismissible, OnlyByKeys };

  ModalPanel(std::string_view id, std::string_view title, int width, Leave leave);

  bool dismissible() const { return leave_ == Leave::Dismissible; }
  // Opens the panel on the window's root, replacing the open dialog; false (and the panel
  // deleted) when the window has no root.
  bool open_in(QWidget* window);
  // Closes the panel wherever it stands.
  void close();
  // Escape, the backdrop or the close key: closes a dismissible panel only.
  virtual void dismiss();

  // The height its wrapped text needs at the panel's width, so nothing is stretched apart.
  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The root the panel is open on; null before `open_in` and after it closed.
  OverlayRoot* root() const;

 private:
  Leave leave_;
  QPointer<OverlayRoot> root_;
};

// Markdown at 0.875 rem in the body's ink: bold, emphasis, inline code and links, which open
// in the browser through `open_address`.
QLabel* markdown(std::string_view id, std::string_view text, const Body& colors);
// Plain text at 0.875 rem in the muted colour.
QLabel* plain_text(std::string_view id, std::string_view text, const Body& colors);
// A row of a 4 by 4 px square marker level with the first line, 0.75 rem before `text`.
QWidget* marked_point(QWidget* text, const Body& colors);

// A borderless vertical scroller whose size hint is its content's, so the overlay sizes the
// dialog to fit and only a window too short for it makes it scroll.
class FittingScroll : public QScrollArea {
 public:
  // `width`: the width the content is laid out at.
  FittingScroll(QWidget* content, int width, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int width_;
};

}  // namespace tervane_ui::kit
