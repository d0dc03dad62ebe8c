/*
 * Turns choices in the axis select and edits in the layer box into calls on the viewer, and writes
 * the viewer's slice back into both. Text passes through whole_number(), which the validator uses
 * as it stands and layer_of() uses after trimming. The viewer may clamp or refuse what it is
 * asked, so the controls read the result back in sync(), which also runs on each redraw. While the
 * box has the focus, sync() leaves its text alone unless settle() has raised resync_.
 */
#include "tervane_ui/model_view/slice.hpp"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <charconv>
#include <limits>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/model_view/viewer.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::model_view::slice {

namespace {

// Used both as the right text margin and as the width of the arrow area, so typed digits do not
// run under the arrows.
constexpr float arrows_width = 16;

// The digits after an optional sign, as an i32; none on anything else or an overflow.
std::optional<std::int32_t> whole_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A sign with no digits names no number.
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    value = value * 10 + (c - '0');
    // The one extra unit lets 2147483648 through, because a minus sign turns it into the lowest
    // i32; without the sign the range check below refuses it. Stopping here also keeps a long run
    // of digits from overflowing the 64-bit value.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<std::string> slice_choices() {
  const auto& loader = i18n::current_loader();
  return {i18n::said("model-slice-off"), loader.format("model-slice-along", {{"axis", std::string("X")}}),
          loader.format("model-slice-along", {{"axis", std::string("Y")}}),
          loader.format("model-slice-along", {{"axis", std::string("Z")}})};
}

std::uint8_t axis_of_row(int row) {
  // Row 2 gives axis byte 1, which is Y. Row -1, the select's "nothing chosen", gives no axis.
  if (row >= 1 && row <= 3) return static_cast<std::uint8_t>(row - 1);
  return viewer::no_axis;
}

int row_of_axis(std::uint8_t axis) { return axis <= 2 ? axis + 1 : 0; }

bool layer_text_accepted(std::string_view text) { return text.empty() || text == "-" || whole_number(text); }

std::optional<std::int32_t> layer_of(std::string_view text) { return whole_number(trimmed(text)); }

QValidator::State LayerValidator::validate(QString& input, int& /*pos*/) const {
  // An empty box and a lone "-" are accepted although they name no layer, since a user passes
  // through them on the way to a number. Invalid makes the line edit refuse the keystroke, so an x
  // typed after 1 leaves "1".
  return layer_text_accepted(input.toStdString()) ? Acceptable : Invalid;
}

LayerBox::LayerBox(QWidget* parent) : QLineEdit(parent) {
  setObjectName("model-slice-layer");
  setValidator(new LayerValidator(this));
  setTextMargins(0, 0, static_cast<int>(arrows_width), 0);
  setMouseTracking(true);
}

QRectF LayerBox::arrows() const {
  return {static_cast<qreal>(width()) - arrows_width - 2, 2, arrows_width, static_cast<qreal>(height()) - 4};
}

// The keys handled here do not reach QLineEdit, so it emits no returnPressed for Enter; settled()
// takes its place.
void LayerBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      emit stepped(1);
      return;
    case Qt::Key_Down:
      emit stepped(-1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit settled();
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

void LayerBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit settled();
}

void LayerBox::mousePressEvent(QMouseEvent* event) {
  const QRectF box = arrows();
  if (event->button() == Qt::LeftButton && box.contains(event->position())) {
    // The upper half of the arrow area steps up, the lower half down.
    emit stepped(event->position().y() < box.center().y() ? 1 : -1);
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void LayerBox::mouseMoveEvent(QMouseEvent* event) {
  setCursor(arrows().contains(event->position()) ? Qt::ArrowCursor : Qt::IBeamCursor);
  QLineEdit::mouseMoveEvent(event);
}

void LayerBox::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  const kit::Body body = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kit::qcolor(isEnabled() ? body.muted : body.key_grey));
  const QRectF box = arrows();
  // The two triangles are centred a quarter of the area's height above and below its middle,
  // inside the halves that mousePressEvent() tells apart.
  const QPointF up = box.center() - QPointF(0, box.height() / 4);
  const QPointF down = box.center() + QPointF(0, box.height() / 4);
  const QPointF rise[] = {up + QPointF(-4, 2), up + QPointF(4, 2), up + QPointF(0, -2)};
  const QPointF fall[] = {down + QPointF(-4, -2), down + QPointF(4, -2), down + QPointF(0, 2)};
  p.drawPolygon(rise, 3);
  p.drawPolygon(fall, 3);
}

