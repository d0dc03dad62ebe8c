/*
 * Wraps the kit's labels and keys in Qt layouts and looks message ids up as text. The widgets come
 * back without a parent set here, so the caller has to place them in a layout or own them. The
 * failure block stacks a message and a centred row of keys on a column.
 */
#include "tervane_ui/instance_detail/panels/parts.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <chrono>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::instance_detail::panels::parts {

std::string said(std::string_view id) { return std::string(i18n::text(id)); }

std::uint64_t now_seconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// The layout must stay a QVBoxLayout: add() casts to that type without a check.
QWidget* column(float gap_rem) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(gap_rem)));
  return box;
}

// The stretch at the end holds the keys to the left; a second one in front balances it and centres
// them.
QWidget* key_row(const std::vector<key::KeySpec>& keys, bool centred) {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(0.5f)));
  if (centred) layout->addStretch(1);
  for (const auto& spec : keys) layout->addWidget(new key::KeyButton(spec));
  layout->addStretch(1);
  return line;
}

QWidget* help_line(std::string_view text, const kit::KitColors& colors) {
  auto* label = kit::text_label(text, kit::ui_font(kit::rem(0.75f)), colors.muted);
  label->setWordWrap(true);
  return label;
}

QWidget* failed_block(const Weak& view, Section section, const std::string& error, const Window& window,
                      const kit::KitColors& colors) {
  auto* box = column(0.5f);
  add(box, kit::empty(said("instance-section-read-failed"), said("instance-section-retry-help"), colors));
  add(box, key_row({kit::action("instance-section-retry", said("common-retry"), assets::UiIcon::RefreshCw, false,
                                [view, window, section] {
                                  // The view is held weakly, so a click after the page is gone
                                  // does nothing.
                                  if (view) view->retry(section, window);
                                }),
                    kit::technical("instance-section-technical", error, window)},
                   true));
  return box;
}

}  // namespace tervane_ui::instance_detail::panels::parts
