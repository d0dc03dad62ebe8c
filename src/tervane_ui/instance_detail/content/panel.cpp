#include "tervane_ui/instance_detail/content/panel.hpp"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/content/model.hpp"
#include "tervane_ui/instance_detail/content/switch_dialog.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/project_icon.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail::content {

namespace {

using Weak = QPointer<InstanceDetailView>;
using Window = QPointer<QWidget>;

using i18n::said;
template <class V>
std::string said(std::string_view id, std::string_view name, V value) {
  return i18n::current_loader().format(id, {{std::string(name), i18n::fluent::Arg(value)}});
}

QWidget* line(const std::vector<QWidget*>& items, bool stretch_first = false) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(0.5f)));
  for (std::size_t i = 0; i < items.size(); ++i) {
    layout->addWidget(items[i]);
    if (i == 0 && stretch_first) layout->addStretch(1);
  }
  if (!stretch_first) layout->addStretch(1);
  return box;
}

QWidget* column(const std::vector<QWidget*>& items, float gap) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(gap)));
  for (QWidget* item : items) layout->addWidget(item);
  return box;
}

void confirm_delete(const Weak& view, const Window& window, std::vector<std::string> files) {
  if (!view || !view->may_confirm_delete(files)) return;
  const std::string title = files.size() == 1
                                ? said("game-delete-title", "name", std::string(bare_name(files.front())))
                                : said("instance-content-delete-title-many", "count", static_cast<std::int64_t>(files.size()));
  // The names are those of this moment; a re-read meanwhile does not change them.
  kit::open_alert(window, kit::AlertSpec{.id = "content-delete-confirm",
                                         .title = title,
                                         .body = said("instance-content-delete-body"),
                                         .confirm = said("common-delete"),
                                         .face = key::KeyFace::Danger,
                                         .confirmed = [view, window, files]() mutable {
                                           if (view) view->delete_content(std::move(files), window);
                                         },
                                         .over_dialog = false});
}

void confirm_update_all(const Weak& view, const Window& window, std::vector<ContentUpdateItem> items) {
  if (!view || !view->may_confirm_update_all(items)) return;
  kit::open_alert(window, kit::AlertSpec{
                              .id = "content-update-confirm",
                              .title = said("instance-content-update-title", "count", static_cast<std::int64_t>(items.size())),
                              .body = said("instance-content-update-body"),
                              .confirm = said("instance-content-update-all"),
                              .face = key::KeyFace::Orange,
                              .confirmed = [view, window, items]() mutable {
                                if (view) view->update_all(std::move(items), window);
                              },
                              .over_dialog = false});
}

QWidget* header(InstanceDetailView& view, const Weak& weak, const Window& window, const Kind& kind) {
  std::vector<std::string> labels;
  for (const Kind& k : kinds) labels.push_back(said(k.label));
  auto* segments = new controls::Segments(controls::SegmentsSpec{
      .id = "instance-content-kinds",
      .labels = std::move(labels),
      .selected = std::min<std::size_t>(view.content_kind(), 2),
      .handler = [weak, window](std::size_t i) { if (weak) weak->choose_content_kind(i, window); },
      .wrap = false});
  const std::uint8_t code = kind.code;
  auto add = kit::action("content-add-files", i18n::text("instance-content-add-files"), assets::UiIcon::Plus, false,
                         [weak, window, code] { if (weak) weak->ask(intent::ChooseContentFiles{.kind = code}, window); });
  add.is_disabled = view.busy();
  auto browse = kit::action("content-browse", i18n::text(kind.browse), assets::UiIcon::Search, true,
                            [weak, window, code] { if (weak) weak->ask(intent::BrowseContent{.kind = code}, window); });
  return line({segments, new key::KeyButton(add), new key::KeyButton(browse)}, true);
}

QWidget* pending_block(InstanceDetailView& view, const Weak& weak, const Window& window, const Kind& kind,
                       const kit::KitColors& colors) {
  const auto files = pending_of(view.pending_downloads(), kind.code);
  if (files.empty()) return nullptr;
  auto add = kit::action("content-pending-add", i18n::text("instance-pending-add"), assets::UiIcon::Plus, false,
                         [weak, window] { if (weak) weak->ask(intent::PickPendingFiles{}, window); });
  add.is_disabled = view.busy();
  add.key_size = key::KeySize::Small;
  auto* title = column({kit::value_text(said("instance-pending-title", "count", static_cast<std::int64_t>(files.size())), colors),
                        kit::value_text(said("instance-pending-help"), colors)},
                       0.25f);
  std::vector<QWidget*> rows;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& file = *files[i];
    const std::string page = file.page.value_or("");
    auto open = kit::ghost(key::KeySpec("content-pending-page", i).id, i18n::text("instance-pending-page"),
                           [page] { kit::open_address(page); });
    open.icon_name = assets::UiIcon::ExternalLink;
    open.is_disabled = page.empty();
    rows.push_back(kit::row(file.title.empty() ? file.file_name : file.title,
                            file.path.empty() ? said("instance-pending-place-yourself", "file", file.file_name) : file.path,
                            nullptr, new key::KeyButton(open), colors));
  }
  return column({line({title, new key::KeyButton(add)}, true), kit::panel_list(rows, colors)}, 0.5f);
}

