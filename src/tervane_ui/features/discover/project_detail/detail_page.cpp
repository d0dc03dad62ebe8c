/*
 * Draws the detail page of one project from a ProjectDetailView and sends the user's clicks back
 * to that view. The page holds the view weakly, listens to its changed signal and queues a
 * refresh, which throws the old widget tree away and builds a new one for the loading, failed or
 * loaded state. Widgets keep no project state of their own: click handlers lock a weak pointer,
 * call the view and leave the redraw to the next refresh. The full-window picture viewer follows
 * the same view but lives outside the page's tree, so the page creates and deletes it explicitly.
 */
#include "tervane_ui/features/discover/project_detail/detail_page.hpp"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/features/discover/project_detail/header.hpp"
#include "tervane_ui/features/discover/project_detail/labels.hpp"
#include "tervane_ui/features/discover/project_detail/versions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/project_icon.hpp"
#include "tervane_ui/kit/rich_text.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/navigation/choices.hpp"
#include "tervane_ui/pictures/picture_view.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::discover::project_detail {
namespace {

using kit::KitColors;
using tervane_core::content::ReleaseChannel;

// Depends only on the bytes of the text, so a project id gives the same number in each run, which
// std::hash does not promise. The multiplication wraps modulo 2^32 by design; "a" gives 0xE40C292C
// and an empty text gives the starting value. header() passes the result to the project icon.
std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  // The bytes are read as unsigned char because a signed char above 127 would be sign-extended and
  // flip the upper 24 bits of the hash too.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// A clock set before 1970 gives a negative count, which the unsigned cast would turn into a huge
// time; it becomes 0 instead.
std::uint64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// Installs the layout on the owner. A widget can have only one layout, so call this once per
// widget and adjust the returned layout if other margins are needed, as PictureViewer does.
QVBoxLayout* column_of(QWidget* owner, int gap) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  return layout;
}

QLabel* muted_line(std::string_view text, const KitColors& colors, float size) {
  auto* label = kit::text_label(text, kit::ui_font(kit::rem(size)), colors.muted);
  return label;
}

// A box that calls back on a left click (gallery cards, the picture area).
class ClickBox final : public QWidget {
 public:
  explicit ClickBox(std::function<void()> click) : click_(std::move(click)) { setCursor(Qt::PointingHandCursor); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Other buttons go to the base class, which ignores the press, so Qt offers it to the parent
    // widget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    if (click_) click_();
  }

 private:
  std::function<void()> click_;
};

// The header: its secondary click opens the project's menu.
class HeaderBox final : public QWidget {
 public:
  explicit HeaderBox(std::function<void(QMenu&)> menu) : menu_(std::move(menu)) {
    setObjectName(QStringLiteral("detail-header"));
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    // The menu is filled anew at each opening, by the callback that header() supplied, and exec()
    // blocks here until it closes. The actions use the values captured when the header was built.
    QMenu menu(this);
    menu_(menu);
    menu.exec(event->globalPos());
  }

 private:
  std::function<void(QMenu&)> menu_;
};

// Out of the tree at once (a click's handler may still run in it), deleted later.
void retire(QWidget* widget) {
  // Clearing the parent also takes the widget out of the parent's layout, so the caller can add a
  // replacement straight away. deleteLater() keeps the object valid until control is back in the
  // event loop.
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

key::KeyButton* key_of(key::KeySpec spec) { return new key::KeyButton(std::move(spec)); }

void copy_link(const std::weak_ptr<ProjectDetailView>& weak, const std::string& url) {
  toast::copy_text(url);
  if (weak.expired()) return;  // the copy happened; the toast belongs to a live view
  toast::post(toast::Toast::info(i18n::said("discover-link-copied")));
}

// The header's translate key: its words follow the view's translation state, orange while it
// works or shows the translation.
key::KeyButton* translate_key(const std::weak_ptr<ProjectDetailView>& weak, const ProjectDetailView& view,
                              const QPointer<QWidget>& page) {
  const auto& t = view.translation();
  return key_of(key::KeySpec("detail-translate")
                    .label(i18n::text(view.translate_label_id()))
                    .icon(assets::UiIcon::Languages)
                    .kind(t.translating || t.showing_translation ? key::KeyFace::Orange : key::KeyFace::White)
                    .busy(t.translating)
                    .on_click([weak, page] {
                      // The window is looked up at click time through a QPointer, so a page that
                      // has been destroyed gives a null window and not a dangling one.
                      if (auto v = weak.lock()) v->toggle_translation(page ? page->window() : nullptr);
                    }));
}

std::string open_in_label(const ProjectDetailView& view) {
  return i18n::current_loader().format("discover-open-in", {{"source", view.source_name()}});
}

}  // namespace

