/*
 * Builds the widgets around a viewer's picture and keeps them in step with it. The constructor
 * makes the shared parts, lays them out for one of two hostings, then calls `refresh`, which runs
 * again on each redraw signal and rewrites texts, keys and visibility from the viewer's state.
 * Clicks go the other way, straight to the viewer through guarded pointers. The floating plates
 * lie outside the layouts, so they are placed by hand after a change of size or content. The
 * `render` helpers turn theme colours into the worker's linear ones and supply the angle menu.
 */
#include "tervane_ui/model_view/render.hpp"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/model_view/slice.hpp"
#include "tervane_ui/model_view/viewport.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::model_view {

namespace render {

namespace {

constexpr int plate_inset = 12;  // 0.75 rem
constexpr int plate_radius = 6;

}  // namespace

float linear_channel(float c) {
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The theme colour's own alpha is dropped: a half transparent colour comes out with alpha 1.
viewer::Rgba linear(theme::spec::Color color) {
  const auto rgb = theme::spec::to_rgb(color);
  return {linear_channel(rgb.r), linear_channel(rgb.g), linear_channel(rgb.b), 1};
}

// The values follow the field order of Style: background, mark, mark width, selection. Three of
// them share a type, so a swap would still compile. At scale 2 the outline is 4 wide, which keeps
// its apparent width.
Style style_of(const theme::spec::Body& body, float scale) {
  return Style{linear(body.panel), linear(body.ink), 2 * scale, linear(body.orange)};
}

// The order differs from that of Style: here the background goes last.
void apply_style(viewer::Viewer& viewer, const Style& style) {
  viewer.set_style(style.mark, style.mark_width, style.selection, style.background);
}

// A window 700 high gives 460. The lower limit holds up to 400 and the upper one from 880, so 300
// gives 160 and 1000 gives 640.
int dialog_viewport_height(int window_height) { return std::clamp(window_height - 240, 160, 640); }

// Each row is text id, yaw and pitch, the angles in degrees. The menu lists the rows in this
// order.
const std::array<AnglePreset, 6> angle_presets{{
    {"model-angle-north", 180, 0},
    {"model-angle-east", 90, 0},
    {"model-angle-south", 0, 0},
    {"model-angle-west", 270, 0},
    {"model-angle-top", 0, 85},
    {"model-angle-isometric", 45, 35.26439f},  // arctan(1/√2): the cube's diagonal faces the eye
}};

// The entries are a snapshot: `off` is read once here, so the menu must be built anew when the
// viewer becomes ready or stops being so. `refresh` does that on each redraw.
std::vector<kit::MenuEntry> angle_entries(viewer::Viewer& viewer) {
  // A menu may still hold these actions after the viewer is gone; the guarded pointer then turns a
  // click into nothing.
  QPointer<viewer::Viewer> target(&viewer);
  const bool off = !viewer.state().is_ready();
  std::vector<kit::MenuEntry> entries;
  entries.emplace_back(i18n::text("model-reset-key"), [target] {
    if (target) target->reset();
  });
  for (const auto& preset : angle_presets) {
    entries.emplace_back(i18n::text(preset.id), [target, yaw = preset.yaw, pitch = preset.pitch] {
      if (target) target->turn_to(yaw, pitch);
    });
  }
  // Index 0 is the reset entry, so index 1 is the first preset and the line falls between the two.
  entries[1].separator_before = true;
  for (auto& entry : entries) entry.disabled = off;
  return entries;
}

std::string undrawable_text(std::string_view id, std::size_t count) {
  return i18n::current_loader().format(id, {{"count", static_cast<std::int64_t>(count)}});
}

// Qt hands a mouse event that a child ignores on to its parent. The attribute ends that chain at
// the plate, and the handlers below accept what arrives here.
ToolPlate::ToolPlate(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoMousePropagation);
  // Room for the shadow below the plate.
  setContentsMargins(6, 6, 6, 6);
}

void ToolPlate::paintEvent(QPaintEvent* /*event*/) {
  const kit::Body body = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A 1 px pen is centred on its path, so the half pixels make the border fill whole pixels. The
  // bottom is drawn in one pixel more: on a plate 40 high the border lies in row 38 and row 39 is
  // left to the shadow.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
  const theme::spec::Color black{0, 0, 0, 0.1f};
  const std::vector<theme::tokens::Shadow> shadows{{black, 0, 1, 3, 0, false}, {black, 0, 1, 2, -1, false}};
  // The shadows come first, so that the plate's fill and border lie on top of them.
  kit::paint_shadows(p, box, plate_radius, shadows);
  p.setPen(QPen(kit::qcolor(body.hairline), 1));
  p.setBrush(kit::qcolor(body.panel));
  p.drawRoundedRect(box, plate_radius, plate_radius);
}

// Presses and wheel turns stop here: the picture below must not turn or pick.
void ToolPlate::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ToolPlate::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ToolPlate::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void ToolPlate::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace render

namespace {

// The label has no parent yet; the layout it is added to gives it one. The colour is fixed at this
// call, so `refresh` sets it again to follow the theme.
QLabel* plain_label(const std::string& name, float rem_size, theme::spec::Color colour) {
  auto* label = new QLabel;
  label->setObjectName(qs(name));
  label->setTextFormat(Qt::PlainText);  // block names and error texts come from outside
  label->setFont(kit::ui_font(kit::rem(rem_size)));
  label->setStyleSheet(kit::colour_rule(colour));
  return label;
}

// The break goes between names, not after the last: "a" and "b" give two lines, and an empty list
// gives an empty string.
std::string joined_lines(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += '\n';
    out += name;
  }
  return out;
}

}  // namespace