// Reveal, and the project's page address when a source knows it; usable while the page is busy.
key::KeySpec row_more_key(const Weak& weak, const Window& window, std::size_t i, const ContentEntry& entry,
                      std::uint8_t kind) {
  std::vector<kit::MenuEntry> entries;
  entries.emplace_back(i18n::text(platform::reveal_label_id()), [weak, window, file = entry.item.file_name, kind] {
    if (weak) weak->ask(intent::RevealContent{.file = file, .kind = kind}, window);
  });
  if (entry.source && !entry.source->page_url.empty()) {
    entries.emplace_back(i18n::text("discover-copy-link"), [address = entry.source->page_url] {
      if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(qs(address));
      toast::post(toast::Toast::info(said("instance-content-link-copied")));
    });
  }
  return kit::more_key("content-more", i, std::move(entries));
}

QWidget* row(InstanceDetailView& view, const Weak& weak, const Window& window, std::size_t i, const ContentEntry& entry,
             std::uint8_t kind, bool identifying, const kit::KitColors& colors) {
  const std::string file = entry.item.file_name;
  auto* select = new controls::Checkbox(
      controls::CheckboxSpec(key::KeySpec("content-select", i).id)
          .checked(view.selection().contains(file))
          .on_click([weak, file] { if (weak) weak->toggle_selected(file); }));
  std::string subtitle;
  if (entry.source) {
    // An empty author counts as none: the source's name stands in.
    const auto& author = entry.source->author;
    subtitle = author && !author->empty() ? *author : entry.source->source_name;
  } else {
    subtitle = said(identifying ? "instance-content-identifying-file" : "instance-content-local-file");
  }
  const std::string version = entry.source && !entry.source->version_number.empty()
                                  ? entry.source->version_number
                                  : said("instance-content-unknown-version");
  std::vector<QWidget*> keys;
  if (entry.source) {
    const bool update = entry.update.has_value();
    key::KeySpec spec(update ? "content-update" : "content-switch-version", i);
    spec.icon_name = update ? assets::UiIcon::RefreshCw : assets::UiIcon::ChevronsUpDown;
    spec.tooltip_text = update ? said("instance-content-update-to", "version", entry.update->number)
                               : said("project-switch-version");
    spec.is_disabled = view.busy();
    spec.click = [weak, window, entry, update] {
      if (weak && weak->open_switch(entry, update, window)) open_switch_dialog(*weak, window);
    };
    keys.push_back(new key::KeyButton(std::move(spec)));
  }
  const bool enabled = entry.item.enabled;
  keys.push_back(new controls::Fader(
      controls::FaderSpec(key::KeySpec("content-switch", i).id, enabled, i18n::text("instance-content-enable"),
                          [weak, window, file, enabled] { if (weak) weak->set_content_enabled(file, !enabled, window); })
          .disabled(view.busy())));
  key::KeySpec remove("content-delete", i);
  remove.icon_name = assets::UiIcon::Trash2;
  remove.tooltip_text = said("common-delete");
  remove.is_disabled = view.busy();
  remove.click = [weak, window, file] { confirm_delete(weak, window, {file}); };
  keys.push_back(new key::KeyButton(std::move(remove)));
  keys.push_back(new key::KeyButton(row_more_key(weak, window, i, entry, kind)));

  auto* title = new kit::ElidedLine(title_of(entry), kit::ui_font(kit::rem(0.875f), 500), colors.ink);
  if (auto project = project_of(entry, kind)) {
    title->setObjectName(qs(key::KeySpec("content-title", i).id));
    title->on_click([weak, window, project = *project] { if (weak) weak->ask(project, window); });
  }
  auto* leading = line({select, kit::project_icon(entry.source ? entry.source->icon_url : std::nullopt,
                                                   icon_seed(entry), colors, 40)});
  auto* detail = new kit::ElidedLine(subtitle + "  ·  " + version, kit::ui_font(kit::rem(0.75f)), colors.muted);
  return kit::row(title, detail, leading, line(keys, false));
}

QWidget* bulk_bar(InstanceDetailView& view, const Weak& weak, const Window& window) {
  const bool busy = view.busy();
  auto keyed = [&](const char* id, std::string_view label, std::function<void()> click,
                   std::optional<assets::UiIcon> icon = std::nullopt) {
    auto spec = kit::ghost(id, label, std::move(click));
    spec.icon_name = icon;
    spec.is_disabled = busy;
    return new key::KeyButton(std::move(spec));
  };
  std::vector<std::string> files(view.selection().begin(), view.selection().end());
  auto* count = kit::value_text(said("instance-content-selected", "count", static_cast<std::int64_t>(files.size())), kit::body());
  auto* clear = keyed("content-bulk-clear", i18n::text("instance-content-clear-selection"),
                      [weak] { if (weak) weak->clear_selection(); });
  auto* enable = keyed("content-bulk-enable", i18n::text("instance-content-enable"),
                       [weak, window] { if (weak) weak->set_selected_enabled(true, window); });
  auto* disable = keyed("content-bulk-disable", i18n::text("instance-content-disable"),
                        [weak, window] { if (weak) weak->set_selected_enabled(false, window); });
  auto* remove = keyed("content-bulk-delete", i18n::text("common-delete"),
                       [weak, window, files] { confirm_delete(weak, window, files); }, assets::UiIcon::Trash2);
  return line({line({count, clear}), enable, disable, remove}, true);
}

