/*
 * Builds the wardrobe page from a preview column and a library column, and keeps both in step with
 * one `Wardrobe`. A click calls the wardrobe or sends it an action; its `changed` signal then runs
 * `refresh()`, which pushes the new state into the key strip, the status rows and the skin tiles.
 * Skin entries are matched by id and model and reused between refreshes, which keeps open menus
 * alive. Callbacks that run later hold guarded pointers and test them first. The window's width
 * decides whether the columns are stacked or stand side by side in scroll areas.
 */
#include "tervane_ui/wardrobe/render.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/wardrobe/editor_view.hpp"

namespace tervane_ui::wardrobe {

namespace {

using key::KeyButton;
using key::KeyFace;
using key::KeySpec;

QLabel* small_text(std::string_view text = {}) {
  auto* label = kit::text_label(text, kit::ui_font(kit::rem(0.8125f)), kit::body().muted);
  // Wrapping lets a long sentence grow downwards inside the preview column, whose width is fixed.
  label->setWordWrap(true);
  return label;
}

// Giving the host to the constructor installs the layout on it, so the host must not have a layout
// yet.
QVBoxLayout* column_layout(QWidget* host, int spacing) {
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A failure sentence over its technical-details key.
QWidget* failure_row(QLabel*& text, KeyButton*& technical) {
  // The label and the key start blank and go back to the caller through the reference parameters,
  // so that `refresh_status` can fill them when a failure arrives. The row has no parent until it
  // is added to a layout.
  auto* row = new QWidget;
  auto* layout = column_layout(row, 2);
  text = small_text();
  technical = new KeyButton(KeySpec("wardrobe-technical"));
  layout->addWidget(text);
  layout->addWidget(technical, 0, Qt::AlignLeft);
  return row;
}

// The frame all tiles share: a 2 px border whose colour tells the state, rounded corners.
void paint_frame(QPainter& p, const QRectF& box, bool selected, bool hovered, bool focused) {
  const kit::Body colours = kit::body();
  const qreal radius = kit::rem(0.375f);
  kit::Color border = colours.hairline;
  // One colour has to tell three states, so the order matters: selected wins over focused, and
  // focused over hovered. A selected tile under the pointer stays orange.
  if (selected) {
    border = colours.orange;
  } else if (focused) {
    border = colours.ink;
  } else if (hovered) {
    border = colours.muted;
  }
  p.setPen(QPen(kit::qcolor(border), 2.0));
  p.setBrush(Qt::NoBrush);
  // The pen is centred on the path, so moving the path in by 1 px, half the pen's width, keeps the
  // whole border inside the widget instead of clipping its outer half.
  p.drawPath(kit::rounded(box.adjusted(1, 1, -1, -1), radius));
}

// A fixed-size frame that is clicked, hovered and focused like a key.
class TileBase : public QWidget {
 public:
  explicit TileBase(std::function<void()> on_click) : on_click_(std::move(on_click)) {
    setFixedSize(tile_width, tile_height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  bool hovered() const { return underMouse(); }
  // A click focuses the tile as well, so the focus border is kept for focus that arrived by Tab or
  // Backtab.
  bool focus_shown() const { return hasFocus() && shown_by_keys_; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release counts only inside the tile, so pressing and then dragging off it cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_) on_click_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        on_click_) {
      on_click_();
      event->accept();
      return;
    }
    // The base class ignores keys it has no use for, which lets them travel on to the parent,
    // Escape among them.
    QWidget::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    // Decided anew each time the focus arrives: a click, a `setFocus` from code or the window
    // becoming active again clears the flag.
    shown_by_keys_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
  }
  void focusOutEvent(QFocusEvent*) override { update(); }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  std::function<void()> on_click_;
  bool shown_by_keys_ = false;
};

}  // namespace

// The add tile: a plus over "Add skin" and "Choose or drop a PNG".
class AddTile final : public TileBase {
 public:
  explicit AddTile(std::function<void()> on_click) : TileBase(std::move(on_click)) {
    setObjectName(QStringLiteral("wardrobe-import"));
    setAccessibleName(qs(i18n::text("wardrobe-add")));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const kit::Body colours = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    // Hover shows in the fill of this tile, so the frame below is told false for it, and also for
    // selected, a state the add tile does not have.
    p.setBrush(kit::qcolor(hovered() ? colours.page : colours.panel));
    p.drawPath(kit::rounded(box.adjusted(1, 1, -1, -1), kit::rem(0.375f)));
    paint_frame(p, box, false, false, focus_shown());
    // Drawn for the screen's pixel ratio, so the 20 px plus stays sharp on dense displays.
    const QPixmap plus =
        kit::icon(assets::path(assets::UiIcon::Plus), kit::qcolor(colours.ink), {20, 20}, devicePixelRatioF());
    const QFont title = kit::ui_font(kit::rem(0.8125f), 500);
    const QFont hint = kit::ui_font(kit::rem(0.6875f));
    const int title_height = QFontMetrics(title).height();
    const int hint_height = QFontMetrics(hint).height() * 2;
    const int gap = 6;
    // The block is centred as a whole: plus, gap, title, 2 px and two hint lines. A title 16 px
    // high and hint lines of 13 px give 20 + 6 + 16 + 2 + 26 = 70, and half of the height left
    // over goes above the plus.
    const int total = 20 + gap + title_height + 2 + hint_height;
    int y = (height() - total) / 2;
    p.drawPixmap(QPointF((width() - 20) / 2.0, y), plus);
    y += 20 + gap;
    p.setFont(title);
    p.setPen(kit::qcolor(colours.ink));
    p.drawText(QRect(4, y, width() - 8, title_height), Qt::AlignCenter, qs(i18n::text("wardrobe-add")));
    y += title_height + 2;
    p.setFont(hint);
    p.setPen(kit::qcolor(colours.muted));
    p.drawText(QRect(6, y, width() - 12, hint_height), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               qs(i18n::text("wardrobe-add-drop")));
  }
};

// A library skin's tile: its thumbnail, framed when tried on, with a check when worn.
class SkinTile final : public TileBase {
 public:
  explicit SkinTile(std::function<void()> on_click) : TileBase(std::move(on_click)) {}