// The hosting is read once from the viewer and holds for the display's life. The mode and retry
// keys are made before the build step, because both layouts take them in, and they get their words
// and actions only in the closing `refresh`, which needs all widgets of the hosting in place.
ViewerDisplay::ViewerDisplay(viewer::Viewer& viewer, QWidget* parent)
    : QWidget(parent), viewer_(&viewer), inline_(viewer.is_inline()), generation_(i18n::generation()) {
  setObjectName(inline_ ? "model-display-inline" : "model-display-dialog");
  viewport_ = new ViewerWidget(viewer);
  viewport_->setObjectName("model-viewport");
  // The failure panel built below shows the error instead, so the viewport must not paint it as
  // well.
  viewport_->paints_failure = false;

  failure_ = new QWidget(viewport_);
  auto* failure_column = new QVBoxLayout(failure_);
  failure_column->setContentsMargins(16, 16, 16, 16);
  failure_column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  failure_text_ = plain_label("model-failure", 0.875f, kit::body().ink);
  failure_text_->setWordWrap(true);
  failure_text_->setAlignment(Qt::AlignCenter);
  failure_column->addWidget(failure_text_, 0, Qt::AlignHCenter);
  failure_details_ = new key::KeyButton;
  failure_column->addWidget(failure_details_, 0, Qt::AlignHCenter);
  // This layout only centres the failure panel. The tool plates are children of the viewport too
  // but are not in it.
  auto* viewport_layout = new QVBoxLayout(viewport_);
  viewport_layout->setContentsMargins(0, 0, 0, 0);
  viewport_layout->addWidget(failure_, 0, Qt::AlignCenter);

  mode_ = new controls::Segments;
  retry_ = new key::KeyButton;

  if (inline_) {
    build_inline();
  } else {
    build_dialog();
  }
  // The viewport can change size without a resize event of this widget, so its events are watched
  // directly.
  viewport_->installEventFilter(this);
  // With `this` as the receiver, Qt ends the connection when either the viewer or the display is
  // destroyed.
  connect(&viewer, &viewer::Viewer::redraw, this, &ViewerDisplay::refresh);
  refresh();
}

ViewerDisplay::~ViewerDisplay() = default;

