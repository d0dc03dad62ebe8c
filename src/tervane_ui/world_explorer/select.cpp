/*
 * Turns a click on the map into a selection, and the selection into a card of texts and keys.
 * `select_at` moves the release point into map-area pixels, asks `pick` for each candidate's
 * distance and stores a copy of the nearest object in `view.selected`. `selection_highlight` and
 * `selection_card` read that copy and place it with `position_of`; `card_widget` then builds Qt
 * widgets whose keys act on the view again. Selecting, closing and jumping end with
 * `view.changed()`, so listeners can show the new state.
 */
#include "tervane_ui/world_explorer/select.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <variant>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/world_explorer/annotations.hpp"
#include "tervane_ui/world_explorer/coordinates.hpp"
#include "tervane_ui/world_explorer/edit.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/view_controls.hpp"

namespace tervane_ui::world_explorer {

namespace select_detail {

using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::MapObjectKind;

// Used twice: it chooses the source's name, and it withholds the bookmark key from objects of this
// source.
constexpr std::string_view launcher_source = "tervane.launcher";

// Converts blocks to map-area pixels. The camera is the middle of the viewport and the scale is
// blocks per pixel: with the camera at (0, 0), scale 2 and 800 x 600 pixels, block (100, -50)
// lands on (450, 275).
PixelPoint screen_of(const MapView& view, const MapPoint& q) {
  return {(q.x - view.camera.x) / view.camera.scale + view.viewport.width / 2.0,
          (q.z - view.camera.z) / view.camera.scale + view.viewport.height / 2.0};
}

// Distance from `p` to the nearest point of the segment, not of the endless line. `t` is how far
// along from `a` that point lies; the clamp stops it at the ends. For p (100, 100), a (97, 100)
// and b (90, 100), `t` comes out negative, becomes 0, and the result is 3.
double segment_distance(PixelPoint p, PixelPoint a, PixelPoint b) {
  const double bx = b.x - a.x;
  const double by = b.y - a.y;
  // The lower limit of 1 on the squared length avoids dividing by zero when both ends fall on the
  // same pixel position; `t` is then 0 and the distance is the one to `a`.
  const double t = std::clamp(((p.x - a.x) * bx + (p.y - a.y) * by) / std::max(bx * bx + by * by, 1.0), 0.0, 1.0);
  return std::hypot(p.x - a.x - t * bx, p.y - a.y - t * by);
}

// A whole number as printed: halves away from zero, never "-0".
std::string whole(double value) { return fmt::format("{:.0f}", std::round(value) + 0.0); }
// Rounds down, unlike `whole`: -12.4 gives -13 here and -12 there. Adding 0.0 turns a negative
// zero into a plain one.
std::string floored(double value) { return fmt::format("{:.0f}", std::floor(value) + 0.0); }

// One source id covers waypoints, save data and seed results, and only the prefix of the label
// tells them apart. The test is on the label's raw key, before translation. An object of that
// source with no label or another prefix counts as a seed result; an unknown source is shown by
// its id.
std::string source_name(const MapObject& object) {
  const std::string label = object.label.value_or("");
  if (object.source == launcher_source) return catalogue_or_plain("map-source-launcher");
  if (object.source == "tervane.litematica") return catalogue_or_plain("map-source-litematica");
  if (object.source == "tervane.world-explorer") {
    if (label.starts_with("map-xaero-")) return catalogue_or_plain("map-source-xaero-waypoint");
    if (label.starts_with("map-save-")) return catalogue_or_plain("map-source-save");
    return catalogue_or_plain("map-source-seed");
  }
  return object.source;
}

void copy_text(const std::string& text) {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(qs(text));
}

// The object name is what `findChild` looks up, so renaming a line breaks code that searches the
// card for it.
QLabel* small_line(const std::string& text, const char* name, QWidget* parent, bool muted = true) {
  const auto body = kit::body();
  auto* label = kit::wrapped_label(text, muted ? body.muted : body.ink, 0.75F);
  label->setParent(parent);
  label->setObjectName(name);
  return label;
}

// The click runs after `card_widget` has returned, so it must hold copies of everything that does
// not outlive the card.
key::KeyButton* small_key(const std::string& id, const std::string& label, std::function<void()> click,
                          QWidget* parent, bool disabled = false) {
  return new key::KeyButton(
      key::KeySpec(id).label(label).size(key::KeySize::Small).disabled(disabled).on_click(std::move(click)), parent);
}

}  // namespace select_detail

// A route is placed at its first point. Positions and texts have a place here although `pick` does
// not hit them; the remaining kinds give none and so get neither card nor highlight.
std::optional<tervane_plugin_api::map::MapPoint> position_of(const tervane_plugin_api::map::MapObject& object) {
  using tervane_plugin_api::map::MapObjectKind;
  using tervane_plugin_api::map::MapPoint;
  const auto& kind = object.kind.value;
  if (const auto* point = std::get_if<MapObjectKind::Point>(&kind)) return point->position;
  if (const auto* position = std::get_if<MapObjectKind::Position>(&kind)) return MapPoint{position->x, position->z};
  if (const auto* text = std::get_if<MapObjectKind::Text>(&kind)) return MapPoint{text->x, text->z};
  // The empty check has to come first, since `front()` on an empty vector is undefined.
  if (const auto* route = std::get_if<MapObjectKind::Route>(&kind); route != nullptr && !route->points.empty()) {
    return route->points.front();
  }
  return std::nullopt;
}

// Markers are measured by the larger of the two axis distances, which makes their reach a square:
// 10 px across and 5 px down counts as 10. Routes use the straight-line distance to their nearest
// segment. `select_at` compares both kinds of number directly.
std::optional<double> pick(const tervane_plugin_api::map::MapObject& object, const MapView& view, PixelPoint pointer) {
  using select_detail::screen_of;
  using tervane_plugin_api::map::MapObjectKind;
  if (const auto* point = std::get_if<MapObjectKind::Point>(&object.kind.value)) {
    const auto at = screen_of(view, point->position);
    const double dx = std::abs(at.x - pointer.x);
    const double dz = std::abs(at.y - pointer.y);
    // Written as a negation so that a NaN coordinate, for which both comparisons are false, counts
    // as a miss.
    if (!(dx <= marker_reach && dz <= marker_reach)) return std::nullopt;
    return std::max(dx, dz);
  }
  if (const auto* route = std::get_if<MapObjectKind::Route>(&object.kind.value)) {
    const auto& points = route->points;
    if (points.size() < 2) return std::nullopt;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < points.size(); ++i) {
      // `std::min` keeps its first argument when the second is NaN, so a segment with a broken
      // point does not spoil the others.
      best = std::min(best, select_detail::segment_distance(pointer, screen_of(view, points[i - 1]),
                                                            screen_of(view, points[i])));
    }
    if (!(best <= route_reach)) return std::nullopt;
    return best;
  }
  return std::nullopt;
}