  // Replaces everything the tile paints in one go. An empty picture is allowed and leaves the
  // plain display background inside the frame.
  void set(std::optional<QImage> picture, bool selected, bool worn) {
    picture_ = std::move(picture);
    selected_ = selected;
    worn_ = worn;
    update();
  }
  bool selected() const { return selected_; }
  bool worn() const { return worn_; }
  bool has_picture() const { return picture_.has_value(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const kit::Body colours = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const QPainterPath shape = kit::rounded(box.adjusted(1, 1, -1, -1), kit::rem(0.375f));
    p.setPen(Qt::NoPen);
    p.setBrush(kit::qcolor(colours.display));
    p.drawPath(shape);
    if (picture_ && !picture_->isNull()) {
      // The clip cuts the picture's square corners to the tile's rounded shape. It is dropped
      // again by `restore`, so the border and the badge are not cut.
      p.save();
      p.setClipPath(shape);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(box, *picture_);
      p.restore();
    }
    // Painted after the picture, which would otherwise cover the inner half of the border.
    paint_frame(p, box, selected_, hovered(), focus_shown());
    if (worn_) {
      // The worn badge: a filled circle with a check, a quarter rem from the top right corner.
      const qreal inset = kit::rem(0.25f);
      // With an inset of 4 and a tile 112 wide, the left edge is 112 - 4 - 20 = 88 and the circle
      // spans x 88 to 108.
      const QRectF badge(width() - inset - 20, inset, 20, 20);
      p.setPen(Qt::NoPen);
      p.setBrush(kit::qcolor(colours.ok));
      p.drawEllipse(badge);
      QPen tick(kit::qcolor(colours.on_orange), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(tick);
      p.setBrush(Qt::NoBrush);
      const QPointF c = badge.center();
      // The stroke runs from the left end down to the bend and up to the right end. Y grows
      // downwards, so 3.4 lies below the centre and -3.2 above it.
      const QPointF points[] = {c + QPointF(-4.5, 0.2), c + QPointF(-1.3, 3.4), c + QPointF(4.8, -3.2)};
      p.drawPolyline(points, 3);
    }
  }

 private:
  std::optional<QImage> picture_;
  bool selected_ = false;
  bool worn_ = false;
};

// One library skin's column: the tile, then its name and More key.
class SkinEntry final : public QWidget {
 public:
  SkinEntry(const QPointer<Wardrobe>& wardrobe, const std::string& id) : id_(id) {
    setObjectName(qs(fmt::format("wardrobe-entry-{}", id)));
    setFixedWidth(tile_width);
    auto* layout = column_layout(this, 4);
    // The callback owns a copy of the id and asks for the current trial at the moment of the
    // click, so it stays right while the entry is reused across refreshes.
    tile_ = new SkinTile([wardrobe, id] {
      if (!wardrobe) return;
      // A click on the skin tried on ends the trial.
      if (wardrobe->trial() == id) {
        wardrobe->try_on(std::nullopt);
      } else {
        wardrobe->try_on(id);
      }
    });
    tile_->setObjectName(qs(fmt::format("wardrobe-try-{}", id)));
    layout->addWidget(tile_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    name_ = kit::text_label("", kit::ui_font(kit::rem(0.8125f)), kit::body().ink);
    name_->setMinimumWidth(0);
    // With the text's width ignored, the layout may make the label narrower than a long name.
    // Otherwise the name would push the More key out of the fixed-width column, and each new text
    // could change the width it was cut to.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A bare key for now; `set` gives it its look and menu.
    more_ = new KeyButton(KeySpec("wardrobe-more"));
    row->addWidget(name_, 1);
    row->addWidget(more_);
    layout->addLayout(row);
  }

  // Used for new and reused entries alike, so it must overwrite whatever the previous refresh left
  // behind.
  void set(const LibrarySkin& skin, std::optional<QImage> picture, bool selected, bool worn,
           std::vector<kit::MenuEntry> menu) {
    // The full name is kept because the label holds a shortened one, and a later resize has to
    // shorten from the original.
    name_text_ = qs(skin.name);
    tile_->setAccessibleName(name_text_);
    tile_->set(std::move(picture), selected, worn);
    elide();
    // An open menu keeps the entries it was opened with.
    if (!more_->menu_open()) more_->apply(kit::more_key("wardrobe-more", std::move(menu), key::KeySize::Small));
  }
  bool menu_open() const { return more_->menu_open(); }
  SkinTile* tile() const { return tile_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    elide();
  }

 private:
  void elide() {
    const int room = std::max(0, name_->width());
    // Eliding to a width of 0 would leave no readable name, so a label without width is cut to the
    // tile's width less 32 instead; the next resize does it again with the real width.
    name_->setText(name_->fontMetrics().elidedText(name_text_, Qt::ElideRight, room > 0 ? room : tile_width - 32));
    name_->setToolTip(kit::plain_tooltip(name_text_));
  }

  std::string id_;
  SkinTile* tile_ = nullptr;
  QLabel* name_ = nullptr;
  KeyButton* more_ = nullptr;
  QString name_text_;
};

namespace {

// The offline form's frame: Escape inside it closes the form.
class OfflineFrame final : public QWidget {
 public:
  explicit OfflineFrame(std::function<void()> on_close) : on_close_(std::move(on_close)) {
    setObjectName(QStringLiteral("wardrobe-offline"));
    // Lets `refresh` put the focus on the frame itself when the form opens.
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Escape pressed in a child arrives here once the child has left it unhandled. Accepting it
    // ends its way up, so widgets further out do not react to the same press.
    if (event->key() == Qt::Key_Escape && on_close_) {
      on_close_();
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::function<void()> on_close_;
};

// A reorder action carries the complete order, so the menu starts from every id as it stands now.
std::vector<std::string> ids_of(const std::vector<LibrarySkin>& library) {
  std::vector<std::string> ids;
  ids.reserve(library.size());
  for (const auto& skin : library) ids.push_back(skin.id);
  return ids;
}

}  // namespace

// The bound is inclusive: a window exactly `two_columns_from` wide gets two columns.
bool two_columns(int window_width) { return window_width >= two_columns_from; }

// Builds the menu for the skin at `index` in the current library order. It is made anew on each
// refresh, since a skin's neighbours and its place decide which moves exist. A missing wardrobe or
// an index past the end gives an empty menu.
std::vector<kit::MenuEntry> skin_menu(const QPointer<Wardrobe>& wardrobe, std::size_t index,
                                      const QPointer<QWidget>& window) {
  std::vector<kit::MenuEntry> entries;
  if (!wardrobe || index >= wardrobe->library().size()) return entries;
  const auto& library = wardrobe->library();
  // Copied, because the entries run later, when the library may hold other skins or another order.
  const std::string id = library[index].id;
  // Wraps an action in a callback that owns it, so nothing is sent until the entry is chosen. The
  // wardrobe is tested at that moment, and a window that is gone is passed as null.
  const auto request = [wardrobe, window](WardrobeAction action) {
    return [wardrobe, window, action = std::move(action)] {
      if (wardrobe) wardrobe->request(action, window.data());
    };
  };
  // For skins a, b, c and index 1, moving up sends b, a, c and moving down sends a, c, b. The
  // first skin gets no up entry.
  if (index > 0) {
    auto ids = ids_of(library);
    std::swap(ids[index], ids[index - 1]);
    entries.emplace_back(i18n::text("wardrobe-up"), request(action::Reorder{.ids = std::move(ids)}));
  }
  // The last skin gets no down entry, so a library of one skin offers neither move.
  if (index + 1 < library.size()) {
    auto ids = ids_of(library);
    std::swap(ids[index], ids[index + 1]);
    entries.emplace_back(i18n::text("wardrobe-down"), request(action::Reorder{.ids = std::move(ids)}));
  }
  entries.emplace_back(i18n::text("wardrobe-rename"), [wardrobe, window, id] {
    if (wardrobe) wardrobe->rename(id, window.data());
  });
  entries.emplace_back(i18n::text("wardrobe-edit-skin"), [wardrobe, id] {
    if (wardrobe) wardrobe->edit_skin(id);
  });
  kit::MenuEntry remove(i18n::text("common-remove"), request(action::Remove{.id = id}));
  remove.dangerous = true;
  entries.push_back(std::move(remove));
  return entries;
}

std::vector<kit::MenuEntry> look_menu(const QPointer<Wardrobe>& wardrobe, const QPointer<QWidget>& window) {
  std::vector<kit::MenuEntry> entries;
  if (!wardrobe) return entries;
  const auto request = [wardrobe, window](WardrobeAction action) {
    // The entries below take their callback behind a shared pointer, unlike the plain callbacks
    // given in `skin_menu`.
    return std::make_shared<std::function<void()>>([wardrobe, window, action = std::move(action)] {
      if (wardrobe) wardrobe->request(action, window.data());
    });
  };
  const bool busy = wardrobe->busy();
  // The profile must be present, without a failure and not stale before an entry may build on what
  // it says.
  const bool usable = wardrobe->profile() && !wardrobe->profile_failure() && !wardrobe->stale();
  const std::optional<MojangProfile>& profile = wardrobe->profile();
  // Presence is tested first because `value()` throws on an empty optional. A profile can be
  // loaded and still have no active skin, and then there is nothing to save.
  const bool has_skin = profile.has_value() && profile.value().active_skin() != nullptr;
  entries.emplace_back(request(action::SaveCurrent{}), std::string(i18n::text("wardrobe-save-current")), std::nullopt,
                       false, false, busy || !usable || !has_skin);
  entries.emplace_back(request(action::ResetSkin{}), std::string(i18n::text("wardrobe-default")), std::nullopt, false,
                       false, busy || !usable);
  // This entry depends on `busy` alone: reloading is the way out of a failed, stale or missing
  // profile, so those states must not block it.
  entries.emplace_back(request(action::Reload{}), std::string(i18n::text("wardrobe-reload")), std::nullopt, false,
                       false, busy);
  return entries;
}

WardrobeView::WardrobeView(Wardrobe& wardrobe, QWidget* preview, QWidget* offline_dialog, platform::FilePanels& panels,
                           QWidget* parent)
    : QWidget(parent), wardrobe_(&wardrobe), panels_(panels) {
  setObjectName(QStringLiteral("wardrobe"));
  setAcceptDrops(true);
  root_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(static_cast<int>(kit::rem(1.5f)));
  // Both builders must run before `arrange`, which places the columns, and before `refresh`, which
  // touches the widgets they create.
  build_preview(preview);
  build_library(offline_dialog);
  arrange();
  // With the view as context, Qt drops the connection when the view is destroyed, so the lambda
  // cannot run on a dead view.
  QObject::connect(&wardrobe, &Wardrobe::changed, this, [this] { refresh(); });
  refresh();
}

void WardrobeView::build_preview(QWidget* preview) {
  // Created without a parent; `arrange` adopts it when it puts the column into a layout or a
  // scroll area.
  preview_column_ = new QWidget;
  preview_column_->setObjectName(QStringLiteral("wardrobe-preview"));
  preview_column_->setFixedWidth(preview_width);
  auto* column = column_layout(preview_column_, static_cast<int>(kit::rem(0.75f)));
  column->setAlignment(Qt::AlignTop);
  // The preview is optional; without one the column starts with the key strip.
  if (preview != nullptr) column->addWidget(preview);

  strip_ = new QWidget;
  auto* strip = new QHBoxLayout(strip_);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(static_cast<int>(kit::rem(0.5f)));
  QPointer<Wardrobe> wardrobe = wardrobe_;
  QPointer<WardrobeView> self(this);
  // This key is complete from the start, because its label and click never depend on the
  // wardrobe's state. The other three are bare until `refresh_strip` applies a label, a disabled
  // state and a click to them.
  revert_ = new KeyButton(KeySpec("wardrobe-trial-cancel")
                              .label(i18n::text("wardrobe-trial-reset"))
                              .kind(KeyFace::White)
                              .on_click([wardrobe] {
                                if (wardrobe) wardrobe->try_on(std::nullopt);
                              }));
  wear_ = new KeyButton(KeySpec("wardrobe-wear"));
  edit_ = new KeyButton(KeySpec("wardrobe-edit"));
  look_more_ = new KeyButton(KeySpec("wardrobe-look-more"));
  // Equal stretches on both sides keep the keys centred, whichever of them are visible.
  strip->addStretch(1);
  for (KeyButton* key : {revert_, wear_, edit_, look_more_}) strip->addWidget(key);
  strip->addStretch(1);
  column->addWidget(strip_);

  // The status rows all exist from the start in a fixed order. `refresh_status` just shows, hides
  // and fills them, so their order never depends on which one appeared first.
  auto* status = new QWidget;
  auto* block = column_layout(status, static_cast<int>(kit::rem(0.5f)));
  pending_ = small_text(i18n::text("wardrobe-pending"));
  pending_->setObjectName(QStringLiteral("wardrobe-pending"));
  retry_ = new KeyButton(KeySpec("wardrobe-retry-cape"));
  stale_row_ = new QWidget;
  auto* stale = column_layout(stale_row_, 2);
  stale_text_ = small_text(i18n::text("wardrobe-stale"));
  stale_row_->setObjectName(QStringLiteral("wardrobe-stale"));
  stale_technical_ = new KeyButton(KeySpec("wardrobe-stale-technical"));
  stale->addWidget(stale_text_);
  stale->addWidget(stale_technical_, 0, Qt::AlignLeft);
  reload_ = new KeyButton(KeySpec("wardrobe-reload"));
  profile_failure_row_ = failure_row(profile_failure_text_, profile_failure_technical_);
  failure_row_ = failure_row(failure_text_, failure_technical_);
  block->addWidget(pending_);
  block->addWidget(retry_, 0, Qt::AlignLeft);
  block->addWidget(stale_row_);
  block->addWidget(reload_, 0, Qt::AlignLeft);
  block->addWidget(profile_failure_row_);
  block->addWidget(failure_row_);
  column->addWidget(status);
}

void WardrobeView::build_library(QWidget* offline_dialog) {
  library_column_ = new QWidget;
  library_column_->setObjectName(QStringLiteral("wardrobe-library-column"));
  auto* column = column_layout(library_column_, static_cast<int>(kit::rem(0.75f)));
  column->setAlignment(Qt::AlignTop);
  // Kept so that `append_to_library` can add more widgets below the library section later.
  library_layout_ = column;
  QPointer<WardrobeView> self(this);

  // Without an offline dialog there is no frame, and `refresh` then treats the form as closed
  // whatever the wardrobe says.
  if (offline_dialog != nullptr) {
    offline_frame_ = new OfflineFrame([self] {
      if (self) self->close_offline_form();
    });
    auto* frame = column_layout(offline_frame_, static_cast<int>(kit::rem(0.75f)));
    auto* title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    title->addWidget(
        kit::text_label(i18n::text("wardrobe-edit-title"), kit::ui_font(kit::rem(0.9375f), 500), kit::body().ink), 1);
    title->addWidget(new KeyButton(kit::ghost("wardrobe-offline-cancel", i18n::text("common-cancel"), [self] {
      if (self) self->close_offline_form();
    })));
    frame->addLayout(title);
    frame->addWidget(offline_dialog);
    // Shown once here; from then on it appears and disappears together with the frame around it.
    offline_dialog->show();
    // Its inputs would take a dropped file's path as text; the wardrobe imports it instead.
    for (auto* input : offline_dialog->findChildren<QLineEdit*>()) input->setAcceptDrops(false);
    column->addWidget(offline_frame_);
  }

  editor_ = new EditorView(*wardrobe_, panels_);
  column->addWidget(editor_);

  library_section_ = new QWidget;
  auto* section = column_layout(library_section_, static_cast<int>(kit::rem(0.75f)));
  section->addWidget(kit::silk_label(i18n::text("wardrobe-library"), std::nullopt, kit::body()));
  grid_ = new QWidget;
  const int gap = static_cast<int>(kit::rem(0.75f));
  flow_ = new kit::FlowLayout(grid_, gap, gap);
  flow_->setContentsMargins(0, 0, 0, 0);
  add_tile_ = new AddTile([self] {
    if (self) self->pick_import();
  });
  // Placed first and never taken out, so the skins that `refresh_library` appends come after it.
  flow_->addWidget(add_tile_);
  section->addWidget(grid_);
  loading_ = small_text(i18n::text("wardrobe-loading"));
  section->addWidget(loading_);
  column->addWidget(library_section_);
}

void WardrobeView::append_to_library(QWidget* widget) { library_layout_->addWidget(widget); }

// Copies the wardrobe's state into the widgets. It runs from the constructor and on each `changed`
// signal, so its steps have to work on widgets that are already filled.
void WardrobeView::refresh() {
  if (!wardrobe_) return;
  const Wardrobe& wardrobe = *wardrobe_;
  // True only when the form is wanted and there is a frame to show it in; the later steps rely on
  // the frame when this is set.
  const bool form = wardrobe.offline_form() && offline_frame_ != nullptr;
  // Hiding the strip takes the focus from its keys: note it first.
  const bool from_edit = edit_->hasFocus();
  strip_->setVisible(!wardrobe.editor() && !wardrobe.offline_form());
  refresh_strip();
  refresh_status();
  if (offline_frame_ != nullptr) offline_frame_->setVisible(form);
  // The library, the form and the editor share one column, so the library gives way while either
  // of the others is open.
  library_section_->setVisible(!form && !wardrobe.editor());
  // Runs while the section is hidden too, so the tiles are up to date when it comes back.
  refresh_library();
  // The editor and the form take the focus when they open.
  if (form && from_edit) {
    // The focus moves only if it was on the edit key. A refresh that comes while the user types in
    // the form finds the focus elsewhere and leaves it there.
    offline_frame_->setFocus(Qt::OtherFocusReason);
  } else if (wardrobe.editor() && from_edit) {
    editor_->setFocus(Qt::OtherFocusReason);
  }
}

void WardrobeView::refresh_strip() {
  const Wardrobe& wardrobe = *wardrobe_;
  QPointer<Wardrobe> handle = wardrobe_;
  QPointer<QWidget> window(this->window());
  const bool busy = wardrobe.busy();
  const auto& library = wardrobe.library();
  const std::optional<std::string>& trial = wardrobe.trial();
  // A trial counts only while its skin is still in the library. If that skin was removed, the
  // strip falls back to the edit key instead of offering to wear something that is gone.
  const bool trying = trial.has_value() && std::ranges::find(library, trial.value(), &LibrarySkin::id) != library.end();
  revert_->setVisible(trying);
  wear_->setVisible(trying);
  edit_->setVisible(!trying);
  look_more_->setVisible(!trying && wardrobe.online());
  const bool profile_usable = wardrobe.profile() && !wardrobe.profile_failure() && !wardrobe.stale();
  if (trying) {
    // Offline, wearing needs no profile; online it needs one that is loaded, without a failure and
    // not stale.
    const bool can_wear = !wardrobe.online() || profile_usable;
    // The action keeps its own copy of the id, so the key wears the skin it was set up for even if
    // the trial changes before the click.
    const WardrobeAction wear = action::Wear{.id = trial.value()};
    wear_->apply(KeySpec("wardrobe-wear")
                     .label(i18n::text("wardrobe-trial-wear"))
                     .kind(KeyFace::Orange)
                     .disabled(busy || !can_wear)
                     .on_click([handle, window, wear] {
                       if (handle) handle->request(wear, window.data());
                     }));
    // The edit and look keys are hidden during a trial, so they keep their old settings until a
    // refresh after it ends.
    return;
  }
  QPointer<WardrobeView> self(this);
  edit_->apply(KeySpec("wardrobe-edit")
                   .label(i18n::text("wardrobe-edit"))
                   .kind(KeyFace::White)
                   .disabled(busy || (wardrobe.online() && !wardrobe.profile()))
                   .on_click([handle] {
                     if (handle) handle->open_editor();
                   }));
  // An open menu is left alone, so its entries do not change under the pointer. Offline the key is
  // hidden and needs no menu.
  if (!wardrobe.online() || look_more_->menu_open()) return;
  std::vector<kit::MenuEntry> entries = look_menu(handle, window);
  look_more_->apply(kit::more_key("wardrobe-look-more", std::move(entries)));
}

void WardrobeView::refresh_status() {
  const Wardrobe& wardrobe = *wardrobe_;
  QPointer<Wardrobe> handle = wardrobe_;
  QPointer<QWidget> window(this->window());
  const bool busy = wardrobe.busy();
  const bool editing = wardrobe.editor().has_value();
  pending_->setVisible(wardrobe.pending().has_value());
  // Hidden while the editor is open, though the key below is still applied, so it is ready when
  // the editor closes.
  retry_->setVisible(wardrobe.retry() && !editing);
  if (const auto& retry = wardrobe.retry()) {
    retry_->apply(KeySpec("wardrobe-retry-cape")
                      .label(i18n::text("wardrobe-retry-cape"))
                      .kind(KeyFace::White)
                      .disabled(busy)
                      .on_click([handle, window, retry = *retry] {
                        if (handle) handle->request(retry, window.data());
                      }));
  }
  stale_row_->setVisible(wardrobe.stale().has_value());
  // The key needs the failure's technical text, so it is applied only when there is one; a hidden
  // row keeps its old content.
  if (const auto& stale = wardrobe.stale()) {
    stale_technical_->apply(kit::technical("wardrobe-stale-technical", stale->technical, this));
  }
  // One key serves both the stale row and the profile failure row, as the remedy is the same.
  reload_->setVisible(wardrobe.stale() || wardrobe.profile_failure());
  reload_->apply(KeySpec("wardrobe-reload")
                     .label(i18n::text("wardrobe-reload"))
                     .kind(KeyFace::White)
                     .disabled(busy)
                     .on_click([handle, window] {
                       if (handle) handle->request(action::Reload{}, window.data());
                     }));
  profile_failure_row_->setVisible(wardrobe.profile_failure().has_value());
  if (const auto& failure = wardrobe.profile_failure()) {
    profile_failure_text_->setText(qs(failure->message));
    profile_failure_technical_->apply(kit::technical("wardrobe-technical", failure->technical, this));
  }
  // The editor has a failure row of its own, so this one stays hidden while editing to avoid
  // showing the sentence twice.
  failure_row_->setVisible(wardrobe.failure() && !editing);
  if (const auto& failure = wardrobe.failure()) {
    failure_text_->setText(qs(failure->message));
    failure_technical_->apply(kit::technical("wardrobe-technical", failure->technical, this));
  }
}

// Matches the library against the entries of the previous refresh. With entries a and b and a
// library of b and c, b is moved to `kept`, c is created, and a is left over in `entries_` and
// removed.
void WardrobeView::refresh_library() {
  const Wardrobe& wardrobe = *wardrobe_;
  loading_->setVisible(!wardrobe.is_listed());
  // Entries whose skin left while their menu was open wait in `leaving_`. Each refresh deletes
  // those whose menu has closed since.
  std::erase_if(leaving_, [](SkinEntry* entry) {
    if (entry->menu_open()) return false;
    entry->deleteLater();
    return true;
  });
  QPointer<QWidget> window(this->window());
  std::map<SkinKey, SkinEntry*> kept;
  const auto& library = wardrobe.library();
  for (std::size_t i = 0; i < library.size(); ++i) {
    const LibrarySkin& skin = library[i];
    // The model is part of the key because the thumbnail depends on it: a skin whose model changes
    // gets a new entry and its own picture.
    SkinKey key{skin.id, skin.model};
    SkinEntry* entry = nullptr;
    if (const auto found = entries_.find(key); found != entries_.end()) {
      entry = found->second;
      // Taking the entry out marks it as still in use; whatever remains in `entries_` after the
      // loop has left the library.
      entries_.erase(found);
    } else {
      entry = new SkinEntry(wardrobe_, skin.id);
    }
    // Stays empty while no thumbnail has been drawn for this id and model, and the tile then shows
    // its background.
    std::optional<QImage> picture;
    if (const auto drawn = wardrobe.skin_pictures().find(key); drawn != wardrobe.skin_pictures().end()) {
      picture = drawn->second;
    }
    entry->set(skin, std::move(picture), wardrobe.trial() == skin.id, wardrobe.worn().contains(skin.id),
               skin_menu(wardrobe_, i, window));
    kept.emplace(std::move(key), entry);
  }
  // Skins that left: gone at once, unless their menu is open.
  for (auto& [key, entry] : entries_) {
    // Taken out of the flow at once so that it leaves no gap. The widget itself lives on as a
    // child of the grid, which an open menu needs.
    flow_->removeWidget(entry);
    entry->hide();
    if (entry->menu_open()) {
      leaving_.push_back(entry);
    } else {
      // Deleted later rather than here, because this refresh may have been started by a click on
      // that very entry, which must survive until its handler returns.
      entry->deleteLater();
    }
  }
  entries_ = std::move(kept);
  // Put the entries in library order after the add tile, moving the widgets that stay.
  for (const auto& [key, entry] : entries_) flow_->removeWidget(entry);
  // The map is sorted by id and model, so the order on screen has to come from the library.
  // Emptying the flow of entries first and appending them again gives exactly that order.
  for (const auto& skin : library) {
    // `at` finds an entry for each skin, because the loop above put one into the map for each of
    // them.
    SkinEntry* entry = entries_.at({skin.id, skin.model});
    flow_->addWidget(entry);
    entry->show();
  }
}

// Looks through the entries by id alone, since the caller does not give a model. Returns null when
// no current entry has the id; entries waiting in `leaving_` are not found.
QWidget* WardrobeView::tile(const std::string& id) const {
  for (const auto& [key, entry] : entries_) {
    if (key.first == id) return entry->tile();
  }
  return nullptr;
}

void WardrobeView::close_offline_form() {
  if (!wardrobe_) return;
  // The offline form and the editor are closed through the same wardrobe call.
  wardrobe_->close_editor();
  // Hands the focus back to the key the form is opened with, so keyboard users are not left
  // without a focused widget once the frame is hidden.
  edit_->setFocus(Qt::OtherFocusReason);
}

// Files dropped together go out as one import action; an empty list sends nothing.
void WardrobeView::drop(std::vector<std::filesystem::path> paths) {
  if (!wardrobe_ || paths.empty()) return;
  wardrobe_->request(action::Import{.paths = std::move(paths)}, window());
}

void WardrobeView::pick_import() {
  // Tested before the panel opens, so nobody picks a file while the wardrobe is busy.
  if (!wardrobe_ || wardrobe_->busy()) return;
  QPointer<WardrobeView> self(this);
  platform::pick_path(panels_,
                      platform::OpenOptions{.folders = false,
                                            .several = false,
                                            .prompt = std::string(i18n::text("account-skin-pick-picture")),
                                            .start = {}},
                      [self](std::optional<std::filesystem::path> path) {
                        // The answer can arrive long after the click, when the view or the
                        // wardrobe may be gone. An empty path means nothing was picked.
                        if (!path || !self || !self->wardrobe_) return;
                        self->wardrobe_->request(action::Import{.paths = {std::move(*path)}}, self->window());
                      });
}

namespace {

// Keeps the local files of a drag and leaves out web addresses. An empty result tells the drag
// handlers that there is nothing here to take; the kind of file is not looked at.
std::vector<std::filesystem::path> local_files(const QMimeData* data) {
  std::vector<std::filesystem::path> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

void WardrobeView::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends the move and drop events only to a widget that accepted the enter event, so a drag
  // without local files is turned away here.
  if (!local_files(event->mimeData()).empty()) event->acceptProposedAction();
}

void WardrobeView::dragMoveEvent(QDragMoveEvent* event) {
  // Answered with the same test as on entering, so the cursor shows the same verdict all the way
  // across the view.
  if (!local_files(event->mimeData()).empty()) event->acceptProposedAction();
}

void WardrobeView::dropEvent(QDropEvent* event) {
  auto paths = local_files(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  drop(std::move(paths));
}

void WardrobeView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The view may have been moved into another window since it was last shown, so the window to
  // watch is looked up on each show.
  follow_window();
}

void WardrobeView::follow_window() {
  QWidget* host = window();
  if (host != watched_window_) {
    // Removed from the old window first; otherwise that window's events would keep arriving here.
    if (watched_window_) watched_window_->removeEventFilter(this);
    watched_window_ = host;
    if (host != nullptr) host->installEventFilter(this);
  }
  // The columns are set at once, as the window may already have its final size and send no resize
  // afterwards.
  if (host != nullptr) set_columns(two_columns(host->width()));
}

bool WardrobeView::eventFilter(QObject* watched, QEvent* event) {
  // The width of the whole window decides, not that of the view, so the choice does not depend on
  // how the page around the view is laid out.
  if (watched == watched_window_ && event->type() == QEvent::Resize) set_columns(two_columns(watched_window_->width()));
  // The base class returns false here, which lets the window handle its own resize as usual.
  return QWidget::eventFilter(watched, event);
}

void WardrobeView::set_columns(bool columns) {
  // A window being dragged sends many resizes, and `arrange` makes or discards scroll areas, so
  // the work is done only when the width crosses the bound.
  if (columns == columns_) return;
  columns_ = columns;
  arrange();
}

// Empties the root layout and places the same two columns for the current `columns_`. Deleting a
// layout item does not delete its widget, so the columns and all they contain survive the change.
void WardrobeView::arrange() {
  while (QLayoutItem* item = root_->takeAt(0)) delete item;
  if (columns_) {
    root_->setDirection(QBoxLayout::LeftToRight);
    preview_scroll_ = new kit::ScrollFrame("account-preview-scroll", preview_column_);
    preview_scroll_->setObjectName(QStringLiteral("account-preview-scroll"));
    // One rem wider than the fixed-width column inside, which leaves room beside it for a scroll
    // bar.
    preview_scroll_->setFixedWidth(preview_width + static_cast<int>(kit::rem(1.0f)));
    library_scroll_ = new kit::ScrollFrame("account-wardrobe-scroll", library_column_);
    library_scroll_->setObjectName(QStringLiteral("account-wardrobe-scroll"));
    root_->addWidget(preview_scroll_);
    // The stretch gives the library all the width that the fixed preview leaves.
    root_->addWidget(library_scroll_, 1);
    // Widgets added to a shown parent stay hidden until shown.
    for (QWidget* shown : {preview_column_, library_column_, static_cast<QWidget*>(preview_scroll_),
                           static_cast<QWidget*>(library_scroll_)}) {
      shown->show();
    }
    return;
  }
  root_->setDirection(QBoxLayout::TopToBottom);
  // Back from two columns: the columns leave their scroll areas, which go.
  for (QScrollArea** scroll : {&preview_scroll_, &library_scroll_}) {
    if (*scroll == nullptr) continue;
    // Takes the column out before the scroll area is deleted; a widget still inside would be
    // destroyed with it.
    QWidget* content = (*scroll)->takeWidget();
    // The view owns the column from here on. Changing the parent also hides a widget, which is why
    // both columns are shown again at the end.
    if (content != nullptr) content->setParent(this);
    (*scroll)->deleteLater();
    *scroll = nullptr;
  }
  root_->addWidget(preview_column_, 0, Qt::AlignTop | Qt::AlignLeft);
  // The stretch goes to the library, so spare height ends up below its content and the preview
  // keeps its natural height.
  root_->addWidget(library_column_, 1);
  preview_column_->show();
  library_column_->show();
}

}  // namespace tervane_ui::wardrobe