// The viewport fills the display, and both plates are its children, so they float over the picture
// and move in its coordinates.
void ViewerDisplay::build_inline() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(viewport_);
  setMinimumHeight(render::inline_min_height);
  viewport_->setMinimumHeight(render::inline_min_height);

  left_ = new render::ToolPlate(viewport_);
  left_->setObjectName("model-left-plate");
  auto* left_row = new QHBoxLayout(left_);
  // The extra pixel at the bottom makes up for the row that the plate's painting leaves free under
  // its border.
  left_row->setContentsMargins(6, 6, 6, 7);
  left_row->setSpacing(static_cast<int>(kit::rem(0.5f)));
  left_row->setAlignment(Qt::AlignBottom);
  angle_ = new key::KeyButton;
  left_row->addWidget(mode_, 0, Qt::AlignBottom);
  left_row->addWidget(angle_, 0, Qt::AlignBottom);
  left_row->addWidget(retry_, 0, Qt::AlignBottom);

  right_ = new render::ToolPlate(viewport_);
  right_->setObjectName("model-right-plate");
  auto* right_column = new QVBoxLayout(right_);
  right_column->setContentsMargins(6, 6, 6, 7);
  right_column->setSpacing(static_cast<int>(kit::rem(0.5f)));

  // The studio's viewer slices; the dialog's always shows the whole model.
  slice_ = new slice::SliceControls(*viewer_, right_);
  // A widget of its own lets `refresh` hide the label and the input together.
  layer_row_ = new QWidget;
  auto* layer_layout = new QHBoxLayout(layer_row_);
  layer_layout->setContentsMargins(0, 0, 0, 0);
  layer_layout->setSpacing(static_cast<int>(kit::rem(0.5f)));
  layer_label_ = plain_label("model-slice-layer-label", 0.875f, kit::body().muted);
  layer_layout->addWidget(layer_label_);
  slice_->layer_input()->setFixedWidth(96);
  layer_layout->addWidget(slice_->layer_input());
  right_column->addWidget(layer_row_, 0, Qt::AlignRight);
  slice_row_ = kit::labeled_select(i18n::text("model-slice"), slice_->axis_select(), 96);
  right_column->addWidget(slice_row_, 0, Qt::AlignRight);
}

// Stacks the parts from top to bottom. `slice_`, `angle_` and the plates stay null in this
// hosting, which the other methods use to tell what there is to update.
void ViewerDisplay::build_dialog() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(static_cast<int>(kit::rem(0.5f)));

  auto* top = new QHBoxLayout;
  top->setSpacing(static_cast<int>(kit::rem(0.5f)));
  top->addWidget(mode_);
  top->addStretch(1);
  reset_ = new key::KeyButton;
  top->addWidget(retry_);
  top->addWidget(reset_);
  root->addLayout(top);

  // Until `set_window_height` is called, the default window height of 700 gives a picture 460
  // high.
  viewport_->setFixedHeight(render::dialog_viewport_height(window_height_));
  root->addWidget(viewport_);

  block_notice_ = make_notice("model-undrawable-technical", block_words_, block_details_);
  root->addWidget(block_notice_);
  entity_notice_ = make_notice("model-undrawable-entities-technical", entity_words_, entity_details_);
  root->addWidget(entity_notice_);
  hint_ = plain_label("model-hint", 0.75f, kit::body().muted);
  hint_->setWordWrap(true);
  root->addWidget(hint_);
  notice_ = plain_label("model-notice", 0.875f, kit::body().muted);
  notice_->setWordWrap(true);
  root->addWidget(notice_);
}

// Returns the row and hands its label and key back through the two references, so that
// `refresh_notices` can fill them later. The row has no parent until the caller adds it to a
// layout.
QWidget* ViewerDisplay::make_notice(std::string_view technical_id, QLabel*& words, key::KeyButton*& details) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(0.5f)));
  words = plain_label(std::string(technical_id) + "-words", 0.875f, kit::body().muted);
  words->setWordWrap(true);
  layout->addWidget(words, 1);
  details = new key::KeyButton;
  details->setObjectName(qs(technical_id));
  layout->addWidget(details, 0, Qt::AlignVCenter);
  return row;
}

// Embedded, the height is only stored: there the picture takes the space its layout gives it.
void ViewerDisplay::set_window_height(int height) {
  window_height_ = height;
  if (!inline_) viewport_->setFixedHeight(render::dialog_viewport_height(height));
}