void select_at(MapView& view, PixelPoint press, PixelPoint release) {
  // Exactly 4 px still counts as a click. A drag returns before anything is touched, so the old
  // selection stays.
  if (std::hypot(release.x - press.x, release.y - press.y) > drag_threshold) return;
  if (!view.bounds) return;
  const PixelPoint pointer{release.x - view.bounds->x, release.y - view.bounds->y};
  auto candidates = view.objects.visible(view.view_area());
  // Only the last `pick_limit` objects are tested: of 1000 visible ones the first 600 are skipped.
  // The number is taken before the annotations are appended, so they are all tested and push no
  // object out. The size check keeps the unsigned subtraction from wrapping.
  const auto skip = candidates.size() > pick_limit ? candidates.size() - pick_limit : 0;
  // The user's own annotations come after the plug-ins' objects.
  const auto annotations = annotation_objects(view, view.view_area());
  // These pointers lead into the local `annotations`, which must stay unchanged until the winner
  // has been copied.
  for (const auto& annotation : annotations) candidates.push_back(&annotation);
  const tervane_plugin_api::map::MapObject* best = nullptr;
  double best_distance = 0;
  for (std::size_t i = skip; i < candidates.size(); ++i) {
    const auto distance = pick(*candidates[i], view, pointer);
    if (!distance) continue;
    // Equal distances keep the earlier candidate.
    if (best == nullptr || std::strong_order(*distance, best_distance) < 0) {
      best = candidates[i];
      best_distance = *distance;
    }
  }
  if (best == nullptr) {
    view.selected.reset();
  } else {
    // A copy is needed because `best` may point into the local `annotations`, which ends with this
    // call.
    view.selected = *best;
    // Asked only for objects that could be edited. The result of sending is dropped; the card
    // stays locked for as long as `can_edit` is false.
    if (!best->edit_fields.empty() && view.connected()) (void)view.send(command::CheckEditable{});
  }
  emit view.changed();
}