// --- the picture viewer ---

PictureViewer::PictureViewer(std::weak_ptr<ProjectDetailView> view, QWidget* host)
    : QWidget(host), view_(std::move(view)) {
  setObjectName(QStringLiteral("detail-viewer"));
  setAttribute(Qt::WA_StyledBackground, false);
  // Qt does not tell a child when its parent changes size, so the viewer filters the host's events
  // to keep covering it; the geometry set next only fits the host's present size.
  host->installEventFilter(this);
  setGeometry(host->rect());
  auto* layout = column_of(this, static_cast<int>(kit::rem(0.75f)));
  const int side = static_cast<int>(kit::rem(1.5f));
  // Replaces the zero margins from column_of(). The top keeps a fixed 42 pixels while the other
  // sides scale with rem.
  layout->setContentsMargins(side, 42, side, side);
  raise();
  show();
}

bool PictureViewer::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: the base class's false return lets the host go on to handle its
  // own resize.
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

void PictureViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The alpha is 0.86 * 255 = 219.3, cut to 219, so the window below stays faintly visible.
  painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(0.86 * 255)));
}

void PictureViewer::mousePressEvent(QMouseEvent* event) {
  // The backdrop, the picture, the caption and the counter all close the viewer.
  event->accept();
  if (auto view = view_.lock()) view->close_picture();
}

// Rebuilds everything inside the backdrop for the picture that the view reports as open. With no
// view or no open picture it returns early and leaves the old content in place; removing the
// viewer itself is the job of DetailPage::sync_viewer().
void PictureViewer::refresh() {
  auto view = view_.lock();
  const auto open = view ? view->viewer_picture() : std::nullopt;
  if (!open) return;
  const auto [shown, count] = *open;
  // loaded() is used without a check: an open picture is taken to mean that the project is loaded
  // and that shown is a valid index into its gallery.
  const auto& picture = view->state().loaded()->project.gallery[shown];
  if (content_ != nullptr) retire(content_);
  content_ = new QWidget(this);
  content_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* column = column_of(content_, static_cast<int>(kit::rem(0.75f)));
  auto* area = new pictures::PictureView(&pictures::caches().standard(), pictures::Source::web(picture.raw_url));
  area->setObjectName(QStringLiteral("detail-viewer-picture"));
  // Presses pass through the picture to the widgets behind it and end in mousePressEvent(), which
  // closes the viewer. The title, description and counter are transparent for the same reason.
  area->setAttribute(Qt::WA_TransparentForMouseEvents);
  // With no minimum size and the only stretch in the column, the picture takes the height that the
  // caption and the controls leave over, and can shrink in a small window.
  area->setMinimumSize(0, 0);
  area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  column->addWidget(area, 1);
  if (!picture.title.empty()) {
    // The catalogue's words, shown as written.
    auto* title = new QLabel(qs(picture.title));
    title->setTextFormat(Qt::PlainText);
    title->setFont(kit::ui_font(kit::rem(1.0f), 600));
    title->setStyleSheet(QStringLiteral("color: white"));
    title->setAlignment(Qt::AlignHCenter);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(title);
  }
  if (!picture.description.empty()) {
    auto* description = new QLabel(qs(picture.description));
    description->setTextFormat(Qt::PlainText);
    description->setFont(kit::ui_font(kit::rem(0.875f)));
    description->setStyleSheet(QStringLiteral("color: rgba(255,255,255,191)"));
    description->setAlignment(Qt::AlignHCenter);
    description->setWordWrap(true);
    description->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(description);
  }
  auto* controls = new QWidget;
  auto* row = kit::row_layout(controls, static_cast<int>(kit::rem(0.5f)));
  row->addStretch(1);
  std::weak_ptr<ProjectDetailView> weak = view;
  // The previous and next handlers hold shown and count as they were when this content was built,
  // so these keys fit this picture only. After a step, refresh() must run again to give them new
  // values.
  row->addWidget(
      key_of(key::KeySpec("detail-viewer-prev").icon(assets::UiIcon::ChevronLeft).on_click([weak, shown, count] {
        if (auto v = weak.lock()) v->previous_picture(shown, count);
      })));
  // shown counts from zero, so the first of five pictures reads "1 / 5".
  auto* counter = new QLabel(QStringLiteral("%1 / %2").arg(shown + 1).arg(count));
  counter->setObjectName(QStringLiteral("detail-viewer-counter"));
  counter->setFont(kit::mono_font(kit::rem(0.75f)));
  counter->setStyleSheet(QStringLiteral("color: rgba(255,255,255,191)"));
  counter->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(counter);
  row->addWidget(
      key_of(key::KeySpec("detail-viewer-next").icon(assets::UiIcon::ChevronRight).on_click([weak, shown, count] {
        if (auto v = weak.lock()) v->next_picture(shown, count);
      })));
  row->addWidget(key_of(key::KeySpec("detail-viewer-open")
                            .icon(assets::UiIcon::ExternalLink)
                            .label(i18n::text("project-open-in-browser"))
                            .on_click([url = picture.raw_url] { kit::open_address(url); })));
  row->addWidget(key_of(
      key::KeySpec("detail-viewer-close").icon(assets::UiIcon::X).label(i18n::text("common-close")).on_click([weak] {
        if (auto v = weak.lock()) v->close_picture();
      })));
  row->addStretch(1);
  column->addWidget(controls);
  layout()->addWidget(content_);
}

