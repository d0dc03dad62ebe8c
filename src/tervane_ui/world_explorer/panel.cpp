/*
 * Frames an interactive map with toolbars, pills, popovers and a selection card that float over
 * the map area instead of sitting in the panel's layout. MapView holds the state: handlers change
 * it or call helpers on it, its changed signal brings control back to sync(), and sync() refreshes
 * whatever no longer matches. To tell what that is, sync() builds a text fingerprint of what each
 * part shows and compares it with the one kept from the last build. place() then sizes and moves
 * the boxes by hand, so it has to run after their contents are settled, and again on every resize.
 * Popover visibility is itself state that sync() reads, so it is changed first and sync() called
 * afterwards.
 */
#include "tervane_ui/world_explorer/panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/pictures/map_icons.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/world_explorer/annotations.hpp"
#include "tervane_ui/world_explorer/canvas.hpp"
#include "tervane_ui/world_explorer/coordinates.hpp"
#include "tervane_ui/world_explorer/edit.hpp"
#include "tervane_ui/world_explorer/map_area.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/notices.hpp"
#include "tervane_ui/world_explorer/seed.hpp"
#include "tervane_ui/world_explorer/select.hpp"
#include "tervane_ui/world_explorer/view_controls.hpp"
#include "tervane_ui/world_explorer/xaero.hpp"

