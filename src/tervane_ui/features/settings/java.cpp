// The Java tab: the runtimes found (switch off and on, show, copy the path, delete one the
// launcher downloaded), adding a folder, downloading a runtime, the download source, automatic
// installation and the extra search folders.
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/features/settings/texts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"

namespace tervane_ui::features::settings {
namespace {

using tervane_core::settings::JavaSource;

// One runtime: its switch, title and detail, and its menu.
QWidget* java_row(const TabContext& context, const live::JavaRow& row, std::size_t index) {
  const kit::Body colors = kit::body();
  QPointer<QWidget> page(context.page);
  const Send send = context.send;
  // The box shows the opposite of `disabled`, and the request is fixed when the row is built: a
  // runtime that is on sends `disabled = true`. The row must be built again after the save before
  // a click can send the reverse, which the reload at the end of each save brings about.
  auto* on = new controls::Checkbox(
      controls::CheckboxSpec("settings-java-on-" + std::to_string(index))
          .checked(!row.disabled)
          .on_click(context.sending(
              live::LiveIntent(live::intent::SetJavaDisabled{.java = row.path, .disabled = !row.disabled}))));
  std::vector<kit::MenuEntry> entries{
      kit::MenuEntry(i18n::text(platform::reveal_label_id()),
                     context.sending(live::LiveIntent(live::intent::RevealPath{.path = row.path}))),
      kit::MenuEntry(i18n::text("common-copy-path"),
                     context.sending(live::LiveIntent(live::intent::CopyText{
                         .text = row.path.string(), .toast = t("common-path-copied")}))),
  };
  // Only what the launcher put under its own folder is the launcher's to delete.
  if (row.downloaded) {
    // The row is captured by value because the view it comes from is assigned anew at each redraw,
    // while the menu entry may be used later. The entry only asks; the request to remove is left
    // to `confirm_remove`.
    kit::MenuEntry remove(t("settings-java-remove"), [row, send, page] {
      confirm_remove(row, send, page ? page->window() : nullptr);
    });
    // Set before the move below, since `remove` is not to be used after it.
    remove.dangerous = true;
    entries.push_back(std::move(remove));
  }
  // The index keeps the names of the keys apart within the list. It is the place in this view, not
  // a lasting mark of the runtime, so it can shift after a rescan.
  auto* more = new key::KeyButton(kit::more_key("settings-java-more", index, std::move(entries)));
  auto* detail = kit::value_line("detail", row.detail, colors);
  auto* line = kit::row(row.title, detail, on, more, colors);
  line->setObjectName(QString::fromStdString("settings-java-" + std::to_string(index)));
  return line;
}

// The offered majors of the chosen source, else of the first source that offers any.
std::pair<JavaSource, std::vector<std::uint32_t>> offered(const live::SettingsView& view) {
  // The chosen source wins only if it has something to offer. If its list is empty and another
  // source has 17 and 21, this loop finds nothing and the next one returns that other source with
  // 17 and 21.
  for (const auto& [source, majors] : view.java_offers) {
    if (source == view.java_source && !majors.empty()) return {source, majors};
  }
  for (const auto& [source, majors] : view.java_offers) {
    if (!majors.empty()) return {source, majors};
  }
  // No source offers anything: the chosen one is returned with an empty list, so the caller must
  // cope with no majors.
  return {view.java_source, {}};
}

}  // namespace

QWidget* java_tab(const TabContext& context) {
  const live::SettingsView& view = context.view();
  const kit::Body colors = kit::body();
  QPointer<QWidget> page(context.page);
  const Send send = context.send;

  std::vector<QWidget*> rows;
  for (std::size_t i = 0; i < view.java.size(); ++i) rows.push_back(java_row(context, view.java[i], i));
  // An empty list gets a hint in place of a panel without rows.
  QWidget* list = rows.empty() ? kit::empty(t("settings-java-none"), t("settings-java-none-help"), colors)
                               : kit::panel_list(rows, colors);

  // Both values are copies, so the install key's handler can keep them after the view has been
  // replaced.
  const auto [source, majors] = offered(view);
  kit::PageActions actions{
      .first = kit::ghost("settings-java-add", t("settings-java-add"),
                          context.sending(live::LiveIntent(live::intent::AddJava{}))),
      .second = kit::ghost("settings-java-install", t("settings-java-install"),
                           [send, page, source, majors] {
                             // Without the page there is no window to host the dialog, so the
                             // click does nothing. The source and major rows below send even then,
                             // with a null window.
                             if (!page) return;
                             settings_dialog::SettingsDialog::open<live::LiveIntent>(download_spec(source, majors), send,
                                                                                     page->window());
                           }),
      .entries = {},
      .more_id = {},
  };
  // Rescanning is a plain ReloadSettings: the page's `load` asks for the installations again along
  // with the rest of its data.
  auto* found = kit::section_with(
      t("settings-section-java-found"), colors,
      kit::more_key("settings-java-actions", {kit::MenuEntry(t("settings-java-rescan"), context.sending(live::LiveIntent(
                                                                                              live::intent::ReloadSettings{})))}),
      list);
  auto* keys = actions.render();

  // The index is cast to JavaSource, so the two labels must keep the order of the enum's values.
  auto* chosen_source =
      choice_row("settings-java-source", t("settings-java-source"), t("settings-java-source-help"),
                 {t("settings-java-source-mojang"), t("settings-java-source-graalvm")},
                 static_cast<std::size_t>(view.java_source), [send, page](std::size_t index) {
                   if (send) send(live::LiveIntent(live::intent::SetJavaSource{.source = static_cast<JavaSource>(index)}),
                                  page ? page->window() : nullptr);
                 });
  auto* automatic = switch_row("settings-java-auto", t("settings-java-auto"), t("settings-java-auto-help"),
                               view.auto_install_java, [send, page](bool on) {
                                 if (send) send(live::LiveIntent(live::intent::SetAutoInstallJava{.on = on}),
                                                page ? page->window() : nullptr);
                               });
  std::vector<std::string> roots;
  for (const auto& root : view.java_roots) roots.push_back(root.string());
  std::string roots_text;
  // The separator is left out while the text is still empty: the roots /a and /b give "/a, /b",
  // and no roots give an empty text, shown as not set.
  for (const auto& root : roots) roots_text += (roots_text.empty() ? "" : ", ") + root;
  // The dialog takes the roots from `latest` when it is opened, so it starts from an edit made
  // since this row was built.
  auto* folders = edit_row(context, "settings-java-roots", t("settings-java-roots"), t("settings-java-roots-intro"),
                           roots_text.empty() ? t("common-not-set") : roots_text, "settings-java-roots-edit",
                           [latest = context.latest()] { return java_roots_dialog(latest->settings.extra_java_roots); });

  // The list and its keys share one column of their own, so that they count as a single block in
  // the tab and keep their own spacing. The left alignment stops the keys from being stretched to
  // the full width.
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(0.75f)));
  layout->addWidget(found);
  layout->addWidget(keys, 0, Qt::AlignLeft);
  return tab_column("settings-java",
                    {column, kit::section(t("settings-section-java-choice"), colors,
                                          kit::panel_list({chosen_source, automatic, folders}, colors))});
}

}  // namespace tervane_ui::features::settings