// --- the page ---

DetailPage::DetailPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("detail-view"));
  // This layout stays for the page's whole life; refresh() swaps the single content widget inside
  // it.
  column_of(this, 0);
  // The popover belongs to the page and not to the rebuilt content, so a refresh does not destroy
  // it; versions() only gives it a new list.
  picker_ = new navigation::ChoicePopover(this);
}

DetailPage::~DetailPage() {
  // The viewer's parent is the window or its overlay root, so Qt would not delete it together with
  // the page.
  if (viewer_) delete viewer_.data();
}

void DetailPage::show_view(const std::shared_ptr<ProjectDetailView>& view) {
  // Showing the same view again does nothing, so repeated calls cost no rebuild.
  if (view_.lock() == view) return;
  // The old connection goes first; otherwise a previous view that is still alive would keep
  // scheduling refreshes of this page.
  disconnect(follow_);
  view_ = view;
  if (view) follow_ = connect(view.get(), &ProjectDetailView::changed, this, [this] { schedule(); });
  refresh();
}

void DetailPage::schedule() {
  // Collapses a burst of changes into one rebuild: if the view signals three times before the
  // event loop runs, the first call queues a refresh and the other two return here.
  if (pending_) return;
  pending_ = true;
  // Never inside a click's handler: the click's own key may be rebuilt.
  QMetaObject::invokeMethod(
      this,
      [self = QPointer<DetailPage>(this)] {
        // The queued call can arrive after the page is gone, hence the guard on the pointer.
        if (self) self->refresh();
      },
      Qt::QueuedConnection);
}

void DetailPage::hideEvent(QHideEvent* event) {
  // A hidden page must not leave its viewer over the window. Only the widget goes: the view is not
  // told to close the picture, so showEvent() can bring it back.
  if (viewer_) delete viewer_.data();
  QWidget::hideEvent(event);
}

void DetailPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  schedule();  // an open picture comes back with its viewer
}

void DetailPage::refresh() {
  // Cleared before building, so that a change signalled during the build queues another refresh
  // and is not swallowed by schedule().
  pending_ = false;
  auto view = view_.lock();
  // The old content is retired even when the view has expired, which leaves an empty page. It is
  // not deleted on the spot because one of its handlers may still be running.
  if (shown_ != nullptr) {
    retire(shown_);
    shown_ = nullptr;
  }
  if (!view) {
    if (viewer_) delete viewer_.data();
    return;
  }
  // The locked shared pointer keeps the view alive for the whole build, so the build methods can
  // take it by reference.
  shown_ = kit::page("live-detail", build(*view));
  layout()->addWidget(shown_);
  sync_viewer(*view);
}