SliceControls::SliceControls(viewer::Viewer& viewer, QWidget* parent)
    : QObject(parent), viewer_(&viewer), generation_(i18n::generation()) {
  axis_select_ = new QComboBox(parent);
  axis_select_->setObjectName("model-slice-axis");
  for (const auto& choice : slice_choices()) axis_select_->addItem(qs(choice));
  axis_select_->setCurrentIndex(row_of_axis(viewer.slice_axis()));
  layer_input_ = new LayerBox(parent);
  // `activated` is the user's choice; rows set by `sync` stay unheard.
  connect(axis_select_, &QComboBox::activated, this, &SliceControls::chosen);
  connect(layer_input_, &QLineEdit::textEdited, this, &SliceControls::typed);
  connect(layer_input_, &LayerBox::settled, this, &SliceControls::settle);
  connect(&viewer, &viewer::Viewer::redraw, this, &SliceControls::sync);
  connect(layer_input_, &LayerBox::stepped, this, [this](int delta) {
    // The redraw caused by the step leaves a focused box as it was typed, so settle() follows to
    // show the new layer at once.
    if (viewer_) viewer_->step_layer(delta);
    settle();
  });
  sync();
}

SliceControls::~SliceControls() {
  // The widgets are children of the given parent and not of this object, so they are deleted here.
  // If the parent went first, the QPointers are null and nothing is deleted twice.
  delete axis_select_.data();
  delete layer_input_.data();
}

void SliceControls::chosen(int row) {
  if (viewer_ && row >= 0) viewer_->choose_slice(axis_of_row(row));
  // A choice the viewer could not take (nothing loaded yet) goes back to the row in force.
  sync();
}

void SliceControls::typed(const QString& text) {
  const auto layer = layer_of(text.toStdString());
  // Text that names no layer, such as "" or "-", leaves the cut where it is.
  if (viewer_ && layer) viewer_->go_to_layer(*layer);
}

void SliceControls::settle() {
  resync_ = true;
  sync();
}

void SliceControls::sync() {
  if (!viewer_ || !axis_select_ || !layer_input_) return;
  const int row = row_of_axis(viewer_->slice_axis());
  // Rewriting the item texts in place keeps the current row, which clearing and refilling the
  // select would lose.
  if (generation_ != i18n::generation()) {
    generation_ = i18n::generation();
    const auto choices = slice_choices();
    for (int i = 0; i < axis_select_->count() && i < static_cast<int>(choices.size()); ++i) {
      axis_select_->setItemText(i, qs(choices[static_cast<std::size_t>(i)]));
    }
  }
  if (axis_select_->currentIndex() != row) axis_select_->setCurrentIndex(row);
  // With the slice off there is no layer to show, so the box keeps its text.
  if (viewer_->slice_axis() == viewer::no_axis) return;
  const QString wanted = QString::number(viewer_->slice_layer());
  if (layer_input_->hasFocus()) {
    // A redraw that comes while a number is being typed must not replace it.
    if (!resync_) return;
    resync_ = false;
    if (layer_input_->text() != wanted) layer_input_->setText(wanted);
    return;
  }
  resync_ = false;
  // Equal text is not set again, as setText() moves the cursor to the end. It does not emit
  // textEdited, so this does not come back through typed().
  if (layer_input_->text() != wanted) layer_input_->setText(wanted);
}

}  // namespace tervane_ui::model_view::slice
