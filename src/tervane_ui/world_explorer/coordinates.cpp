/*
 * Turns typed X and Z into camera moves and shows the result in the jump form. The free functions
 * change the view's seed form, camera and dimension, then emit changed(); the widget keeps no
 * state of its own beyond its child widgets. An edit goes from the input through
 * jump_texts_changed into the seed form, and sync() carries the seed form back into the widgets.
 * Portal coordinates are worked out from the texts whenever they are needed, so they cannot go
 * stale. Bookmarking reuses the annotation dialog with a marker filled in from the selected
 * object.
 */
#include "tervane_ui/world_explorer/coordinates.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <variant>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/world_explorer/annotations.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/select.hpp"

namespace tervane_ui::world_explorer {

namespace coordinates_detail {

using Kind = tervane_plugin_api::map::Dimension::Kind;

// Compares with fixed characters, so the result does not depend on the locale, and a negative char
// is harmless, which it would not be for std::isspace.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Casting a double outside the 64-bit range to an integer is undefined, so the ends are caught
// before the cast. Not-a-number goes first because every comparison with it is false and it would
// fall through to the cast.
std::int64_t saturate(double value) {
  constexpr auto low = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  if (std::isnan(value)) return 0;
  if (value <= low) return std::numeric_limits<std::int64_t>::min();
  // 2^63 itself does not fit.
  if (value >= -low) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(value);
}

}  // namespace coordinates_detail

std::string cursor_text(const tervane_plugin_api::map::MapPoint& point) {
  // Fixed-precision printing rounds exact halves to even and keeps the sign of a small negative.
  return fmt::format("X {:.0f}  Z {:.0f}", point.x, point.z);
}

// Accepts the whole text or nothing: "\t-45 " gives -45 and "+2.5" gives 2.5, while an empty or
// blank text gives no value. Exponents count, so "1e7" is ten million.
std::optional<double> read_coordinate(std::string_view text) {
  using coordinates_detail::blank;
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars takes a leading "-" but not "+".
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // With the plus gone, "+-5" would otherwise be read as -5.
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end is checked too: "12px" stops
  // after 12 and "0x10" after 0. It also parses "inf" and "nan" without an error, which is why the
  // finite check is needed.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Gives no value unless there is a world in the Overworld or the Nether and both texts are
// numbers. It does not apply coordinate_limit, so huge input is possible here.
std::optional<PortalTarget> portal_target(const MapView& view) {
  using coordinates_detail::Kind;
  if (!view.seed_form || !view.world) return std::nullopt;
  const auto kind = view.world->dimension.kind;
  if (kind != Kind::Overworld && kind != Kind::Nether) return std::nullopt;
  const auto x = read_coordinate(view.seed_form->x_text);
  const auto z = read_coordinate(view.seed_form->z_text);
  if (!x || !z) return std::nullopt;
  const bool overworld = kind == Kind::Overworld;
  // Eight Overworld blocks match one Nether block, so the way back multiplies by 8.
  const double factor = overworld ? 0.125 : 8;
  // Floor rather than a plain cast, so negative values go down too: -100 x 0.125 = -12.5 becomes
  // -13, where a cast would give -12. Results beyond 64 bits stop at the nearest end.
  return PortalTarget{.dimension = {.kind = overworld ? Kind::Nether : Kind::Overworld, .custom = {}},
                      .x = coordinates_detail::saturate(std::floor(*x * factor)),
                      .z = coordinates_detail::saturate(std::floor(*z * factor))};
}

std::string portal_line(const PortalTarget& target) {
  return i18n::current_loader().format("map-portal-coordinates", {{"x", target.x}, {"z", target.z}});
}

std::string portal_copy(const PortalTarget& target) { return fmt::format("{} {}", target.x, target.z); }

// Does nothing when there is no target.
void go_portal_target(MapView& view) {
  // Worked out before the dimension changes, since portal_target reads the current dimension to
  // choose the direction.
  const auto target = portal_target(view);
  if (!target) return;
  if (view.world) view.world->dimension = target->dimension;
  view.camera.x = static_cast<double>(target->x);
  view.camera.z = static_cast<double>(target->z);
  // The target has no limit of its own, so the camera is clamped here; jump() instead refuses
  // values past the limit.
  view.camera.clamp();
  if (view.seed_form) {
    view.seed_form->jump_open = false;
    view.seed_form->coordinates_invalid = false;
  }
  // Emitted once with the new dimension and camera in place, and again after the view has been
  // reset and refreshed for them.
  emit view.changed();
  view.reset_view();
  view.context_changed();
  view.refresh();
  emit view.changed();
}

// Leaves the texts alone, so the form opens with what was last typed.
void open_jump(MapView& view) {
  if (view.seed_form) view.seed_form->jump_open = true;
  emit view.changed();
}

void close_jump(MapView& view) {
  if (view.seed_form) {
    view.seed_form->jump_open = false;
    view.seed_form->coordinates_invalid = false;
  }
  emit view.changed();
}

// An attempt counts as invalid until both numbers pass. The limit itself is allowed: 29,900,000
// moves the camera, 29,900,001 does not. A refused attempt leaves the camera where it was.
void jump(MapView& view) {
  if (!view.seed_form) return;
  auto& form = *view.seed_form;
  const auto x = read_coordinate(form.x_text);
  const auto z = read_coordinate(form.z_text);
  // Remembered so jump_texts_changed can tell a real change from the same texts coming in again.
  form.jump_texts = std::pair(form.x_text, form.z_text);
  form.coordinates_invalid = true;
  if (x && z && std::abs(*x) <= coordinate_limit && std::abs(*z) <= coordinate_limit) {
    form.coordinates_invalid = false;
    view.camera.x = *x;
    view.camera.z = *z;
    view.refresh();
  }
  form.jump_open = form.coordinates_invalid;
  emit view.changed();
}

// Only clears the mark and never sets it; whether the new texts are valid is decided at the next
// jump.
void jump_texts_changed(MapView& view, std::string x, std::string z) {
  if (!view.seed_form) return;
  auto& form = *view.seed_form;
  form.x_text = std::move(x);
  form.z_text = std::move(z);
  if (form.coordinates_invalid && form.jump_texts != std::pair(form.x_text, form.z_text)) {
    form.coordinates_invalid = false;
  }
  emit view.changed();
}

// World and dimension come from the object, not from the view. The source and raw id link the
// marker back to that object, the raw id stands in for a missing name, and the default palette
// colour for a missing colour.
std::optional<tervane_core::worlds::map::annotations::Annotation> bookmark_marker(const MapView& view) {
  if (!view.selected) return std::nullopt;
  const auto& object = *view.selected;
  const auto at = position_of(object);
  if (!at) return std::nullopt;
  tervane_core::worlds::map::annotations::Annotation marker;
  marker.world = object.world;
  marker.dimension = object.dimension;
  marker.kind = AnnotationKind::Marker;
  marker.name = object.name ? *object.name : object.raw_id;
  marker.color = object.color ? std::array<std::uint8_t, 3>{object.color->red, object.color->green, object.color->blue}
                              : palette_rgb(default_colour_index);
  marker.points = {*at};
  marker.linked_source = object.source;
  marker.linked_raw_id = object.raw_id;
  return marker;
}

void bookmark_selected(MapView& view, QWidget* window) {
  auto marker = bookmark_marker(view);
  if (!marker) return;
  // Copied before the call because the marker is moved in that same call, and the order in which
  // arguments are evaluated is not fixed.
  auto points = marker->points;
  open_annotation_dialog(view, AnnotationKind::Marker, std::move(points), std::move(marker), window);
  emit view.changed();
}

// Holds the view by reference, so the view must outlive the form. The child widgets belong to
// their Qt parents; the stored pointers only give access to them.
JumpForm::JumpForm(MapView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName("map-jump-form");
  // Layouts take whole pixels, so rem sizes are rounded to the nearest one.
  const auto px = [](float r) { return static_cast<int>(std::lround(kit::rem(r))); };
  const auto body = kit::body();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(px(0.25F));
  auto* inputs = new QWidget(this);
  auto* row = new QHBoxLayout(inputs);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(px(0.5F));
  row->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  const auto input = [&](const char* name, const char* placeholder) {
    auto* edit = new QLineEdit(inputs);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->setFont(kit::mono_font(kit::rem(0.75F)));
    edit->setFixedWidth(96);
    // textEdited fires for the user's typing but not for setText, so sync() writing into an input
    // does not come back as an edit.
    connect(edit, &QLineEdit::textEdited, this, [this] { edited(); });
    connect(edit, &QLineEdit::returnPressed, this, [this] { jump(view_); });
    row->addWidget(edit);
    return edit;
  };
  x_ = input("map-jump-x", "X");
  z_ = input("map-jump-z", "Z");
  row->addWidget(new key::KeyButton(
      key::KeySpec("map-go").label(i18n::said("map-go")).size(key::KeySize::Small).on_click([this] { jump(view_); }),
      inputs));
  row->addWidget(new key::KeyButton(key::KeySpec("map-jump-cancel")
                                        .label(i18n::said("common-cancel"))
                                        .size(key::KeySize::Small)
                                        .on_click([this] { close_jump(view_); }),
                                    inputs));
  column->addWidget(inputs);
  invalid_ = new QLabel(qs(i18n::said("map-coordinates-invalid")), this);
  invalid_->setObjectName("map-coordinates-invalid");
  // Plain text stops the label from guessing whether its text is markup.
  invalid_->setTextFormat(Qt::PlainText);
  invalid_->setFont(kit::ui_font(kit::rem(0.75F)));
  invalid_->setStyleSheet(kit::colour_rule(body.danger_text));
  column->addWidget(invalid_);
  portal_row_ = new QWidget(this);
  auto* portal = new QHBoxLayout(portal_row_);
  portal->setContentsMargins(0, 0, 0, 0);
  portal->setSpacing(px(0.5F));
  portal->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  portal_line_ = new QLabel(portal_row_);
  portal_line_->setObjectName("map-jump-portal-line");
  portal_line_->setTextFormat(Qt::PlainText);
  portal_line_->setFont(kit::ui_font(kit::rem(0.75F)));
  portal->addWidget(portal_line_);
  portal->addWidget(new key::KeyButton(key::KeySpec("map-jump-copy-portal")
                                           .label(i18n::said("map-copy-portal"))
                                           .size(key::KeySize::Small)
                                           .on_click([this] {
                                             // Looked up at the click, because the texts and the
                                             // dimension may have changed since the button was
                                             // made.
                                             const auto target = portal_target(view_);
                                             auto* clipboard = QGuiApplication::clipboard();
                                             if (target && clipboard != nullptr) clipboard->setText(qs(portal_copy(*target)));
                                           }),
                                       portal_row_));
  portal->addWidget(new key::KeyButton(key::KeySpec("map-jump-go-portal")
                                           .label(i18n::said("map-go-portal"))
                                           .size(key::KeySize::Small)
                                           .on_click([this] { go_portal_target(view_); }),
                                       portal_row_));
  column->addWidget(portal_row_);
  // Has to come last: it writes to the inputs, the labels and the portal row, whose pointers are
  // unset until they are created above.
  sync();
}

// Without a seed form the widgets stay as they are. Showing or hiding the form itself is left to
// its owner; only the invalid line and the portal row are switched here.
void JumpForm::sync() {
  if (!view_.seed_form) return;
  const auto& form = *view_.seed_form;
  // Texts are set only when they differ, so the caret stays where the user left it.
  if (x_->text().toStdString() != form.x_text) x_->setText(qs(form.x_text));
  if (z_->text().toStdString() != form.z_text) z_->setText(qs(form.z_text));
  invalid_->setVisible(form.coordinates_invalid);
  const auto target = portal_target(view_);
  portal_row_->setVisible(target.has_value());
  if (target) portal_line_->setText(qs(portal_line(*target)));
}

// Puts the caret behind the existing text, so typing continues it.
void JumpForm::focus_x() {
  x_->setFocus(Qt::OtherFocusReason);
  x_->setCursorPosition(static_cast<int>(x_->text().size()));
}

// Returning without the base call keeps Escape here, as a key event counts as accepted unless a
// handler ignores it. Other keys go to the base class, which lets them pass on to the parent.
void JumpForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close_jump(view_);
    return;
  }
  QWidget::keyPressEvent(event);
}

// Sends both texts even if one changed, since jump_texts_changed replaces the pair.
void JumpForm::edited() { jump_texts_changed(view_, x_->text().toStdString(), z_->text().toStdString()); }

}  // namespace tervane_ui::world_explorer