void DetailPage::sync_viewer(ProjectDetailView& view) {
  // The viewer exists only while a picture is open and the page is visible. A change that arrives
  // while the page is hidden therefore cannot put a viewer over another page.
  if (!view.viewer_picture() || !isVisible()) {
    if (viewer_) delete viewer_.data();
    return;
  }
  if (!viewer_) {
    // Over the whole window, the navigation bar included: the root's cover when it has one.
    auto* root = kit::OverlayRoot::of(window());
    // The cast gives both branches of the conditional the same pointer type. Without an overlay
    // root, the viewer becomes a plain child of the window.
    viewer_ = new PictureViewer(view_, root != nullptr ? static_cast<QWidget*>(root) : window());
    if (root != nullptr) root->set_cover(viewer_);
  }
  // Runs for a new viewer and for one already open, so stepping to another picture reuses the
  // backdrop and replaces only its content.
  viewer_->refresh();
  viewer_->raise();
}

// Chooses the content by the view's state. Loading and failed return early with a notice, so the
// code after them can dereference loaded(). The new widget has no parent; refresh() places it in
// the page's layout.
QWidget* DetailPage::build(ProjectDetailView& view) {
  const auto colors = kit::body();
  if (view.state().is<DetailState::Loading>()) return kit::empty(i18n::text("library-loading"), "", colors);
  if (const auto* failed = std::get_if<DetailState::Failed>(&view.state().value)) {
    auto* box = new QWidget;
    auto* column = column_of(box, 12);
    column->setAlignment(Qt::AlignHCenter);
    column->addWidget(kit::empty(i18n::text("project-offline"), i18n::text("project-offline-help"), colors));
    column->addWidget(key_of(kit::technical("detail-technical", failed->text, this)), 0, Qt::AlignHCenter);
    return box;
  }
  const auto& detail = *view.state().loaded();
  const std::size_t selected = view.shown_tab();
  auto* box = new QWidget;
  auto* column = column_of(box, static_cast<int>(kit::rem(1.25f)));
  column->addWidget(header(view, detail));
  std::vector<std::string> labels;
  // The index handed to select_tab() is a position in this list, and shown_tab() is compared below
  // with about_tab and versions_tab, so the order of view.tabs() must agree with those constants.
  // An index that matches neither shows the gallery.
  for (auto id : view.tabs()) labels.emplace_back(i18n::text(id));
  std::weak_ptr<ProjectDetailView> weak = view_;
  auto* tabs = new controls::PortTabs(controls::SegmentsSpec{.id = "detail-tabs",
                                                             .labels = std::move(labels),
                                                             .selected = selected,
                                                             .handler =
                                                                 [weak](std::size_t index) {
                                                                   if (auto v = weak.lock()) v->select_tab(index);
                                                                 },
                                                             .wrap = false});
  column->addWidget(kit::toolbar(tabs, nullptr));
  QWidget* body = selected == about_tab      ? about(view)
                  : selected == versions_tab ? versions(view, detail)
                                             : gallery(view, detail);
  column->addWidget(kit::entrance(body, "detail-body", selected));
  column->addStretch(1);
  return box;
}

