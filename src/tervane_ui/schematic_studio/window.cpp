/*
 * Builds the studio window around one `StudioView` and keeps its widgets in step with it. The
 * window fills in the dialogs and launchers the host left unset, creates and connects the view,
 * then hands it to the body. Changes of the view are gathered into one refresh per event loop
 * turn, which runs through header, viewport and inspector in that order. The viewport swaps the
 * viewer's widget with the empty panel and places the read-out bar and inspection card over it by
 * hand. All widgets hold the view by reference, so teardown deletes them before the view.
 */
#include "tervane_ui/schematic_studio/window.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/dialogs/factories.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"
#include "tervane_ui/schematic_studio/history.hpp"
#include "tervane_ui/schematic_studio/inspect_card.hpp"
#include "tervane_ui/schematic_studio/inspector.hpp"
#include "tervane_ui/schematic_studio/launchers.hpp"
#include "tervane_ui/schematic_studio/ops.hpp"
#include "tervane_ui/schematic_studio/readout.hpp"

namespace tervane_ui::schematic_studio {
namespace {

// Used both for the layout's margins and to work the window's width back out in
// `StudioBody::resizeEvent`; the two must agree.
constexpr int kWindowPadding = 12;
constexpr int kTitleHeight = 32;

// The studio's own confirmations and bodies where the host supplies none.
void fill_defaults(QWidget* host, Launchers& launchers, InspectorBodies& bodies) {
  // The callbacks can outlive the window, so they hold a guarded pointer and do nothing once it is
  // gone.
  const QPointer<QWidget> anchor(host);
  if (!launchers.ask_delete) {
    launchers.ask_delete = [anchor](StudioView& view) {
      if (anchor) ops::ask_delete(anchor->window(), view);
    };
  }
  if (!launchers.keep_only) {
    launchers.keep_only = [anchor](StudioView& view, const std::string& keep) {
      if (!anchor) return;
      const auto rows = ops::duplicate_rows(view);
      if (!rows) return;
      for (const auto& row : *rows) {
        // Only a path that has its own row among the duplicates leads to a question; for any other
        // `keep` the loop ends without one.
        if (row.path == keep) {
          ops::ask_keep_only(anchor->window(), view, keep, row.others);
          return;
        }
      }
    };
  }
  if (!bodies.duplicates) {
    bodies.duplicates = [](StudioView& view) -> QWidget* { return new ops::DuplicatesSection(view); };
  }
  if (!bodies.history) {
    // Copies the clock at this moment, so the host must have set `bodies.now` before the defaults
    // are filled.
    bodies.history = [now = bodies.now](StudioView& view) -> QWidget* {
      return new history::HistoryTab(view, now, inspector::operation_label);
    };
  }
}

// The studio's own form dialogs, shown in this window, for every factory the host leaves unset.
StudioDialogs with_default_dialogs(StudioDialogs given, QWidget* window, const runtime::Worker& worker) {
  StudioDialogs own = dialogs::studio_dialogs(window);
  if (!given.convert) given.convert = std::move(own.convert);
  if (!given.metadata) given.metadata = std::move(own.metadata);
  if (!given.pack_path) given.pack_path = std::move(own.pack_path);
  if (!given.png_export) given.png_export = std::move(own.png_export);
  if (!given.close) given.close = std::move(own.close);
  if (!given.replace) {
    // The worker is captured by copy and the window is guarded. Once the window is gone the caller
    // gets an empty weak_ptr instead of a dialog.
    given.replace = [at = QPointer<QWidget>(window), worker](ReplaceSetup setup) -> std::weak_ptr<ReplacePort> {
      return at ? dialogs::replace::show(at.data(), worker, std::move(setup)) : std::weak_ptr<ReplacePort>{};
    };
  }
  return given;
}

}  // namespace

StudioViewport::StudioViewport(StudioView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("studio-viewport"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  empty_ = new QLabel(qs(i18n::text("studio-viewport-empty")), this);
  empty_->setObjectName(QStringLiteral("studio-viewport-empty"));
  static_cast<QLabel*>(empty_)->setAlignment(Qt::AlignCenter);
  static_cast<QLabel*>(empty_)->setWordWrap(true);
  stack->addWidget(empty_);
  shown_ = empty_;
  // The bar and the card are children but not in the layout, so they can float over the viewer;
  // `place()` sets their geometry.
  bar_ = new ReadOutBar(this);
  bar_->hide();
  card_ = new InspectCard(view_, this);
  card_->hide();
  refresh();
}

// Settles which widget fills the viewport, then updates the bar and the card, and places them last
// because their sizes depend on what they show.
void StudioViewport::refresh() {
  QWidget* wanted = empty_;
  if (Viewer* viewer = view_.viewer()) {
    if (QWidget* own = viewer->widget()) wanted = own;
  }
  // If the old viewer took its widget with it, `shown_` reads null and differs from `wanted`, so
  // the swap still runs.
  if (wanted != shown_) {
    // The empty label stays in the layout for good and is only hidden; a viewer's widget is taken
    // out.
    if (shown_ != empty_ && shown_ != nullptr) layout()->removeWidget(shown_);
    if (wanted != empty_) {
      wanted->setParent(this);
      layout()->addWidget(wanted);
      wanted->show();
    } else if (shown_ != empty_ && shown_ != nullptr) {
      // A viewer's widget leaves with its viewer; until then it is not shown.
      shown_->hide();
    }
    empty_->setVisible(wanted == empty_);
    shown_ = wanted;
  }
  // Colour and font are read again on each refresh, so a changed style reaches the empty label
  // without building it anew.
  const kit::Body body = kit::body();
  QPalette palette = empty_->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(body.muted));
  empty_->setPalette(palette);
  empty_->setFont(kit::ui_font(kit::rem(0.875f)));
  if (const auto read = readout::read_out(view_)) {
    bar_->set(*read);
    bar_->show();
  } else {
    bar_->hide();
  }
  // The inspection card stands where the bar would while the viewer holds an inspected block.
  const Viewer* viewer = view_.viewer();
  const ViewerFacts facts = viewer != nullptr ? viewer->facts() : ViewerFacts{};
  // Both are needed: an inspected block is not shown until the viewer also has a picture.
  if (facts.ready && facts.inspected) {
    card_->show_block(*facts.inspected);
    card_->show();
  } else {
    card_->hide();
  }
  place();
}

// Positions whichever overlays are not hidden. `isHidden` is true only for a widget that was
// explicitly hidden or never shown, so this also works before the window itself is on screen.
void StudioViewport::place() {
  if (!card_->isHidden()) {
    const Viewer* viewer = view_.viewer();
    const ViewerFacts facts = viewer != nullptr ? viewer->facts() : ViewerFacts{};
    // Space kept free at the bottom, chosen by whether the slicing controls are in use, as for the
    // bar below.
    const float reserve = static_cast<float>(facts.slicing ? readout::kBottomSlicing : readout::kBottom);
    const auto rect = facts.inspected ? facts.inspected->rect : std::nullopt;
    const auto where = inspect_card::placement(rect, static_cast<float>(facts.width),
                                               static_cast<float>(facts.height), reserve);
    card_->setGeometry(inspect_card::box(where, card_->wanted_height(), static_cast<float>(facts.height)));
    // A viewer's widget that joins later is stacked above its siblings, so the overlays are raised
    // again each time.
    card_->raise();
  }
  if (bar_->isHidden()) return;
  bar_->setGeometry(readout::bar_box(size(), bar_->sizeHint(), bar_->shown().slicing));
  bar_->raise();
}

void StudioViewport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void StudioViewport::paintEvent(QPaintEvent* /*event*/) {
  // A viewer's widget fills the area itself; the rounded panel is only drawn behind the empty
  // text.
  if (shown_ != empty_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(kit::rounded(QRectF(rect()), 6), kit::qcolor(kit::body().panel));
}

StudioBody::StudioBody(StudioView& view, Launchers launchers, InspectorBodies bodies, QWidget* parent)
    : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("schematic-studio"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  header_ = new HeaderBar(view_, std::move(launchers), this);
  column->addWidget(header_);
  auto* row = new QHBoxLayout;
  row->setSpacing(static_cast<int>(kit::rem(0.75f)));
  viewport_ = new StudioViewport(view_, this);
  // Has to come before `bodies` is moved into the inspector below.
  viewport_->card().set_replace(bodies.replace_for);
  row->addWidget(viewport_, 1);
  inspector_ = new InspectorColumn(view_, std::move(bodies), this);
  // A starting width only; the first resize event replaces it with one based on the window.
  inspector_->setFixedWidth(inspector::column_width(0));
  row->addWidget(inspector_, 0);
  column->addLayout(row, 1);
  // A burst of changes costs one refresh: the first sets `pending_` and starts a zero timer, and
  // the others return early. With `this` as context, neither the connection nor the timer can fire
  // after the body is gone.
  QObject::connect(&view_, &StudioView::changed, this, [this] {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
  });
  refresh();
}

void StudioBody::refresh() {
  // Cleared first, so a change signalled while the refresh runs schedules another one instead of
  // being lost.
  pending_ = false;
  // The view is prepared before the three parts read it.
  view_.prepare(window());
  header_->refresh();
  viewport_->refresh();
  inspector_->refresh();
}

// With 12 pixels of padding on each side, a window 1024 wide gives a body of 1000; adding 24 asks
// the rule about 1024 again.
void StudioBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window's width less its padding is this body's: add it back for the rule's window width.
  inspector_->setFixedWidth(inspector::column_width(width() + 2 * kWindowPadding));
}

StudioWindow::StudioWindow(runtime::Worker worker, std::string game, std::string folder,
                           std::optional<std::string> file, StudioWindowHooks hooks, Connection connection,
                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("studio-window"));
  setWindowTitle(qs(i18n::text("studio-window-title")));
  StudioHooks view_hooks;
  view_hooks.on_open = std::move(hooks.on_open);
  view_hooks.on_action = std::move(hooks.on_action);
  view_hooks.make_viewer = std::move(hooks.make_viewer);
  // The worker is copied into the default dialogs here, before the next statement moves it into
  // the view.
  StudioDialogs dialogs = with_default_dialogs(std::move(hooks.dialogs), this, worker);
  view_ = std::make_unique<StudioView>(std::move(worker), std::move(game), std::move(folder), /*windowed=*/true,
                                       std::move(view_hooks));
  view_->set_dialogs(std::move(dialogs));
  view_->connect(std::move(connection));
  if (file) view_->select_file(*file);

