#include "tervane_ui/instance_detail/content/panel.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/select.hpp"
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
  labels.reserve(kinds.size());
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
std::vector<kit::MenuEntry> row_menu(const Weak& weak, const Window& window, const ContentEntry& entry, std::uint8_t kind) {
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
  return entries;
}

// What the row keys do; each reads the page's kind when used.
RowHooks row_hooks(const Weak& weak, const Window& window) {
  auto kind = [weak] { return weak ? kind_at(weak->content_kind()).code : std::uint8_t{1}; };
  return RowHooks{
      .toggle = [weak](const ContentEntry& entry) { if (weak) weak->toggle_selected(entry.item.file_name); },
      .open_project =
          [weak, window, kind](const ContentEntry& entry) {
            if (auto project = project_of(entry, kind()); weak && project) weak->ask(*project, window);
          },
      .switch_version =
          [weak, window](const ContentEntry& entry) {
            if (weak && weak->open_switch(entry, entry.update.has_value(), window)) open_switch_dialog(*weak, window);
          },
      .set_enabled =
          [weak, window](const ContentEntry& entry) {
            if (weak) weak->set_content_enabled(entry.item.file_name, !entry.item.enabled, window);
          },
      .remove = [weak, window](const ContentEntry& entry) { confirm_delete(weak, window, {entry.item.file_name}); },
      .menu = [weak, window, kind](const ContentEntry& entry) { return row_menu(weak, window, entry, kind()); },
  };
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

// What the list area shows instead of rows: loading, a failed read, or an empty kind.
QWidget* list_status(InstanceDetailView& view, const Weak& weak, const Window& window, const Kind& kind,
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
  return kit::empty(said("instance-content-empty", "noun", said(kind.label)), i18n::text("instance-content-empty-help"),
                    colors);
}

// Retires `old` and puts `fresh` (when any) at the index `place` gives once `old` is out.
template <class Place>
QWidget* swap_in(QVBoxLayout* layout, QWidget* old, QWidget* fresh, Place place) {
  if (old != nullptr) {
    layout->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  if (fresh != nullptr) layout->insertWidget(place(), fresh);
  return fresh;
}

}  // namespace

ContentTab::ContentTab(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors)
    : view_(&view), window_(window_of), colors_(colors) {
  setObjectName(QStringLiteral("content-tab"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(static_cast<int>(kit::rem(1.25f)));

  listing_ = new QWidget;
  listing_->setObjectName(QStringLiteral("content-listing"));
  listed_ = new QVBoxLayout(listing_);
  listed_->setContentsMargins(0, 0, 0, 0);
  listed_->setSpacing(static_cast<int>(kit::rem(0.75f)));

  const Weak weak(&view);
  std::vector<std::string> labels;
  labels.reserve(filter_labels.size());
  for (std::string_view label : filter_labels) labels.emplace_back(i18n::text(label));
  filter_ = new kit::SearchSelect({.id = "content-filter",
                                   .items = std::move(labels),
                                   .selected = std::min<std::size_t>(view.content_filter(), 3),
                                   .placeholder = std::string(i18n::text("instance-field-search")),
                                   .confirm =
                                       [weak](std::size_t index) {
                                         if (weak) weak->set_content_filter(static_cast<std::uint8_t>(index));
                                       },
                                   .width = 150});
  update_all_ = new key::KeyButton(key::KeySpec("content-update-all"));
  key::KeySpec reread_key("content-refresh");
  reread_key.icon_name = assets::UiIcon::RefreshCw;
  reread_key.tooltip_text = said("instance-content-refresh-tip");
  const Window window(window_of);
  reread_key.click = [weak, window] { if (weak) weak->reread_content(window); };
  auto* reread = new key::KeyButton(std::move(reread_key));
  identifying_ = kit::value_text(said("instance-content-identifying"), colors);
  search_ = kit::search_field(colors);
  search_->setObjectName("content-search");
  search_->setPlaceholderText(QString::fromUtf8(i18n::text("instance-field-search")));
  search_->setFixedWidth(220);
  QObject::connect(search_, &QLineEdit::textEdited, search_, [weak](const QString& text) {
    if (weak) weak->set_content_search(text.toStdString());
  });
  QWidget* holder = kit::labeled_search_select("", filter_);
  holder->setObjectName(QStringLiteral("select"));
  tools_ = line({holder, update_all_, reread, identifying_, search_}, false);
  tools_->setObjectName(QStringLiteral("content-tools"));
  listed_->addWidget(tools_);
  rows_ = new ContentRows(colors, row_hooks(weak, window));
  rows_->setObjectName(QStringLiteral("content-rows"));
  listed_->addWidget(rows_);
  no_match_ = kit::empty(i18n::text("instance-content-no-match"), i18n::text("instance-content-no-match-help"), colors);
  listed_->addWidget(no_match_);
  note_ = kit::value_text("", colors);
  note_->setWordWrap(true);
  listed_->addWidget(note_);
  column_->addWidget(listing_);
  refresh();
}

void ContentTab::refresh() {
  if (!view_) return;
  InstanceDetailView& view = *view_;
  const Weak weak(&view);
  const Kind& kind = kind_at(view.content_kind());
  const std::string language(i18n::tag_of(i18n::locale()));

  if (std::string shape = language + '\n' + std::to_string(kind.code) + (view.busy() ? "b" : "-");
      header_ == nullptr || shape != header_shape_) {
    header_shape_ = std::move(shape);
    header_ = swap_in(column_, header_, header(view, weak, window_, kind), [] { return 0; });
  }
  std::string pending_shape = language + '\n' + std::to_string(kind.code) + (view.busy() ? "b" : "-");
  for (const PendingDownload* file : pending_of(view.pending_downloads(), kind.code)) {
    pending_shape += '\n' + file->title + '\t' + file->file_name + '\t' + file->path + '\t' + file->page.value_or("");
  }
  if (pending_shape != pending_shape_) {
    pending_shape_ = std::move(pending_shape);
    pending_ = swap_in(column_, pending_, pending_block(view, weak, window_, kind, colors_), [] { return 1; });
  }

  const auto& slot = view.content(kind.code);
  const bool listed = slot && *slot && !(**slot).entries.empty();
  std::string status_shape;
  if (!listed) {
    status_shape = language + '\n' + std::to_string(kind.code) + '\n' +
                   (!slot ? std::string("loading") : !*slot ? "failed\n" + slot->error() : std::string("empty"));
  }
  if (status_shape != status_shape_ || (!listed && status_ == nullptr)) {
    status_shape_ = status_shape;
    status_ = swap_in(column_, status_, listed ? nullptr : list_status(view, weak, window_, kind, colors_),
                      [this] { return column_->indexOf(listing_); });
  }
  listing_->setVisible(listed);
  if (!listed) {
    read_.reset();
    rows_->show_rows({});
    return;
  }
  const auto& list = **slot;
  const auto section = static_cast<Section>(kind.code);
  const bool identifying = view.is_loading(section);

  std::string bulk_shape;
  if (!view.selection().empty()) {
    bulk_shape = language + (view.busy() ? "b" : "-");
    for (const std::string& file : view.selection()) bulk_shape += '\n' + file;
  }
  if (bulk_shape != bulk_shape_) {
    bulk_shape_ = bulk_shape;
    bulk_ = swap_in(listed_, bulk_, view.selection().empty() ? nullptr : bulk_bar(view, weak, window_), [] { return 0; });
  }

  kit::SelectSpec filter{.id = "content-filter", .items = {}, .selected = std::min<std::size_t>(view.content_filter(), 3),
                         .placeholder = std::string(i18n::text("instance-field-search")),
                         .confirm = [weak](std::size_t index) {
                           if (weak) weak->set_content_filter(static_cast<std::uint8_t>(index));
                         },
                         .width = 150};
  filter.items.reserve(filter_labels.size());
  for (std::string_view label : filter_labels) filter.items.emplace_back(i18n::text(label));
  filter_->apply(std::move(filter));
  auto items = update_items(list.entries);
  update_all_->setVisible(!items.empty());
  if (!items.empty()) {
    const Window window = window_;
    auto all = kit::action("content-update-all",
                           said("instance-content-update-all-count", "count", static_cast<std::int64_t>(items.size())),
                           assets::UiIcon::RefreshCw, false,
                           [weak, window, items] { confirm_update_all(weak, window, items); });
    all.is_disabled = view.busy();
    update_all_->apply(std::move(all));
  }
  identifying_->setVisible(identifying);
  // Only a text changed elsewhere is put back: the field keeps its cursor while typing.
  if (const QString text = QString::fromStdString(view.content_search()); search_->text() != text) search_->setText(text);

  // The rows share one copy of the read until the next one.
  if (!read_ || read_->kind != kind.code || read_->entries != list.entries) {
    read_ = std::make_shared<RowListing>(RowListing{.entries = list.entries, .kind = kind.code});
  }
  const auto shown = visible(list.entries, view.content_search(), view.content_filter());
  RowsState rows{.listing = read_, .shown = {}, .key_prefix = std::to_string(kind.code) + '/',
                 .selection = view.selection(), .busy = view.busy(), .identifying = identifying};
  rows.shown.reserve(shown.size());
  for (const ContentEntry* entry : shown) rows.shown.push_back(static_cast<std::size_t>(entry - list.entries.data()));
  rows_->show_rows(std::move(rows));
  rows_->setVisible(!shown.empty());
  no_match_->setVisible(shown.empty());
  note_->setVisible(list.partial);
  if (list.partial) {
    const std::string reason = list.failures ? "\xEF\xBC\x88" + *list.failures + "\xEF\xBC\x89" : std::string();
    note_->setText(qs(said("instance-content-source-note", "reason", reason)));
  }
}

QWidget* content_tab(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors) {
  return new ContentTab(view, window_of, colors);
}

}  // namespace tervane_ui::instance_detail::content