// Derives everything shown from the viewer's current state, so it can be called at any time and
// repeatedly. Once the viewer is gone it returns at once and the last words stay.
void ViewerDisplay::refresh() {
  if (!viewer_) return;
  const viewer::Viewer& viewer = *viewer_;
  // Marks the texts as current, so that the next paint does not ask for another refresh.
  generation_ = i18n::generation();
  const auto kind = viewer.state().kind;
  const bool ready = kind == viewer::State::Kind::Ready;
  const bool failed = kind == viewer::State::Kind::Failed;
  const auto size = inline_ ? key::KeySize::Small : key::KeySize::Regular;

  // The keys keep their click actions beyond this call, so these hold a guarded pointer rather
  // than the reference above.
  QPointer<viewer::Viewer> target(viewer_);
  // Index 0 is Orbit and 1 is Explore in three places: the labels, the chosen index and the
  // callback. They must change together.
  mode_->apply(controls::SegmentsSpec{"model-mode",
                                      {"Orbital", "Explore"},
                                      viewer.mode() == viewer::Mode::Orbit ? 0U : 1U,
                                      [target](std::size_t index) {
                                        if (target) {
                                          target->select_mode(index != 0 ? viewer::Mode::Explore
                                                                         : viewer::Mode::Orbit);
                                        }
                                      }});
  retry_->apply(key::KeySpec("model-retry")
                    .label(i18n::text("common-retry"))
                    .kind(key::KeyFace::Bare)
                    .size(size)
                    .on_click([target] {
                      if (target) target->retry();
                    }));
  retry_->setVisible(failed);
  // Only the dialog has this key; embedded, the same action is the first entry of the angle menu.
  if (reset_ != nullptr) {
    reset_->apply(key::KeySpec("model-reset")
                      .label(i18n::text("model-reset"))
                      .kind(key::KeyFace::Bare)
                      .size(size)
                      .disabled(!ready)
                      .on_click([target] {
                        if (target) target->reset();
                      }));
  }
  if (angle_ != nullptr) {
    angle_->apply(kit::with_menu(key::KeySpec("model-angle")
                                     .label(i18n::text("model-angle"))
                                     .kind(key::KeyFace::White)
                                     .size(size)
                                     .disabled(!ready),
                                 render::angle_entries(*viewer_), Qt::BottomLeftCorner));
  }
  viewport_->setAccessibleName(qs(i18n::text("model-aria")));
  refresh_failure();

  if (inline_) {
    slice_->sync();
    // A layer number means nothing until an axis is chosen, so the row is hidden without one.
    layer_row_->setVisible(viewer.slice_axis() != viewer::no_axis);
    layer_label_->setText(qs(i18n::text("model-slice-layer-label")));
    layer_label_->setStyleSheet(kit::colour_rule(kit::body().muted));
    // The row comes ready made from `labeled_select`, so its caption is looked up by type to give
    // it the current language.
    if (auto* caption = slice_row_->findChild<QLabel*>()) caption->setText(qs(i18n::text("model-slice")));
    // Last in this branch, since the texts and the hidden row above change the plates' sizes.
    place_plates();
  } else {
    refresh_notices();
    std::string_view hint = "model-hint-orbital";
    if (viewer.mode() == viewer::Mode::Explore) {
      hint = viewer.captured() ? "model-hint-explore-captured" : "model-hint-explore";
    }
    hint_->setText(qs(i18n::text(hint)));
    reserve_hint();
    const auto muted = kit::colour_rule(kit::body().muted);
    for (auto* label : {hint_, notice_, block_words_, entity_words_}) label->setStyleSheet(muted);
    const auto& message = viewer.capture_message();
    // Without a message the old words stay in the hidden label; they are replaced before it is
    // shown again.
    notice_->setVisible(message.has_value());
    if (message) notice_->setText(qs(i18n::text(*message)));
  }
  // Only schedules a paint. That paint also carries the current theme colours to the worker.
  viewport_->update();
}

