/*
 * Draws the header, the tab strip and the chosen tab as one new widget tree and swaps it for the
 * old one, both when the controller reports a change and when another tab is chosen. Rows are not
 * updated in place, so what must survive a redraw lives outside the tree or is read from it
 * beforehand.
 */
#include "tervane_ui/features/settings/view.hpp"

#include <QApplication>
#include <QVBoxLayout>
#include <utility>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::features::settings {
namespace {

// A new tab needs a case here and in tab_label_id and a higher settings_tab_count. Without a case
// here it would show the About rows.
QWidget* tab_body(SettingsTab tab, const TabContext& context) {
  switch (tab) {
    case SettingsTab::General: return general_tab(context);
    case SettingsTab::Appearance: return appearance_tab(context);
    case SettingsTab::GameDefaults: return game_defaults_tab(context);
    case SettingsTab::Java: return java_tab(context);
    case SettingsTab::Downloads: return downloads_tab(context);
    case SettingsTab::Storage: return storage_tab(context);
    case SettingsTab::Plugins: return plugins_tab(context);
    case SettingsTab::About: break;
  }
  return about_tab(context);
}

}  // namespace

SettingsPage::SettingsPage(Settings& settings, Send send, QWidget* parent)
    : QWidget(parent), settings_(&settings), send_(std::move(send)) {
  setObjectName(QStringLiteral("settings-page"));
  slot_ = new QVBoxLayout(this);
  slot_->setContentsMargins(0, 0, 0, 0);
  // Passing this as the context object makes Qt drop the connection when the page is destroyed, so
  // the lambda cannot run on a dead page.
  connect(&settings, &Settings::changed, this, [this] { refresh(); });
  refresh();
}

void SettingsPage::choose_tab(SettingsTab tab) {
  if (tab == tab_) return;
  // Must be set before refresh, which reads tab_ to choose the rows and mark the segment.
  tab_ = tab;
  refresh();
}

void SettingsPage::refresh() {
  // If the controller is gone, the rows drawn last stay and the count does not move.
  if (!settings_) return;
  ++draws_;
  // The focused control is found again by its name in the new rows.
  QString focused;
  // Only focus inside the old rows is noted, so a redraw does not pull focus away from a control
  // elsewhere, such as in another window.
  if (QWidget* now = QApplication::focusWidget(); now != nullptr && shown_ != nullptr && shown_->isAncestorOf(now)) {
    focused = now->objectName();
  }
  const kit::Body colors = kit::body();
  const auto& themes = settings_->themes();
  const TabContext context{.settings = *settings_,
                           .send = send_,
                           .page = this,
                           .light_themes = themes.of_tone(theme::look::Tone::Light),
                           .dark_themes = themes.of_tone(theme::look::Tone::Dark)};

  std::vector<std::string> labels;
  // The index is cast to the enum here and again in the click handler, so the order of SettingsTab
  // is the order of the strip.
  for (std::size_t i = 0; i < settings_tab_count; ++i) {
    labels.emplace_back(i18n::text(tab_label_id(static_cast<SettingsTab>(i))));
  }
  QPointer<SettingsPage> self(this);
  auto* tabs = new controls::PortTabs(controls::SegmentsSpec{
      .id = "settings-tabs",
      .labels = std::move(labels),
      .selected = static_cast<std::size_t>(tab_),
      .handler =
          [self](std::size_t index) {
            if (self) self->choose_tab(static_cast<SettingsTab>(index));
          },
      .wrap = true,
  });
  auto* header = new QWidget;
  auto* header_layout = new QVBoxLayout(header);
  header_layout->setContentsMargins(0, 0, 0, 0);
  header_layout->setSpacing(static_cast<int>(kit::rem(1.0f)));
  header_layout->addWidget(kit::header(i18n::text("route-settings"), i18n::text("settings-subtitle"), nullptr, colors));
  header_layout->addWidget(tabs);

  // Each tab keeps its own offset: the scroll frame remembers it under its id.
  const std::string tab_id(tab_label_id(tab_));
  QWidget* page = kit::fixed_page("live-settings", header, kit::scroll_body(tab_id + "-body", tab_body(tab_, context)));
  if (shown_ != nullptr) {
    // A click inside the old rows may have asked for this redraw: they go after that event.
    slot_->removeWidget(shown_);
    shown_->hide();
    // Detached at once because deletion waits for the event loop: old and new rows share object
    // names, and a lookup from the page must not find the old ones.
    shown_->setParent(nullptr);
    shown_->deleteLater();
  }
  shown_ = page;
  slot_->addWidget(page);
  if (!focused.isEmpty()) {
    // Runs after the new tree is in the layout. If the control no longer exists, focus is left
    // alone.
    if (auto* again = page->findChild<QWidget*>(focused)) again->setFocus();
  }
}

}  // namespace tervane_ui::features::settings