QWidget* list_area(InstanceDetailView& view, const Weak& weak, const Window& window, const Kind& kind,
                   const kit::KitColors& colors) {
  const auto& slot = view.content(kind.code);
  if (!slot) return kit::empty(i18n::text("library-loading"), "", colors);
  if (!*slot) {
    const auto section = static_cast<Section>(kind.code);
    auto retry = kit::action("instance-section-retry", i18n::text("common-retry"), std::nullopt, false,
                             [weak, window, section] { if (weak) weak->retry(section, window); });
    return column({kit::empty(i18n::text("instance-section-read-failed"), i18n::text("instance-section-retry-help"), colors),
                   line({new key::KeyButton(std::move(retry)),
                         new key::KeyButton(kit::technical("instance-section-technical", slot->error(), window))})},
                  0.5f);
  }
  const auto& list = **slot;
  if (list.entries.empty()) {
    return kit::empty(said("instance-content-empty", "noun", said(kind.label)), i18n::text("instance-content-empty-help"),
                      colors);
  }
  const auto section = static_cast<Section>(kind.code);
  const bool identifying = view.is_loading(section);
  std::vector<QWidget*> parts;
  if (!view.selection().empty()) parts.push_back(bulk_bar(view, weak, window));

  auto* filter = new QComboBox;
  filter->setObjectName("content-filter");
  for (std::string_view label : filter_labels) filter->addItem(QString::fromUtf8(i18n::text(label)));
  filter->setCurrentIndex(std::min<int>(view.content_filter(), 3));
  QObject::connect(filter, &QComboBox::activated, filter, [weak](int index) {
    if (weak && index >= 0) weak->set_content_filter(static_cast<std::uint8_t>(index));
  });
  std::vector<QWidget*> tools = {filter};
  auto items = update_items(list.entries);
  if (!items.empty()) {
    auto all = kit::action("content-update-all",
                           said("instance-content-update-all-count", "count", static_cast<std::int64_t>(items.size())),
                           assets::UiIcon::RefreshCw, false,
                           [weak, window, items] { confirm_update_all(weak, window, items); });
    all.is_disabled = view.busy();
    tools.push_back(new key::KeyButton(std::move(all)));
  }
  key::KeySpec refresh("content-refresh");
  refresh.icon_name = assets::UiIcon::RefreshCw;
  refresh.tooltip_text = said("instance-content-refresh-tip");
  refresh.click = [weak, window] { if (weak) weak->reread_content(window); };
  tools.push_back(new key::KeyButton(std::move(refresh)));
  if (identifying) tools.push_back(kit::value_text(said("instance-content-identifying"), colors));
  auto* search = kit::search_field(colors);
  search->setObjectName("content-search");
  search->setPlaceholderText(QString::fromUtf8(i18n::text("instance-field-search")));
  search->setText(QString::fromStdString(view.content_search()));
  search->setFixedWidth(220);
  QObject::connect(search, &QLineEdit::textEdited, search, [weak](const QString& text) {
    if (weak) weak->set_content_search(text.toStdString());
  });
  tools.push_back(search);
  parts.push_back(line(tools, false));

  const auto shown = visible(list.entries, view.content_search(), view.content_filter());
  if (shown.empty()) {
    parts.push_back(kit::empty(i18n::text("instance-content-no-match"), i18n::text("instance-content-no-match-help"), colors));
  } else {
    std::vector<QWidget*> rows;
    for (std::size_t i = 0; i < shown.size(); ++i) rows.push_back(row(view, weak, window, i, *shown[i], kind.code, identifying, colors));
    parts.push_back(kit::panel_list(rows, colors));
  }
  if (list.partial) {
    const std::string reason = list.failures ? "\xEF\xBC\x88" + *list.failures + "\xEF\xBC\x89" : std::string();
    parts.push_back(kit::value_text(said("instance-content-source-note", "reason", reason), colors));
  }
  return column(parts, 0.75f);
}

}  // namespace

QWidget* content_tab(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors) {
  const Weak weak(&view);
  const Window window(window_of);
  const Kind& kind = kind_at(view.content_kind());
  std::vector<QWidget*> parts = {header(view, weak, window, kind)};
  if (QWidget* pending = pending_block(view, weak, window, kind, colors)) parts.push_back(pending);
  parts.push_back(list_area(view, weak, window, kind, colors));
  return column(parts, 1.25f);
}

}  // namespace tervane_ui::instance_detail::content