// The size is fixed in pixels and so does not change with the zoom: a centre at (100, 100) gives a
// square from 83 to 117 on both axes. For a route it marks the first point, not the place that was
// clicked.
std::optional<Rectangle> selection_highlight(const MapView& view) {
  if (!view.selected) return std::nullopt;
  const auto at = position_of(*view.selected);
  if (!at) return std::nullopt;
  const auto centre = select_detail::screen_of(view, *at);
  constexpr double half = 17;
  return Rectangle{.x0 = centre.x - half,
                   .y0 = centre.y - half,
                   .x1 = centre.x + half,
                   .y1 = centre.y + half,
                   .rgba = {255, 255, 255, 150}};
}

std::optional<SelectionCard> selection_card(const MapView& view) {
  using select_detail::floored;
  using select_detail::whole;
  if (!view.selected) return std::nullopt;
  const auto& object = *view.selected;
  const auto at = position_of(object);
  if (!at) return std::nullopt;
  SelectionCard card;
  const auto label_text = object.label ? std::optional(catalogue_or_plain(*object.label)) : std::nullopt;
  // The name wins, then the label's text, then the raw id. The label becomes the subtitle only
  // when the name took the title, so it is not shown twice.
  card.title = object.name ? *object.name : label_text ? *label_text : object.raw_id;
  card.estimated = object.estimated;
  if (object.name && label_text) card.subtitle = label_text;
  card.detail = object.detail;
  card.coordinates = fmt::format("X {}  Z {}", whole(at->x), whole(at->z));
  card.copy = fmt::format("{} {}", whole(at->x), whole(at->z));
  card.source = i18n::current_loader().format("map-selection-source", {{"source", select_detail::source_name(object)}});
  card.editable = !object.edit_fields.empty();
  card.locked = card.editable && !view.can_edit;
  card.bookmark = object.source != select_detail::launcher_source;
  card.share = object.share_text;
  using Kind = tervane_plugin_api::map::Dimension::Kind;
  // Infinite or NaN coordinates would give useless text and send the camera there, so they get no
  // portal part.
  if (view.world && std::isfinite(at->x) && std::isfinite(at->z) &&
      (view.world->dimension.kind == Kind::Overworld || view.world->dimension.kind == Kind::Nether)) {
    const bool overworld = view.world->dimension.kind == Kind::Overworld;
    // Eight Overworld blocks match one Nether block. Overworld (-100, 7) becomes (-12.5, 0.875)
    // and, rounded down, (-13, 0).
    const double factor = overworld ? 0.125 : 8;
    SelectionCard::Portal portal{.line = {},
                                 .copy = fmt::format("{} {}", floored(at->x * factor), floored(at->z * factor)),
                                 .target = {.kind = overworld ? Kind::Nether : Kind::Overworld, .custom = {}},
                                 .x = std::floor(at->x * factor),
                                 .z = std::floor(at->z * factor)};
    portal.line = i18n::current_loader().format(
        "map-portal-coordinates", {{"x", floored(at->x * factor)}, {"z", floored(at->z * factor)}});
    card.portal = std::move(portal);
  }
  return card;
}

// The dimension and the camera are set before the calls that reload, so these work from the new
// place. Without a world there is no dimension to change and nothing happens.
void go_portal(MapView& view, const SelectionCard::Portal& portal) {
  if (!view.world) return;
  view.world->dimension = portal.target;
  view.camera.x = portal.x;
  view.camera.z = portal.z;
  // The fields were written directly, and going from the Nether multiplies them by 8, so they must
  // be brought back into the camera's range.
  view.camera.clamp();
  view.reset_view();
  view.context_changed();
  view.refresh();
  emit view.changed();
}