namespace tervane_ui::world_explorer {

namespace {

// Also bounds the selection card: sync_card() lets it grow from this width to one and a half times
// it, 280 to 420 pixels.
constexpr int popover_width = 280;
// The tallest the layer list gets before it scrolls; place() may shrink it further on a short map.
constexpr int layer_list_height = 320;
constexpr int pill_height = 28;
constexpr int dot_size = 8;
// In logical pixels: overlay_icon() multiplies it by the screen's ratio to get the real pixel
// count.
constexpr int icon_box = 20;
constexpr int toolbar_pad = 3;

// Layouts and moves take whole pixels, so the rem value is rounded to the nearest one instead of
// being cut off.
int px(float rem_value) { return static_cast<int>(std::lround(kit::rem(rem_value))); }

QLabel* small_label(const std::string& text, QWidget* parent, bool muted = false) {
  auto* label = new QLabel(qs(text), parent);
  // Folder and world names come from disk: never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setFont(kit::ui_font(kit::rem(0.75F)));
  // Wrapping suits the notes inside fixed-width popovers. Callers that need a single line, such as
  // the badges and the tool hint, turn it off again.
  label->setWordWrap(true);
  const auto body = kit::body();
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(muted ? body.muted : body.ink));
  label->setPalette(palette);
  return label;
}

// A row whose two ends are pushed apart: a label and its switch.
QWidget* switch_row(const std::string& id, const std::string& label, bool on, std::function<void()> toggle,
                    QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(qs(label), row);
  text->setFont(kit::ui_font(kit::rem(0.875F)));
  // The label takes all the spare width, which is what pushes the fader to the far end.
  layout->addWidget(text, 1);
  auto* fader = new controls::Fader(controls::FaderSpec(id, on, label, std::move(toggle)), row);
  layout->addWidget(fader, 0);
  return row;
}

// Gives a null pixmap when there are no pixels or when the buffer is not exactly width * height *
// 4 bytes. The check matters because QImage below takes the pointer on trust and would read past a
// shorter buffer. The width is widened to size_t first, so the product is worked out in that type.
QPixmap overlay_icon(tervane_plugin_api::map::MapIcon icon, qreal dpr) {
  const auto pixels = pictures::map_icon_pixels(icon);
  if (!pixels || !pixels->rgba || pixels->rgba->size() != std::size_t{pixels->width} * pixels->height * 4) return {};
  // The image borrows the bytes without copying them, so the pixmap has to be made while `pixels`
  // is still in scope.
  QImage image(pixels->rgba->data(), static_cast<int>(pixels->width), static_cast<int>(pixels->height),
               static_cast<qsizetype>(pixels->width) * 4, QImage::Format_RGBA8888);
  // Scaled to device pixels and then tagged with the ratio, so it stays sharp. At a ratio of 2 a
  // 32 by 16 icon becomes 40 by 20 device pixels and is drawn 20 by 10, its shape kept.
  auto scaled = image.scaled(QSize(icon_box, icon_box) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  auto pixmap = QPixmap::fromImage(scaled);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

// The attention dot beside the messages key.
class Dot : public QWidget {
 public:
  explicit Dot(QWidget* parent) : QWidget(parent) {
    setFixedSize(dot_size, dot_size);
    // The dot overlaps the corner of the messages key, so presses on it must fall through to the
    // key.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName("map-notices-dot");
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::qcolor(kit::body().orange));
    painter.drawEllipse(QRectF(rect()));
  }
};

QHBoxLayout* row_layout(QWidget* owner, int gap, Qt::Alignment align = Qt::AlignVCenter) {
  auto* layout = new QHBoxLayout(owner);
  // Clears only the layout's margins. Contents margins set on the owner itself, such as a
  // toolbar's padding, still apply around the row.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  layout->setAlignment(align);
  return layout;
}

// Holds a pill with the room a key keeps around its cap for its shadow, so both line up.
QWidget* beside_keys(QWidget* pill, QWidget* parent) {
  // The holder becomes the pill's parent and is what the row lays out. To take a pill away
  // together with the room around it, hide the holder, not the pill.
  auto* holder = new QWidget(parent);
  auto* column = new QVBoxLayout(holder);
  const auto margins = controls::Control::margins;
  column->setContentsMargins(0, margins.top(), 0, margins.bottom());
  column->setSpacing(0);
  pill->setParent(holder);
  column->addWidget(pill);
  return holder;
}

// Out of its popover's layout at once, so the popover takes the new content's size now; deleted
// after this event.
void retire(QWidget* content) {
  if (auto* layout = content->parentWidget() != nullptr ? content->parentWidget()->layout() : nullptr) {
    layout->removeWidget(content);
  }
  // Until the deferred deletion runs, the old content is still a child of the popover and would be
  // drawn along with the new.
  content->hide();
  content->deleteLater();
}

}  // namespace

// The short form picks between two looks: true gives a filled card, false a bare box that only
// groups its children.
Floating::Floating(QWidget* parent, bool card) : Floating(parent, card ? Look::Card : Look::Bare) {}

Floating::Floating(QWidget* parent, Look look) : QFrame(parent), look_(look) {
  setAttribute(Qt::WA_StyledBackground, false);
  // The padding sits on the widget, not on its layout, so row_layout() zeroing the layout's
  // margins leaves it in place.
  if (look_ == Look::Toolbar) setContentsMargins(toolbar_pad, toolbar_pad, toolbar_pad, toolbar_pad);
}

// Qt hands an ignored mouse or wheel event on to the parent widget. Accepting it here ends it at
// the box, so a press or scroll between two keys does not travel on to the panel.
void Floating::mousePressEvent(QMouseEvent* event) { event->accept(); }
void Floating::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void Floating::wheelEvent(QWheelEvent* event) { event->accept(); }

void Floating::paintEvent(QPaintEvent* event) {
  if (look_ == Look::Bare) return QFrame::paintEvent(event);
  const auto body = kit::body();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (look_ == Look::Toolbar) {
    // The page's own ground, nearly opaque: a white key stays a key over snow or sand.
    const auto ground = theme::spec::Body::of(body.tone).page;
    painter.setPen(QPen(kit::qcolor(body.hairline), 1));
    painter.setBrush(kit::qcolor(ground.with_alpha(0.86F)));
    // The half-pixel inset puts the centre of the 1-pixel pen in the middle of a pixel row. On the
    // bare rectangle the line would straddle two rows and blur under antialiasing.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    return;
  }
  painter.setPen(QPen(kit::qcolor(body.hairline), 1));
  painter.setBrush(kit::qcolor(theme::spec::over(body.panel, theme::spec::Body::of(body.tone).page)));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// Keeps a reference to the view and does not own it, so the view has to outlive the panel. Widgets
// are made empty here and get their labels, icons and handlers from the first sync(), which
// touches nearly all of them; a new widget that sync() or place() uses must therefore be created
// before the call at the end.
MapPanel::MapPanel(MapView& view, QWidget* parent) : QFrame(parent), view_(view) {
  setObjectName("world-map");
  auto* layout = new QVBoxLayout(this);
  // One pixel stays free on each side for the frame that paintEvent() draws; the map area covers
  // everything within it.
  layout->setContentsMargins(1, 1, 1, 1);
  area_ = new MapArea(view_, this);
  layout->addWidget(area_);
  // Lets eventFilter() see presses on the map, which close an open popover.
  area_->installEventFilter(this);
  setMinimumHeight(192);

  top_left_ = new Floating(this, Floating::Look::Toolbar);
  auto* top_left_row = row_layout(top_left_, px(0.75F));
  top_left_->setObjectName("map-toolbar-top-left");
  dimensions_ = new controls::PortTabs({}, top_left_);
  dimensions_->setObjectName("map-dimension");
  top_left_row->addWidget(dimensions_);
  place_key_ = new key::KeyButton(top_left_);
  top_left_row->addWidget(place_key_);

  top_right_ = new Floating(this, Floating::Look::Toolbar);
  auto* top_right_row = row_layout(top_right_, px(0.5F));
  top_right_->setObjectName("map-toolbar-top-right");
  bases_ = new controls::PortTabs({}, top_right_);
  bases_->setObjectName("map-base");
  top_right_row->addWidget(bases_);
  // One entry per map folder, opening under the key; Up, Down and Enter move and choose.
  xaero_key_ = new kit::SearchSelect({.id = "map-xaero-map", .width = 180, .searchable = false}, top_right_);
  top_right_row->addWidget(xaero_key_);

  bottom_left_ = new Floating(this);
  bottom_left_->setObjectName("map-status");
  auto* bottom_left_row = row_layout(bottom_left_, px(0.5F), Qt::AlignBottom);
  auto* notice_box = new Floating(bottom_left_, Floating::Look::Toolbar);
  auto* notice_layout = row_layout(notice_box, 0);
  // Leaves two pixels above and to the right of the key, where the attention dot sticks out.
  notice_layout->setContentsMargins(0, 2, 2, 0);
  notices_key_ = new key::KeyButton(notice_box);
  notice_layout->addWidget(notices_key_);
  // Not added to the layout: place() puts it on the key's corner by hand.
  dot_ = new Dot(notice_box);
  // Bottom-aligned, so the open jump form grows the pill upwards without stretching its neighbours.
  bottom_left_row->addWidget(notice_box, 0, Qt::AlignBottom);
  auto* coordinates_pill = new Floating(bottom_left_, true);
  coordinates_pill->setObjectName("map-coordinates-pill");
  coordinates_pill->setMinimumHeight(pill_height);
  coordinates_pill->setContentsMargins(0, 0, 0, 0);
  auto* coordinates_row = row_layout(coordinates_pill, 0, Qt::AlignCenter);
  coordinates_row->setContentsMargins(px(0.5F), 0, px(0.5F), 0);
  coordinates_ = new QLabel(coordinates_pill);
  coordinates_->setObjectName("map-cursor");
  coordinates_->setTextFormat(Qt::PlainText);
  coordinates_->setFont(kit::mono_font(kit::rem(0.75F)));
  coordinates_->setCursor(Qt::PointingHandCursor);
  coordinates_->installEventFilter(this);
  coordinates_row->addWidget(coordinates_);
  ensure_form(view_);
  // The form shares the pill with the coordinates label. sync() shows one or the other, depending
  // on whether the jump form is open.
  jump_form_ = new JumpForm(view_, coordinates_pill);
  jump_form_->hide();
  coordinates_row->addWidget(jump_form_);
  coordinates_pill_ = coordinates_pill;
  bottom_left_row->addWidget(beside_keys(coordinates_pill, bottom_left_), 0, Qt::AlignBottom);
  hint_pill_ = new Floating(bottom_left_, true);
  hint_pill_->setMinimumHeight(pill_height);
  auto* hint_row = row_layout(hint_pill_, 0, Qt::AlignCenter);
  hint_row->setContentsMargins(px(0.5F), 0, px(0.5F), 0);
  hint_ = small_label({}, hint_pill_, true);
  hint_->setObjectName("map-hint");
  hint_->setWordWrap(false);
  hint_row->addWidget(hint_);
  // sync() hides this holder when there is no hint, so the margins around the pill go with it.
  hint_holder_ = beside_keys(hint_pill_, bottom_left_);
  bottom_left_row->addWidget(hint_holder_, 0, Qt::AlignBottom);

  bottom_right_ = new Floating(this, Floating::Look::Toolbar);
  bottom_right_->setObjectName("map-toolbar-bottom-right");
  auto* bottom_right_row = row_layout(bottom_right_, px(0.5F));
  pop_out_key_ = new key::KeyButton(bottom_right_);
  bottom_right_row->addWidget(pop_out_key_);
  tools_key_ = new key::KeyButton(bottom_right_);
  bottom_right_row->addWidget(tools_key_);
  layers_key_ = new key::KeyButton(bottom_right_);
  bottom_right_row->addWidget(layers_key_);

  layers_ = new Floating(this, true);
  layers_->setObjectName("map-layer-popover");
  // Installed as the popover's own layout; the rebuild methods find it again through layout() and
  // put their content in it.
  new QVBoxLayout(layers_);
  layers_->hide();
  notices_ = new Floating(this, true);
  notices_->setObjectName("map-notice-popover");
  new QVBoxLayout(notices_);
  notices_->hide();
  tools_ = new Floating(this, true);
  tools_->setObjectName("map-tools-popover");
  new QVBoxLayout(tools_);
  tools_->hide();
  card_ = new Floating(this, true);
  card_->setObjectName("map-selection");
  auto* card_column = new QVBoxLayout(card_);
  card_column->setContentsMargins(px(0.5F), px(0.5F), px(0.5F), px(0.5F));
  card_->hide();
  // window() is asked when the click comes, not now, so the window passed on is the one the panel
  // is in at that moment.
  view_.on_create_at = [this](MapPoint point) { create_at(view_, point, window()); };
  view_.on_annotation_click = [this](MapPoint point) { map_annotation_click(view_, point, window()); };

  // Nothing has been signalled yet, so the first fill is a direct call; later ones come through
  // changed.
  connect(&view_, &MapView::changed, this, &MapPanel::sync);
  sync();
}

// Closing the other two first keeps at most one popover open. sync() has to come after the
// visibility changes: it reads them to mark the pressed key, build the content and place the box.
void MapPanel::toggle_layers() {
  notices_->hide();
  tools_->hide();
  layers_->setVisible(!layers_->isVisible());
  sync();
}

void MapPanel::toggle_notices() {
  layers_->hide();
  tools_->hide();
  notices_->setVisible(!notices_->isVisible());
  sync();
}

void MapPanel::toggle_tools() {
  layers_->hide();
  notices_->hide();
  tools_->setVisible(!tools_->isVisible());
  sync();
}

bool MapPanel::eventFilter(QObject* watched, QEvent* event) {
  // A press on the map closes an open popover, as a click outside any popover does.
  if (watched == area_ && event->type() == QEvent::MouseButtonPress &&
      (layers_->isVisible() || notices_->isVisible() || tools_->isVisible())) {
    layers_->hide();
    notices_->hide();
    tools_->hide();
    sync();
  }
  // A QLabel has no click signal of its own, so the release is caught here and turned into opening
  // the jump form.
  if (watched == coordinates_ && event->type() == QEvent::MouseButtonRelease) {
    open_jump(view_);
    jump_form_->focus_x();
  }
  // Neither case swallows the event. The base filter returns false, so the press that closes a
  // popover still reaches the map as well.
  return QFrame::eventFilter(watched, event);
}

// Runs on every change of the view, pointer moves included, so it works in steps of rising cost.
// The coordinates are always refreshed, the toolbars when their signature differs, and an open
// popover when its own text differs. The card and place() come last, since placing needs final
// sizes.
void MapPanel::sync() {
  if (view_.outcome) {
    // The edit's answer goes to its dialog after this frame, as a draw never changes the view.
    auto taken = std::move(*view_.outcome);
    // Emptied before the answer is delivered, so another sync() in between cannot hand the same
    // outcome over twice.
    view_.outcome.reset();
    // Passing `this` as the context drops the call if the panel is destroyed before the timer
    // fires.
    QTimer::singleShot(0, this, [this, taken = std::move(taken)] { edit_applied(view_, taken); });
  }
  ensure_form(view_);
  const auto& loader = i18n::current_loader();
  // Cheap to compare, costly to rebuild: the toolbars change only with these.
  const auto dimension = dimension_tab(view_);
  const auto bases = base_labels(view_);
  const bool picker = xaero_picker_shown(view_);
  const auto picker_label = picker ? xaero_picker_label(view_) : std::string();
  const bool placing = can_place(view_);
  const bool attention = needs_attention(view_);
  const auto hint = tool_hint(view_);
  // Must name whatever the block below depends on: a value missing here leaves the toolbars stale
  // when it alone changes. For pop_out it is enough to know whether it is set, since the key asks
  // the view again when clicked.
  std::string signature = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", dimension, view_.base, picker, picker_label,
                                      placing, view_.tools.placing_waypoint, view_.can_edit, attention,
                                      hint.value_or(""), static_cast<bool>(view_.pop_out));
  // The keys show whether their popover is open, so opening or closing one has to change the
  // signature too.
  signature += layers_->isVisible() ? "|layers" : "";
  signature += notices_->isVisible() ? "|notices" : "";
  signature += tools_->isVisible() ? "|tools" : "";
  for (const auto& label : bases) signature += "|" + label;
  if (picker) {
    for (const auto& id : view_.xaero_map_ids()) signature += "|" + id;
  }

  const bool jumping = view_.seed_form && view_.seed_form->jump_open;
  coordinates_->setText(qs(cursor_text(view_.hover)));
  coordinates_->setVisible(!jumping);
  jump_form_->setVisible(jumping);
  jump_form_->sync();
  // The form gets a little room above and below. The plain label needs none, as the pill's minimum
  // height already centres it.
  coordinates_pill_->layout()->setContentsMargins(px(0.5F), jumping ? px(0.25F) : 0, px(0.5F), jumping ? px(0.25F) : 0);
  // The signature always holds its separators, so it can never equal an empty stored one, and a
  // first run with nothing stored fills the toolbars.
  if (signature != shown_signature_) {
    shown_signature_ = std::move(signature);
    dimensions_->apply(controls::SegmentsSpec{.id = "map-dimension",
                                              .labels = dimension_labels(),
                                              .selected = dimension,
                                              .handler = [this](std::size_t i) { choose_dimension(view_, i); },
                                              .wrap = false});
    place_key_->setVisible(placing);
    place_key_->apply(key::KeySpec("map-place")
                          .label(loader.format(view_.tools.placing_waypoint ? "map-place-cancel" : "map-place"))
                          .size(key::KeySize::Small)
                          .disabled(!view_.can_edit)
                          .on_click([this] {
                            view_.tools.placing_waypoint = !view_.tools.placing_waypoint;
                            // The handler just flips the flag and signals. The label turns to its
                            // cancel text when the signal leads back to sync(), because
                            // placing_waypoint is part of the signature.
                            emit view_.changed();
                          }));
    bases_->setVisible(!bases.empty());
    bases_->apply(controls::SegmentsSpec{.id = "map-base",
                                         .labels = bases,
                                         .selected = view_.base,
                                         .handler = [this](std::size_t i) { choose_base(view_, i); },
                                         .wrap = false});
    xaero_key_->setVisible(picker);
    if (picker) {
      const auto options = xaero_picker_options(view_);
      const auto choice = view_.xaero_map_choice();
      kit::SelectSpec spec{.id = "map-xaero-map",
                           .items = {},
                           .selected = kit::no_choice,
                           .placeholder = {},
                           .confirm = [this](std::size_t position) { pick_xaero_map(view_, position); },
                           .width = 180,
                           .searchable = false,
                           .prompt = loader.format("map-xaero-choose")};
      // Folder names are the player's: the list draws them as plain text.
      for (const auto& option : options) {
        // Taken before the item is added, so the size is the index it is about to get: a match on
        // the third option finds two items and selects 2. With no match, no_choice stays. Items
        // must keep the order of the options, as confirm passes back a bare position.
        if (choice == option.id) spec.selected = spec.items.size();
        spec.items.push_back(option.label);
      }
      xaero_key_->apply(std::move(spec));
    }
    notices_key_->apply(key::KeySpec("map-notices")
                            .label(loader.format("map-notices"))
                            .icon(assets::UiIcon::Info)
                            .selected(notices_->isVisible())
                            .size(key::KeySize::Small)
                            .on_click([this] { toggle_notices(); }));
    dot_->setVisible(attention);
    hint_holder_->setVisible(hint.has_value());
    hint_->setText(qs(hint.value_or("")));
    pop_out_key_->setVisible(static_cast<bool>(view_.pop_out));
    pop_out_key_->apply(key::KeySpec("map-pop-out")
                            .icon(assets::UiIcon::Maximize)
                            .tooltip(loader.format("map-pop-out"))
                            .size(key::KeySize::Small)
                            .on_click([this] { view_.pop_out_clicked(); }));
    tools_key_->apply(key::KeySpec("map-tools")
                          .label(loader.format("map-tools"))
                          .selected(tools_->isVisible())
                          .size(key::KeySize::Small)
                          .on_click([this] { toggle_tools(); }));
    layers_key_->apply(key::KeySpec("map-layers")
                           .label(loader.format("map-layers"))
                           .selected(layers_->isVisible())
                           .size(key::KeySize::Small)
                           .on_click([this] { toggle_layers(); }));
  }
  // The popovers are rebuilt only when what they say changed, not on every pointer move.
  if (layers_->isVisible()) {
    const auto notes = layer_notes(view_);
    // Describes all that rebuild_layers() draws from the view; one row reads like
    // ";id:title:true:false:false". Anything new shown there has to be added here, or it will not
    // refresh while the popover is open.
    auto said = fmt::format("{}{}{}{}|{}|{}", notes.chunks_hidden, notes.structures_hidden, notes.fine_layers_hidden,
                            notes.estimated, view_.chunk_grid, view_.region_lines);
    for (const auto& group : overlay_groups(view_)) {
      said += "|" + group.heading.value_or("");
      for (const auto& row : group.rows) {
        said += fmt::format(";{}:{}:{}:{}:{}", row.id, row.title, row.on, row.unsupported, row.estimated);
      }
    }
    if (!layers_content_ || said != layers_said_) {
      layers_said_ = std::move(said);
      rebuild_layers();
    }
  } else {
    // A fresh text is never empty, so clearing the stored one makes the next opening rebuild the
    // content.
    layers_said_.clear();
  }
  if (notices_->isVisible()) {
    auto said = fmt::format("{}|{}|{}", problem_line(view_).value_or(""), retry_count(view_),
                            xaero_suggestion(view_).value_or(""));
    if (!notices_content_ || said != notices_said_) {
      notices_said_ = std::move(said);
      rebuild_notices();
    }
  } else {
    notices_said_.clear();
  }
  if (tools_->isVisible()) {
    const auto& tools = view_.tools;
    // The tools popover depends on whether a world is set, not which one, along with the three
    // modes and the finish key.
    auto said = fmt::format("{}|{}|{}|{}|{}", view_.world.has_value(), tools.adding_marker, tools.drawing_route,
                            tools.measuring, finish_route_shown(view_));
    if (!tools_content_ || said != tools_said_) {
      tools_said_ = std::move(said);
      rebuild_tools();
    }
  } else {
    tools_said_.clear();
  }
  sync_card();
  place();
}

void MapPanel::rebuild_tools() {
  // The old content leaves the layout before the new one enters, so the popover is measured with
  // one of them, not both.
  if (tools_content_) retire(tools_content_);
  auto* content = annotation_panel(view_, tools_);
  tools_content_ = content;
  tools_->layout()->addWidget(content);
  content->show();
}

void MapPanel::sync_card() {
  const auto card = world_explorer::selection_card(view_);
  if (!card) {
    card_->hide();
    // Forgotten along with the hiding, so selecting the same thing again builds its card anew.
    card_said_.clear();
    return;
  }
  auto said = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", card->title, card->estimated, card->subtitle.value_or(""),
                          card->detail.value_or(""), card->coordinates, card->source, card->editable, card->locked,
                          card->share.value_or(""), card->portal ? card->portal->line : "");
  // Equal text is not enough: the card must also be on screen. isVisible() is false while the
  // panel itself is not shown, so in that state the card is rebuilt on each call.
  if (card_content_ && said == card_said_ && card_->isVisible()) return;
  card_said_ = std::move(said);
  // The old content may hold the key whose click led here: it goes after this event.
  if (card_content_) {
    card_content_->hide();
    card_content_->deleteLater();
  }
  auto* content = card_widget(view_, *card, card_);
  // As wide as its keys need, within bounds a long title cannot push.
  content->setMinimumWidth(popover_width);
  content->setMaximumWidth(popover_width * 3 / 2);
  card_content_ = content;
  card_->layout()->addWidget(content);
  content->show();
  card_->show();
}