// Outside the failed state the panel is hidden and its old text left alone. The details key
// appears only when the state has a detail to show.
void ViewerDisplay::refresh_failure() {
  const auto& state = viewer_->state();
  const bool failed = state.kind == viewer::State::Kind::Failed;
  failure_->setVisible(failed);
  if (!failed) return;
  failure_text_->setText(qs(state.text()));
  failure_text_->setStyleSheet(kit::colour_rule(kit::body().ink));
  failure_details_->setVisible(state.detail.has_value());
  if (state.detail) failure_details_->apply(kit::technical("model-technical", *state.detail, this));
}

void ViewerDisplay::refresh_notices() {
  const auto& viewer = *viewer_;
  const bool ready = viewer.state().is_ready();
  const auto show = [&](QWidget* row, QLabel* words, key::KeyButton* details, std::string_view id,
                        std::string_view technical_id, const std::vector<std::string>& names) {
    // Both conditions are needed: names alone do not show a notice while the viewer is loading or
    // has failed. With three names the text gets the count 3 and the details list three lines.
    const bool shown = ready && !names.empty();
    row->setVisible(shown);
    if (!shown) return;
    words->setText(qs(render::undrawable_text(id, names.size())));
    details->apply(kit::technical(technical_id, joined_lines(names), this));
  };
  show(block_notice_, block_words_, block_details_, "model-undrawable", "model-undrawable-technical",
       viewer.undrawable());
  show(entity_notice_, entity_words_, entity_details_, "model-undrawable-entities",
       "model-undrawable-entities-technical", viewer.undrawn_entities());
}

// Puts the plates in the bottom corners. In a viewport of 800 by 400 the bottom line is 388: a
// left plate 40 high goes to (12, 348), and a right one 150 wide and 60 high to (638, 328). In the
// dialog there are no plates and nothing happens.
void ViewerDisplay::place_plates() {
  if (left_ == nullptr) return;
  // Sizes first: no layout manages the plates, and both positions below depend on their width and
  // height.
  for (auto* plate : {left_, right_}) plate->adjustSize();
  const int bottom = viewport_->height() - render::plate_inset;
  left_->move(render::plate_inset, bottom - left_->height());
  right_->move(viewport_->width() - render::plate_inset - right_->width(), bottom - right_->height());
  // Keeps the plates above the failure panel, which is a child of the same viewport.
  left_->raise();
  right_->raise();
}

bool ViewerDisplay::eventFilter(QObject* watched, QEvent* event) {
  // A layout request counts as well as a resize, since the plates may need new places when their
  // contents change. The event is then passed on, not consumed.
  if (watched == viewport_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
    place_plates();
  }
  return QWidget::eventFilter(watched, event);
}

void ViewerDisplay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The hint wraps, so its height depends on the width. It is null when embedded.
  if (hint_ != nullptr) reserve_hint();
}

void ViewerDisplay::reserve_hint() {
  // Room for the longest hint, so a capture that changes the hint never resizes the dialog
  // (which would end the capture at once).
  const QFontMetrics metrics(hint_->font());
  const int width = std::max(this->width(), 1);  // the hint spans the display
  int tallest = 0;
  for (const std::string_view id : {"model-hint-orbital", "model-hint-explore", "model-hint-explore-captured"}) {
    // The height of 10000 is only ample room for wrapping; the rectangle returned is that of the
    // text. If the three hints take one, one and two lines, two lines are reserved.
    tallest = std::max(tallest, metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, qs(i18n::text(id))).height());
  }
  hint_->setMinimumHeight(tallest);
}

void ViewerDisplay::paintEvent(QPaintEvent* event) {
  // A language switch repaints the windows; the words follow after this paint.
  if (generation_ != i18n::generation()) {
    // Taken over at once, so further paints before the queued call runs do not queue it again.
    generation_ = i18n::generation();
    // Queued because `refresh` changes texts, visibility and sizes, which must not happen in the
    // middle of a paint. Qt drops the call if the display is destroyed first.
    QMetaObject::invokeMethod(this, &ViewerDisplay::refresh, Qt::QueuedConnection);
  }
  QWidget::paintEvent(event);
}

}  // namespace tervane_ui::model_view