// Builds a new widget tree owned by `parent`. The keys keep a reference to `view`, which must
// outlive the widget, but nothing keeps a reference to `card`.
QWidget* card_widget(MapView& view, const SelectionCard& card, QWidget* parent) {
  using select_detail::small_key;
  using select_detail::small_line;
  const auto body = kit::body();
  auto* content = new QWidget(parent);
  content->setObjectName("map-selection-card");
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(std::lround(kit::rem(0.25F))));
  const int gap = static_cast<int>(std::lround(kit::rem(0.5F)));

  auto* header = new QWidget(content);
  auto* header_row = kit::row_layout(header, gap);
  auto* title = new kit::ElidedLine(card.title, kit::ui_font(kit::rem(0.875F), 600), body.ink);
  title->setParent(header);
  title->setObjectName("map-selection-title");
  // The stretch gives the title the width the badge leaves over, so a long title is cut instead of
  // pushing the badge out.
  header_row->addWidget(title, 1);
  if (card.estimated) {
    auto* badge = small_line(i18n::said("map-estimated"), "map-selection-estimated", header);
    // `small_line` wraps by default, which would let the badge break into several lines beside a
    // long title.
    badge->setWordWrap(false);
    header_row->addWidget(badge, 0);
  }
  column->addWidget(header);
  if (card.subtitle) column->addWidget(small_line(*card.subtitle, "map-selection-subtitle", content));
  if (card.detail) column->addWidget(small_line(*card.detail, "map-selection-detail", content));
  auto* coordinates = kit::text_label(card.coordinates, kit::mono_font(kit::rem(0.75F)), body.ink);
  coordinates->setParent(content);
  coordinates->setObjectName("map-selection-coordinates");
  column->addWidget(coordinates);
  column->addWidget(small_line(card.source, "map-selection-source", content));

  // Adds the row to the column at once, so the order of the calls is the order on screen.
  const auto row_of = [&](const char* name) {
    auto* row = new QWidget(content);
    row->setObjectName(name);
    auto* layout = kit::row_layout(row, gap);
    layout->setAlignment(Qt::AlignLeft);
    column->addWidget(row);
    return std::pair(row, layout);
  };
  if (card.editable) {
    auto [row, layout] = row_of("map-selection-edit-row");
    // The window is looked up at the click, not now, because the card may still be placed in
    // another one after it is built.
    layout->addWidget(small_key("map-edit", i18n::said("map-edit"), [&view, row] { edit_selected(view, row->window()); },
                                row, card.locked));
    layout->addWidget(small_key("map-delete", i18n::said("common-delete"),
                                [&view, row] { delete_selected(view, row->window()); }, row, card.locked));
    if (card.locked) column->addWidget(small_line(i18n::said("map-edit-locked"), "map-edit-locked", content));
  }
  // This asks the view rather than the card, so the view's selection must still be the one the
  // card was made from.
  if (selected_annotation(view) != nullptr) {
    auto [row, layout] = row_of("map-annotation-keys");
    layout->addWidget(small_key("map-annotation-edit", i18n::said("common-edit"),
                                [&view, row] { edit_annotation(view, row->window()); }, row));
    layout->addWidget(small_key("map-annotation-delete", i18n::said("common-delete"),
                                [&view, row] { delete_annotation(view, row->window()); }, row));
  }
  auto [actions, action_row] = row_of("map-selection-actions");
  // The text is copied into the click because the caller's `card` may be gone by then.
  action_row->addWidget(
      small_key("map-copy-coordinates", i18n::said("map-copy-coordinates"),
                [copy = card.copy] { select_detail::copy_text(copy); }, actions));
  if (card.share) {
    action_row->addWidget(small_key("map-copy-share", i18n::said("map-copy-share"),
                                    [share = *card.share] { select_detail::copy_text(share); }, actions));
  }
  if (card.bookmark) {
    action_row->addWidget(small_key("map-bookmark", i18n::said("map-bookmark"),
                                    [&view, actions] { bookmark_selected(view, actions->window()); }, actions));
  }
  action_row->addWidget(small_key("map-selection-close", i18n::said("map-selection-close"),
                                  [&view] {
                                    // Only the selection is cleared; removing the card is left to
                                    // whoever handles `changed`.
                                    view.selected.reset();
                                    emit view.changed();
                                  },
                                  actions));
  // Both keys carry their own copy of the portal's data, so neither depends on the selection at
  // the time of the click.
  if (card.portal) {
    column->addWidget(small_line(card.portal->line, "map-portal-coordinates", content));
    auto [portal_box, portal_row] = row_of("map-selection-portal");
    portal_row->addWidget(small_key("map-copy-portal", i18n::said("map-copy-portal"),
                                    [copy = card.portal->copy] { select_detail::copy_text(copy); }, portal_box));
    portal_row->addWidget(small_key("map-go-portal", i18n::said("map-go-portal"),
                                    [&view, portal = *card.portal] { go_portal(view, portal); }, portal_box));
  }
  return content;
}

}  // namespace tervane_ui::world_explorer