QWidget* DetailPage::header(ProjectDetailView& view, const ProjectDetail& detail) {
  const auto colors = kit::body();
  const auto& project = detail.project;
  const Primary primary = choose_primary(view, detail);
  const PrimaryKey look = primary_key(view, detail, primary);
  std::weak_ptr<ProjectDetailView> weak = view_;
  // One function shared by the header's context menu and the install key, so both do the same
  // thing. It keeps the primary action chosen during this build, which is the one whose label the
  // user sees; a later change takes effect through a rebuild.
  auto run = std::make_shared<std::function<void()>>([weak, primary, this] {
    if (auto v = weak.lock()) run_primary(*v, primary, window());
  });
  const std::string& url = view.page_url();
  const std::string open_in = open_in_label(view);
  // url is a reference into the view, but the capture copies the string. Opening or copying the
  // link therefore works even if the view has gone; only the toast needs it alive.
  auto* box = new HeaderBox([run, look, url, open_in, weak](QMenu& menu) {
    auto* first = menu.addAction(kit::menu_text(look.label), [run] { (*run)(); });
    first->setEnabled(look.enabled);
    menu.addSeparator();
    menu.addAction(kit::menu_text(open_in), [url] { kit::open_address(url); });
    menu.addAction(qs(i18n::text("discover-copy-link")), [weak, url] { copy_link(weak, url); });
  });
  auto* column = column_of(box, 16);
  auto* top = new QWidget;
  auto* row = kit::row_layout(top, 20);
  row->addWidget(kit::project_icon(project.icon_url.empty() ? std::nullopt : std::optional(project.icon_url),
                                   fnv1a(project.id), colors, 112),
                 0, Qt::AlignTop);
  auto* texts = new QWidget;
  auto* lines = column_of(texts, 6);
  auto* title = kit::text_label(project.title, kit::ui_font(kit::rem(1.75f), 600), colors.ink);
  title->setObjectName(QStringLiteral("detail-title"));
  lines->addWidget(title);
  if (!project.author.empty()) {
    // The upper-casing goes through QString because it handles whole Unicode letters; changing
    // UTF-8 byte by byte would miss or damage accented ones.
    lines->addWidget(kit::text_label(QString::fromStdString(project.author).toUpper().toStdString(),
                                     kit::mono_font(kit::rem(0.75f)), colors.muted));
  }
  // The presence of a translated summary decides here, and without one the project's own summary
  // is shown.
  const auto& translated = view.translation().summary;
  lines->addWidget(
      kit::wrapped_label(translated.has_value() ? translated.value() : project.summary, colors.ink, 0.9375f));
  auto* tags = new QWidget;
  auto* flow = new kit::FlowLayout(tags, 6, 6);
  for (auto& tag : header_tags(detail)) flow->addWidget(new kit::Tag(std::move(tag.text), tag.kind));
  lines->addWidget(tags);
  row->addWidget(texts, 1);
  auto* actions = new QWidget;
  auto* keys = kit::row_layout(actions, 8);
  if (view.translation().translate_enabled) keys->addWidget(translate_key(weak, view, this));
  auto* primary_key_button =
      key_of(key::KeySpec("detail-install")
                 .label(look.label)
                 .icon(look.switch_icon ? assets::UiIcon::ChevronsUpDown : assets::UiIcon::Download)
                 .kind(key::KeyFace::Orange)
                 .disabled(!look.enabled)
                 .busy(look.busy)
                 .on_click([run] { (*run)(); }));
  keys->addWidget(primary_key_button);
  keys->addWidget(key_of(key::KeySpec("detail-actions")
                             .icon(assets::UiIcon::Ellipsis)
                             .dropdown_menu_with_anchor(Qt::BottomRightCorner, [url, open_in, weak](QMenu& menu) {
                               menu.addAction(kit::menu_text(open_in), [url] { kit::open_address(url); });
                               menu.addAction(qs(i18n::text("discover-copy-link")),
                                              [weak, url] { copy_link(weak, url); });
                             })));
  row->addWidget(actions, 0, Qt::AlignTop);
  column->addWidget(top);
  auto* facts = new QWidget;
  auto* cells = kit::row_layout(facts, 28);
  for (const auto& [label, value] : figures(detail, now_seconds())) {
    auto* cell = new QWidget;
    auto* pair = column_of(cell, 2);
    pair->addWidget(kit::text_label(label, kit::mono_font(kit::rem(0.625f)), colors.muted));
    pair->addWidget(kit::text_label(value, kit::mono_font(kit::rem(0.875f)), colors.ink));
    cells->addWidget(cell);
  }
  cells->addStretch(1);
  column->addWidget(facts);
  return box;
}

QWidget* DetailPage::about(const ProjectDetailView& view) {
  auto* box = new QWidget;
  auto* column = column_of(box, static_cast<int>(kit::rem(0.75f)));
  const auto& t = view.translation();
  // Created first but added last, so that the notice about a partial translation ends up above the
  // text.
  auto* text = new kit::RichTextView;
  // Both conditions are needed: the translation may be switched on before a translated body
  // exists, and until then the original text stays. A translated body is passed as HTML, while the
  // original brings its own format.
  if (t.showing_translation && t.body) {
    if (t.body_partial) {
      auto* partial = kit::wrapped_label(i18n::text("translation-partial"), kit::body().muted, 0.875f);
      partial->setObjectName(QStringLiteral("detail-translation-partial"));
      column->addWidget(partial);
    }
    text->setObjectName(QStringLiteral("detail-body-translated"));
    text->show_text(*t.body, TextFormat::Html);
  } else {
    const auto [body, format] = view.about_text();
    text->setObjectName(QStringLiteral("detail-body"));
    text->show_text(body, format);
  }
  column->addWidget(text);
  return box;
}