void MapPanel::rebuild_layers() {
  // The old content may hold the switch whose click led here: it goes after this event.
  if (layers_content_) retire(layers_content_);
  auto* content = new QWidget(layers_);
  layers_content_ = content;
  layers_->layout()->addWidget(content);
  content->setFixedWidth(popover_width);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(px(0.75F));
  const auto notes = layer_notes(view_);
  column->addWidget(switch_row("map-chunks", i18n::said("map-chunks"), view_.chunk_grid,
                               [this] { toggle_chunk_grid(view_); }, content));
  if (notes.chunks_hidden) column->addWidget(small_label(i18n::said("map-chunks-hidden"), content, true));
  column->addWidget(switch_row("map-regions", i18n::said("map-regions"), view_.region_lines,
                               [this] { toggle_region_lines(view_); }, content));

  auto* scroll = new QScrollArea(content);
  scroll->setObjectName("map-layer-list");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  // The list lies on the popover's own face.
  QPalette clear = scroll->palette();
  clear.setColor(QPalette::Window, Qt::transparent);
  clear.setColor(QPalette::Base, Qt::transparent);
  // Scroll area, viewport and list can each fill their own background, so all three are cleared;
  // one left out would cover the popover's face.
  for (QWidget* layer : {static_cast<QWidget*>(scroll), scroll->viewport(), list}) {
    layer->setPalette(clear);
    layer->setAutoFillBackground(false);
  }
  auto* groups_column = new QVBoxLayout(list);
  groups_column->setContentsMargins(0, 0, 0, 0);
  groups_column->setSpacing(px(0.75F));
  const qreal dpr = devicePixelRatioF();
  for (const auto& group : overlay_groups(view_)) {
    auto* box = new QWidget(list);
    auto* box_column = new QVBoxLayout(box);
    box_column->setContentsMargins(0, 0, 0, 0);
    box_column->setSpacing(px(0.5F));
    if (group.heading) box_column->addWidget(small_label(*group.heading, box, true));
    for (const auto& overlay : group.rows) {
      auto* row = new QWidget(box);
      row->setObjectName(qs("map-layer-row-" + overlay.id));
      auto* row_line = row_layout(row, px(0.5F));
      auto* icon = new QLabel(row);
      icon->setFixedSize(icon_box, icon_box);
      if (overlay.icon) icon->setPixmap(overlay_icon(*overlay.icon, dpr));
      row_line->addWidget(icon);
      auto* title = new QLabel(row);
      title->setFont(kit::ui_font(kit::rem(0.875F)));
      title->setMinimumWidth(0);
      // With its width hint ignored, the title takes what the badges and the fader leave over and
      // cannot widen the row.
      title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      // The font is set beforehand because the cut is measured with the label's own metrics. The
      // full title stays reachable in the tooltip.
      title->setText(title->fontMetrics().elidedText(qs(overlay.title), Qt::ElideRight, 150));
      title->setToolTip(qs(overlay.title));
      row_line->addWidget(title, 1);
      // Captures the current row by reference, so it may only be called within this turn of the
      // loop.
      const auto badge = [&](std::string_view id, std::string_view name) {
        auto* label = small_label(i18n::said(id), row, true);
        label->setObjectName(qs(name));
        label->setWordWrap(false);
        row_line->addWidget(label, 0);
      };
      if (overlay.unsupported) badge("map-not-supported", "map-layer-unsupported");
      if (overlay.estimated) badge("map-estimated", "map-layer-estimated");
      auto* fader = new controls::Fader(
          controls::FaderSpec("map-layer-" + overlay.id, overlay.on, overlay.title,
                              [this, id = overlay.id] { toggle_layer(view_, id); }),
          row);
      row_line->addWidget(fader, 0);
      box_column->addWidget(row);
    }
    groups_column->addWidget(box);
  }
  groups_column->addStretch(1);
  // Handed over once its layout is filled; Qt wants a scroll area's widget to have its layout
  // before this call.
  scroll->setWidget(list);
  scroll->setMaximumHeight(layer_list_height);
  // A list of 200 pixels is shown whole, one of 900 stops at 320 and scrolls. Each rebuild starts
  // from these bounds again, and place() then fits them to the map.
  scroll->setMinimumHeight(std::min(layer_list_height, list->sizeHint().height()));
  column->addWidget(scroll);
  // The list keeps where it was scrolled across rebuilds.
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
                   [this](int value) { layers_scroll_ = value; });
  // The scroll bar's range follows the list only once the layouts have run, and a value set
  // earlier could be clamped. The position is copied now because the new bar may report its own
  // start value through the connection above before the timer fires. With `scroll` as context, the
  // call is dropped if this list is replaced first.
  QTimer::singleShot(0, scroll, [scroll, value = layers_scroll_] { scroll->verticalScrollBar()->setValue(value); });
  if (notes.structures_hidden) column->addWidget(small_label(i18n::said("map-structures-hidden"), content, true));
  if (notes.fine_layers_hidden) column->addWidget(small_label(i18n::said("map-fine-layers-hidden"), content, true));
  if (notes.estimated) column->addWidget(small_label(i18n::said("map-estimated-note"), content, true));
  content->show();  // a child added to a shown popover stays hidden until told
}

