/*
 * Supplies the pieces the settings tabs are assembled from: rows with a control, the column that
 * stacks sections, and closures that turn a click into a sent intent. Rows are drawn from values
 * passed in, and their callbacks remember the value they were drawn with, so a changed setting
 * needs a rebuild to show. Closures that pass a window along hold it through a QPointer, because a
 * click or an answer can come after that widget is gone.
 */
#include "tervane_ui/features/settings/tabs.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/rows.hpp"

namespace tervane_ui::features::settings {

// The closure copies the sender and the intent instead of capturing this: the page's refresh makes
// its TabContext as a local, which is gone by the time a key is clicked.
std::function<void()> TabContext::sending(live::LiveIntent intent) const {
  QPointer<QWidget> where(page);
  return [send = send, where, intent = std::move(intent)] {
    // The intent is copied for each call, so the same key can send it again. The window is looked
    // up at click time, and null is sent once the page is destroyed.
    if (send) send(live::LiveIntent(intent), where ? where->window() : nullptr);
  };
}

// The returned views point at string literals and stay valid. The page also uses these ids to name
// each tab's scroll body, so two tabs must not share one.
std::string_view tab_label_id(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::General: return "settings-tab-general";
    case SettingsTab::Appearance: return "settings-tab-appearance";
    case SettingsTab::GameDefaults: return "settings-tab-game";
    case SettingsTab::Java: return "settings-tab-java";
    case SettingsTab::Downloads: return "settings-tab-downloads";
    case SettingsTab::Storage: return "settings-tab-storage";
    case SettingsTab::Plugins: return "settings-tab-plugins";
    case SettingsTab::About: break;
  }
  return "settings-tab-about";
}

QWidget* switch_row(std::string_view id, std::string_view label, std::optional<std::string_view> help, bool on,
                    std::function<void(bool)> toggled, bool disabled) {
  auto* box = new controls::Checkbox(controls::CheckboxSpec(std::string(id) + "-switch")
                                         .checked(on)
                                         .disabled(disabled)
                                         .on_click([on, toggled = std::move(toggled)] {
                                           // The new value is the opposite of the drawn one: a row
                                           // drawn on reports false, and keeps reporting false
                                           // until it is drawn again.
                                           if (toggled) toggled(!on);
                                         }));
  return kit::row_frame(id, label, help, box, nullptr, kit::body());
}

QWidget* choice_row(std::string_view id, std::string_view label, std::optional<std::string_view> help,
                    std::vector<std::string> labels, std::size_t selected, std::function<void(std::size_t)> chosen) {
  auto* segments = new controls::Segments(controls::SegmentsSpec{
      .id = std::string(id) + "-choice",
      .labels = std::move(labels),
      .selected = selected,
      .handler =
          [selected, chosen = std::move(chosen)](std::size_t index) {
            // With selected at 1, a click on segment 1 is dropped and a click on segment 2 calls
            // chosen(2), so choosing the current value saves nothing.
            if (index != selected && chosen) chosen(index);
          },
      .wrap = false,
  });
  return kit::row_frame(id, label, help, segments, nullptr, kit::body());
}

QWidget* edit_row(const TabContext& context, std::string_view id, std::string_view label,
                  std::optional<std::string_view> help, std::string_view value, const std::string& key_id,
                  EditBuilder builder) {
  auto* key = new key::KeyButton(edit_key(key_id, std::move(builder), context.send, context.page));
  return kit::line_row(id, label, help, value, key, kit::body());
}

QWidget* tab_column(std::string_view id, const std::vector<QWidget*>& sections) {
  auto* column = new QWidget;
  column->setObjectName(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, static_cast<int>(kit::rem(1.25f)), 0, 96);
  layout->setSpacing(static_cast<int>(kit::rem(1.75f)));
  for (QWidget* section : sections) {
    // A null entry is skipped, so a tab can pass nullptr for a section it leaves out.
    if (section != nullptr) layout->addWidget(section);
  }
  // The stretch takes the spare height, which keeps the sections of a short tab at the top.
  layout->addStretch(1);
  return column;
}

void confirm_remove(const live::JavaRow& row, const Send& send, QWidget* window) {
  QPointer<QWidget> where(window);
  kit::open_alert(window,
                  kit::AlertSpec{
                      .id = "settings-java-remove-dialog",
                      .title = i18n::current_loader().format("settings-java-remove-title", {{"title", row.title}}),
                      .body = i18n::current_loader().format("settings-java-remove-body", {{"path", row.path.string()}}),
                      .confirm = std::string(i18n::text("common-delete")),
                      .face = key::KeyFace::Danger,
                      .confirmed =
                          [send, where, path = row.path] {
                            if (send) send(live::LiveIntent(live::intent::RemoveJava{.java = path}), where.data());
                          },
                  });
}

}  // namespace tervane_ui::features::settings