QWidget* DetailPage::versions(ProjectDetailView& view, const ProjectDetail& detail) {
  const auto colors = kit::body();
  // A project with no versions at all gets only this notice. When the filters hide every version,
  // the bar is kept and a different notice follows below it, so the user can still loosen the
  // filters.
  if (detail.versions.empty()) return kit::empty(i18n::text("project-versions-empty"), "", colors);
  std::weak_ptr<ProjectDetailView> weak = view_;
  auto* box = new QWidget;
  auto* column = column_of(box, static_cast<int>(kit::rem(1.0f)));

  // The filter bar.
  auto* bar = new QWidget;
  auto* flow = new kit::FlowLayout(bar, static_cast<int>(kit::rem(0.5f)), static_cast<int>(kit::rem(0.5f)));
  for (auto channel : {ReleaseChannel::Release, ReleaseChannel::Beta, ReleaseChannel::Alpha}) {
    const std::string label(i18n::text(channel_label_id(channel)));
    const bool lit = std::ranges::find(view.filters().channels, channel) != view.filters().channels.end();
    flow->addWidget(key_of(key::KeySpec("detail-channel-" + label)
                               .label(label)
                               .selected(lit)
                               .size(key::KeySize::Small)
                               .on_click([weak, channel] {
                                 if (auto v = weak.lock()) v->toggle_channel(channel);
                               })));
  }
  for (const auto& loader : loader_keys(detail)) {
    const bool lit = std::ranges::find(view.filters().loaders, loader) != view.filters().loaders.end();
    flow->addWidget(key_of(key::KeySpec("detail-platform-" + loader)
                               .label(tag_label(loader))
                               .selected(lit)
                               .size(key::KeySize::Small)
                               .on_click([weak, loader] {
                                 if (auto v = weak.lock()) v->toggle_loader(loader);
                               })));
  }
  auto pickable = view.pickable_versions();
  view.refill_picker(pickable.size());
  // The list is copied both into the popover and into its handler, so a picked index refers to the
  // list that was shown, even if the view's choices have changed since. The handler also ignores
  // an index beyond the list.
  picker_->apply(navigation::ChoiceList{.id = "detail-game-version",
                                        .items = pickable,
                                        .selected = std::nullopt,
                                        .title = i18n::said("project-add-game-version"),
                                        .placeholder = i18n::said("project-add-game-version"),
                                        .empty = i18n::said("project-versions-no-match"),
                                        .row = {},
                                        .pick =
                                            [weak, pickable](std::size_t index) {
                                              auto v = weak.lock();
                                              if (v && index < pickable.size()) v->pick_game_version(pickable[index]);
                                            },
                                        .width = 170});
  auto* trigger = key_of(key::KeySpec("detail-add-game-version")
                             .label(i18n::text("project-add-game-version"))
                             .icon(assets::UiIcon::ChevronDown)
                             .size(key::KeySize::Small)
                             .min_width(170));
  // The click handler needs the key's own pointer as the popover's anchor, and that exists only
  // after construction. So the key is built without a handler, then given a copy of its spec with
  // one added.
  trigger->apply(key::KeySpec(trigger->spec()).on_click([this, trigger] { picker_->open_above(trigger); }));
  flow->addWidget(trigger);
  for (const auto& game : view.filters().game_versions) {
    flow->addWidget(key_of(key::KeySpec("detail-chip-version-" + game)
                               .label(game)
                               .icon(assets::UiIcon::X)
                               .size(key::KeySize::Small)
                               .on_click([weak, game] {
                                 if (auto v = weak.lock()) v->drop_game_version(game);
                               })));
  }
  if (!view.filters().empty()) {
    flow->addWidget(key_of(kit::ghost("detail-clear-filters", i18n::text("discover-clear-filters"), [weak] {
      if (auto v = weak.lock()) v->clear_filters();
    })));
  }
  column->addWidget(bar);

  const auto page = versions_page(view, detail);
  if (page.rows.empty()) {
    column->addWidget(
        kit::empty(i18n::text("project-versions-no-match"), i18n::text("project-versions-no-match-help"), colors));
    return box;
  }
  // A width of 0 makes the column take the remaining space. The headings and the cells below are
  // separate rows, so the widths 84, stretch, 160, 120, 76 and 150 and the row spacing must match
  // in both or the columns drift apart. An empty id skips the text lookup and leaves the actions
  // column untitled.
  const auto heading = [&](std::string_view id, int width, QHBoxLayout* into) {
    auto* label = kit::text_label(id.empty() ? std::string_view() : i18n::text(id), kit::mono_font(kit::rem(0.625f)),
                                  colors.muted);
    if (width > 0) {
      label->setFixedWidth(width);
      into->addWidget(label);
    } else {
      into->addWidget(label, 1);
    }
  };
  auto* head = new QWidget;
  auto* head_row = kit::row_layout(head, static_cast<int>(kit::rem(0.75f)));
  heading("project-column-channel", 84, head_row);
  heading("project-tab-versions", 0, head_row);
  heading("discover-section-version", 160, head_row);
  heading("library-loader", 120, head_row);
  heading("project-column-published", 76, head_row);
  heading({}, 150, head_row);
  column->addWidget(head);
  // Read once, so that the published times of the rows are all measured from the same moment.
  const auto now = now_seconds();
  for (std::size_t i = 0; i < page.rows.size(); ++i) {
    // The page's rows are pointers and serve only during this build. The handlers below copy the
    // intent, id and file name they need instead of keeping the reference.
    const Version& version = *page.rows[i];
    const auto row = version_row(view, detail, version, now);
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("detail-version-row"));
    auto* cells = kit::row_layout(line, static_cast<int>(kit::rem(0.75f)));
    cells->setContentsMargins(0, 10, 0, 10);
    auto* channel = new kit::Chip(std::string(i18n::text(channel_label_id(version.channel))),
                                  channel_light(version.channel, colors));
    auto* channel_cell = new QWidget;
    channel_cell->setFixedWidth(84);
    kit::row_layout(channel_cell, 0)->addWidget(channel, 0, Qt::AlignLeft);
    cells->addWidget(channel_cell);
    auto* name_cell = new QWidget;
    name_cell->setMinimumWidth(0);
    auto* names = column_of(name_cell, 2);
    auto* number = new kit::ElidedLine(version.number, kit::ui_font(kit::rem(0.875f), 600), colors.ink);
    names->addWidget(number);
    if (row.shows_name)
      names->addWidget(new kit::ElidedLine(version.name, kit::ui_font(kit::rem(0.75f)), colors.muted));
    if (!row.fits)
      names->addWidget(new kit::Tag(i18n::said("project-version-unfit"), kit::TagKind::Plain), 0, Qt::AlignLeft);
    cells->addWidget(name_cell, 1);
    // Builds a fixed-width cell in which the tags wrap. A count of tags left out becomes one last
    // tag: more = 3 shows "+3", and 0 adds nothing.
    const auto tag_cell = [&](const std::vector<std::string>& texts, std::size_t more, int width, kit::TagKind kind) {
      auto* cell = new QWidget;
      cell->setFixedWidth(width);
      auto* tags = new kit::FlowLayout(cell, 4, 4);
      for (const auto& text : texts) tags->addWidget(new kit::Tag(text, kind));
      if (more > 0) tags->addWidget(new kit::Tag("+" + std::to_string(more), kit::TagKind::Plain));
      cells->addWidget(cell);
    };
    tag_cell(row.games, row.more_games, 160, kit::TagKind::Plain);
    tag_cell(row.loaders, row.more_loaders, 120, kit::TagKind::Solid);
    auto* published = muted_line(row.published, colors, 0.75f);
    published->setFixedWidth(76);
    cells->addWidget(published);
    auto* actions = new QWidget;
    actions->setFixedWidth(150);
    auto* keys = kit::row_layout(actions, static_cast<int>(kit::rem(0.25f)));
    keys->addStretch(1);
    const auto action = version_action(view, detail, version);
    // i is the row's position on the shown page, not in the whole list, so the same number stands
    // for another version after paging or filtering.
    auto spec = key::KeySpec("detail-version-install", i)
                    .label(i18n::text(action.label_id))
                    .icon(action.switch_icon ? assets::UiIcon::ChevronsUpDown : assets::UiIcon::Download)
                    .disabled(action.disabled)
                    .busy(action.busy)
                    .size(key::KeySize::Small);
    // An action without an intent leaves the key with no click handler, whether or not it is also
    // disabled.
    if (action.click) {
      spec = std::move(spec).on_click([weak, intent = *action.click, this] {
        if (auto v = weak.lock()) v->send(intent, window());
      });
    }
    keys->addWidget(key_of(std::move(spec)));
    if (row.file != nullptr) {
      const auto tooltip =
          i18n::current_loader().format("project-download-version-file", {{"size", size_label(row.file->size)}});
      keys->addWidget(key_of(key::KeySpec("detail-version-save", i)
                                 .label(i18n::text("project-save-as"))
                                 .tooltip(tooltip)
                                 .size(key::KeySize::Small)
                                 .on_click([weak, this, id = version.id, file = row.file->filename] {
                                   // The id and file name are those of the row as drawn; the
                                   // project's title is read from the view at the moment of the
                                   // click.
                                   if (auto v = weak.lock())
                                     v->send({DetailIntent::SaveAs{id, file, v->title()}}, window());
                                 })));
    }
    cells->addWidget(actions);
    column->addWidget(line);
  }
  if (page.pages > 1) {
    auto* pager = new QWidget;
    auto* keys = kit::row_layout(pager, static_cast<int>(kit::rem(0.25f)));
    keys->addStretch(1);
    for (const auto& item : page_items(static_cast<std::uint32_t>(page.page), static_cast<std::uint32_t>(page.pages))) {
      // An item without a page number is a gap between page keys, drawn as plain text that cannot
      // be clicked.
      if (!item.page) {
        keys->addWidget(muted_line("…", colors, 0.875f));
        continue;
      }
      // Pages count from zero inside the program, so p = 0 is labelled "1" while its click passes
      // 0 to the view.
      const std::uint32_t p = *item.page;
      keys->addWidget(key_of(key::KeySpec("detail-page", p)
                                 .label(std::to_string(p + 1))
                                 .size(key::KeySize::Small)
                                 .kind(p == page.page ? key::KeyFace::Orange : key::KeyFace::Bare)
                                 .on_click([weak, p] {
                                   if (auto v = weak.lock()) v->show_versions_page(p);
                                 })));
    }
    keys->addStretch(1);
    column->addWidget(pager);
  }
  return box;
}