// Shows up to three parts: the problem line, a retry key, and a suggested folder with the key to
// link it. The empty note appears when none of them applies, so a new part must join that last
// condition too.
void MapPanel::rebuild_notices() {
  if (notices_content_) retire(notices_content_);
  auto* content = new QWidget(notices_);
  notices_content_ = content;
  notices_->layout()->addWidget(content);
  content->setFixedWidth(popover_width);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(px(0.5F));
  const auto line = problem_line(view_);
  const auto count = retry_count(view_);
  const auto suggestion = xaero_suggestion(view_);
  if (line) {
    auto* label = small_label(*line, content);
    label->setObjectName("map-problem-line");
    column->addWidget(label);
  }
  if (count > 0) {
    auto* retry_key = new key::KeyButton(key::KeySpec("map-retry")
                                             .label(retry_label(view_))
                                             .size(key::KeySize::Small)
                                             .on_click([this] { retry(view_); }),
                                         content);
    column->addWidget(retry_key, 0, Qt::AlignLeft);
  }
  if (suggestion) {
    auto* label = small_label(i18n::current_loader().format("map-xaero-suggestion", {{"dir", *suggestion}}), content);
    label->setObjectName("map-xaero-suggestion");
    column->addWidget(label);
    auto* link = new key::KeyButton(key::KeySpec("map-xaero-link-key")
                                        .label(i18n::said("map-xaero-link"))
                                        .size(key::KeySize::Small)
                                        .on_click([this, folder = *suggestion] { view_.link_xaero(folder); }),
                                    content);
    column->addWidget(link, 0, Qt::AlignLeft);
  }
  if (!line && count == 0 && !suggestion) {
    auto* label = small_label(i18n::said("map-notices-empty"), content, true);
    label->setObjectName("map-notices-empty");
    column->addWidget(label);
  }
  content->show();
}