  // A window of its own needs its own layer for the confirmations; inside a page the page's serves.
  if (parent == nullptr) new kit::OverlayRoot(this);
  // Both fill steps must run while the hooks are still whole, since the body takes them by move
  // further down. The studio's defaults go in first, then `launchers::fill` sees the result.
  fill_defaults(this, hooks.launchers, hooks.bodies);
  launchers::fill(hooks.launchers, hooks.bodies);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title_ = new QLabel(qs(i18n::text("studio-window-title")), this);
  title_->setObjectName(QStringLiteral("studio-window-title"));
  title_->setAlignment(Qt::AlignCenter);
  title_->setFixedHeight(kTitleHeight);
  title_->setFont(kit::ui_font(kit::rem(0.875f), 500));
  column->addWidget(title_);
  auto* area = new QVBoxLayout;
  area->setContentsMargins(kWindowPadding, kWindowPadding, kWindowPadding, kWindowPadding);
  body_ = new StudioBody(*view_, std::move(hooks.launchers), std::move(hooks.bodies), this);
  area->addWidget(body_);
  column->addLayout(area, 1);
}

// Left to Qt, the child widgets would be deleted by the QWidget base destructor, which runs after
// the members are destroyed, and so after the view they refer to.
StudioWindow::~StudioWindow() {
  // The widgets read the view: they go first, then the view closes its channel.
  delete body_;
  view_.reset();
}

void StudioWindow::paintEvent(QPaintEvent* /*event*/) {
  const kit::Body body = kit::body();
  QPainter painter(this);
  painter.fillRect(rect(), kit::qcolor(body.page));
  painter.setPen(kit::qcolor(body.hairline));
  // Drawn on the title bar's last pixel row: with a height of 32 that is y = 31.
  painter.drawLine(0, kTitleHeight - 1, width(), kTitleHeight - 1);
}

}  // namespace tervane_ui::schematic_studio