QWidget* DetailPage::gallery(ProjectDetailView&, const ProjectDetail& detail) {
  const auto colors = kit::body();
  auto* box = new QWidget;
  auto* flow = new kit::FlowLayout(box, static_cast<int>(kit::rem(1.0f)), static_cast<int>(kit::rem(1.0f)));
  std::weak_ptr<ProjectDetailView> weak = view_;
  const auto& pictures = detail.project.gallery;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // The index is copied into the handler and refers to the project's gallery, the same list that
    // PictureViewer::refresh() reads from.
    auto* card = new ClickBox([weak, i] {
      if (auto v = weak.lock()) v->open_picture(i);
    });
    card->setObjectName(QStringLiteral("detail-gallery-%1").arg(i));
    card->setFixedWidth(300);
    auto* column = column_of(card, static_cast<int>(kit::rem(0.5f)));
    // The card loads the picture's url, while the viewer loads raw_url.
    auto* picture = new pictures::PictureView(&pictures::caches().standard(), pictures::Source::web(pictures[i].url));
    picture->set_cover(true);
    picture->set_radius(12);
    picture->setFixedSize(300, 150);
    // Lets a press on the picture reach the card, whose handler opens the viewer.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(picture);
    if (!pictures[i].title.empty()) {
      column->addWidget(kit::text_label(pictures[i].title, kit::ui_font(kit::rem(0.875f), 500), colors.ink));
    }
    if (!pictures[i].description.empty()) {
      auto* description = kit::wrapped_label(pictures[i].description, colors.muted, 0.75f);
      // Limits the text to about three lines at a line height of 1.4, so a long description cannot
      // stretch its card: if rem(0.75f) is 12, the limit is 12 * 1.4 * 3 = 50.4, cut to 50 pixels.
      description->setMaximumHeight(static_cast<int>(kit::rem(0.75f) * 1.4f * 3));
      column->addWidget(description);
    }
    // A picture for which gallery_date() returns nothing simply has no date line.
    if (auto date = gallery_date(pictures[i].created)) {
      auto* line = muted_line(*date, colors, 0.75f);
      line->setObjectName(QStringLiteral("detail-gallery-date-%1").arg(i));
      column->addWidget(line);
    }
    flow->addWidget(card);
  }
  return box;
}

}  // namespace tervane_ui::features::discover::project_detail