// Order matters: the toolbars are sized and moved first, since the popovers are hung from where
// the keys end up. It is safe to call repeatedly, because positions and sizes are worked out
// afresh from the panel's rectangle.
void MapPanel::place() {
  const int inset = px(0.75F);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  for (auto* box : {top_left_, top_right_, bottom_left_, bottom_right_}) box->adjustSize();
  top_left_->move(inner.left() + inset, inner.top() + inset);
  // QRect::right() is the last pixel inside, so the true edge is one further. In a panel 800 wide
  // that edge is 799; with an inset of 12 and a box of 200, the box starts at 587 and ends 12
  // pixels short of it.
  top_right_->move(inner.right() + 1 - inset - top_right_->width(), inner.top() + inset);
  // The pills' texts may have changed in this same update: their cached sizes go first.
  for (auto* nested : bottom_left_->findChildren<QWidget*>()) nested->updateGeometry();
  // Keeps the status row to seven tenths of the width, so a long hint leaves room for the keys at
  // the right: 798 inner pixels allow 558. The box is measured again afterwards, as both the cap
  // and the refreshed texts can change its size.
  bottom_left_->setMaximumWidth(std::max(1, inner.width() * 7 / 10));
  bottom_left_->adjustSize();
  bottom_left_->move(inner.left() + inset, inner.bottom() + 1 - inset - bottom_left_->height());
  bottom_right_->move(inner.right() + 1 - inset - bottom_right_->width(),
                      inner.bottom() + 1 - inset - bottom_right_->height());
  // Starts four pixels left of the key's last column, so the 8-pixel dot lies partly on the key
  // and partly beyond it.
  dot_->move(notices_key_->geometry().right() - dot_size + 2 + 2, 0);
  const int gap = px(0.5F);
  for (auto* popover : {layers_, notices_, tools_}) {
    // A hidden popover needs no measuring; opening it goes through sync(), which ends here again.
    if (!popover->isVisible()) continue;
    popover->layout()->setContentsMargins(gap + 4, gap + 4, gap + 4, gap + 4);
    popover->adjustSize();
  }
  // Both open above their key: the layers aligned to its right edge, the messages to its left.
  const QPoint layers_key = layers_key_->mapTo(this, QPoint(layers_key_->width(), 0));
  if (layers_->isVisible()) {
    // A short map, as a game page's is, gets a shorter layer list rather than a popover that
    // hangs past its own key.
    // The content on show: the one before may still wait for its deletion.
    if (auto* list = layers_content_ ? layers_content_->findChild<QWidget*>("map-layer-list") : nullptr) {
      const int room = std::max(0, layers_key.y() - gap - inset);
      // How far the popover exceeds the room above its key; negative when there is space to spare,
      // which lets a list that was shortened grow back.
      const int over = layers_->sizeHint().height() - room;
      const int whole = std::min(list->sizeHint().height(), layer_list_height);
      const int shown = std::min(whole, list->maximumHeight());
      // With a list of 320, a popover of 500 and room for 400, the excess is 100 and the list
      // drops to 220. It does not go below 96, or below its whole height if that is less, which
      // also keeps the lower bound of the clamp from passing the upper one.
      const int fitted = std::clamp(shown - over, std::min(96, whole), whole);
      // The minimum from the rebuild comes down as well, so it never ends up above the new
      // maximum.
      list->setMinimumHeight(std::min(fitted, list->minimumHeight()));
      list->setMaximumHeight(fitted);
      // The layouts above it learn the new bounds now, not on their next turn.
      for (QWidget* up = list->parentWidget(); up != nullptr && up != this; up = up->parentWidget()) {
        if (up->layout() != nullptr) up->layout()->activate();
      }
      layers_->resize(layers_->sizeHint());
    }
  }
  // The right edges line up: with a gap of 8 the popover is 280 plus twice 12, or 304 wide, and a
  // key ending at 700 puts it at 396. The zero bounds keep its top left corner inside the panel
  // when space runs out.
  layers_->move(std::max(0, layers_key.x() - layers_->width()), std::max(0, layers_key.y() - gap - layers_->height()));
  const QPoint tools_key = tools_key_->mapTo(this, QPoint(tools_key_->width(), 0));
  tools_->move(std::max(0, tools_key.x() - tools_->width()), std::max(0, tools_key.y() - gap - tools_->height()));
  const QPoint notices_key = notices_key_->mapTo(this, QPoint(0, 0));
  notices_->move(notices_key.x(), std::max(0, notices_key.y() - gap - notices_->height()));
  if (card_->isVisible()) {
    card_->adjustSize();
    // Its title stays in sight on a map shorter than the card.
    card_->move(inner.right() + 1 - inset - card_->width(),
                std::max(inner.top() + inset, inner.bottom() + 1 - 56 - card_->height()));
  }
  // The last one raised lies on top, so the popovers cover the card and the toolbars, and all of
  // them stay above the map area.
  for (auto* box : {top_left_, top_right_, bottom_left_, bottom_right_, card_, layers_, notices_, tools_}) box->raise();
}

void MapPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Only the geometry has changed, so contents are left alone; an open layer list is fitted to the
  // new height here.
  place();
}

void MapPanel::paintEvent(QPaintEvent* /*event*/) {
  const auto body = kit::body();
  QPainter painter(this);
  const bool focused = area_->hasFocus();
  // The frame shows when the map area holds the keyboard focus. It is drawn on the one-pixel
  // margin the layout leaves free, since the area would paint over anything further in.
  painter.setPen(QPen(kit::qcolor(focused ? body.orange : body.hairline), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace tervane_ui::world_explorer
