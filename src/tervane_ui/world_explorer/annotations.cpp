/*
 * Turns map clicks and a small form into saved annotations, and saved annotations into objects for
 * the map. The tool functions switch a mode in `view.tools`, `map_annotation_click` feeds points
 * to that mode, and a marker click or a finished route opens the dialog. The dialog's values pass
 * through `annotation_answer`, which checks them, to `submit_annotation`, which sends the save and
 * marks it pending. In the other direction `annotation_objects` writes each id into the object's
 * `raw_id`, and `selected_annotation` parses it back to find the entry to edit or delete.
 */
#include "tervane_ui/world_explorer/annotations.hpp"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <utility>
#include <variant>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/world_explorer/edit.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer {

namespace annotations_detail {

namespace plugin = tervane_plugin_api::plugin;
using tervane_core::worlds::map::annotations::Annotation;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::MapObjectKind;

// Text keys rather than finished text; they are what the submit path returns as its error.
constexpr std::string_view save_failed = "map-annotation-save-failed";
constexpr std::string_view invalid_name = "map-annotation-invalid-name";
constexpr int panel_width = 180;

// Covers six ASCII characters whatever the locale; other Unicode spaces count as part of a name.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into the caller's text, so the result must not outlive it. Text made only of
// blanks comes back empty, which `annotation_answer` rejects.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Unicode scalar values of valid UTF-8: every byte that does not continue a sequence.
std::size_t scalar_count(std::string_view text) {
  // "é" is the bytes C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, which gives
  // one.
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

// All four edges belong to the area.
bool inside(const MapPoint& p, const BlockArea& area) {
  return p.x >= area.min_x && p.x <= area.max_x && p.z >= area.min_z && p.z <= area.max_z;
}

// Decides whether an annotation is worth drawing for the area: a point inside is enough, and only
// routes have segments to test after that.
bool touches(const Annotation& annotation, const BlockArea& area) {
  const auto& points = annotation.points;
  if (std::ranges::any_of(points, [&](const MapPoint& p) { return inside(p, area); })) return true;
  if (annotation.kind != AnnotationKind::Route) return false;
  // A segment passing across the area with both ends outside it still shows.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto& a = points[i - 1];
    const auto& b = points[i];
    // Compares the segment's bounding box with the area. For an area from 0 to 10 on both axes,
    // the segment (-5, 8) to (8, 20) counts although the line itself passes just outside the
    // corner. A segment that does cross the area is never left out.
    if (std::max(a.x, b.x) >= area.min_x && std::min(a.x, b.x) <= area.max_x && std::max(a.z, b.z) >= area.min_z &&
        std::min(a.z, b.z) <= area.max_z) {
      return true;
    }
  }
  return false;
}

// An annotation id as the selection carries it: an optional sign and digits only.
std::optional<std::int64_t> raw_annotation_id(std::string_view raw) {
  std::string_view digits = raw;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  // Rejects an empty text and a lone sign, as well as spaces or letters anywhere.
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  // Parses the text with its sign: "-12" is checked as "12" but converted as "-12".
  return parse_whole(raw);
}

// Called once the tool state is final, so neither step sees a half-switched tool.
void redraw(MapView& view) {
  view.frame();
  emit view.changed();
}

}  // namespace annotations_detail

// An index past the palette falls back to the default colour. An entry holds red in the high byte,
// so 0x12AB34 becomes {0x12, 0xAB, 0x34}.
std::array<std::uint8_t, 3> palette_rgb(std::size_t index) {
  const auto rgb = text_palette[index < std::size(text_palette) ? index : default_colour_index];
  return {static_cast<std::uint8_t>(rgb >> 16U), static_cast<std::uint8_t>((rgb >> 8U) & 0xFFU),
          static_cast<std::uint8_t>(rgb & 0xFFU)};
}

// The reverse of `palette_rgb` by exact match. The first equal entry wins, and a colour outside
// the palette gives the default index.
std::size_t palette_index(const std::array<std::uint8_t, 3>& rgb) {
  for (std::size_t i = 0; i < std::size(text_palette); ++i) {
    if (palette_rgb(i) == rgb) return i;
  }
  return default_colour_index;
}

// Reads back the option text that `annotation_fields` wrote, which is a palette index in decimal.
// A missing value, another type, or text that is no valid index gives the default colour instead
// of an error.
std::size_t colour_answer(const std::optional<tervane_plugin_api::plugin::SettingValue>& value) {
  const auto* choice = value ? std::get_if<tervane_plugin_api::plugin::Choice>(&*value) : nullptr;
  if (choice == nullptr) return default_colour_index;
  std::string_view text = choice->value;
  if (text.starts_with('+')) text.remove_prefix(1);
  // At most four digits pass, so the sum below cannot exceed 9999 and cannot overflow.
  if (text.empty() || text.size() > 4 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return default_colour_index;
  }
  std::size_t index = 0;
  // "12" goes from 0 to 1 to 12.
  for (const char c : text) index = index * 10 + static_cast<std::size_t>(c - '0');
  return index < std::size(text_palette) ? index : default_colour_index;
}

// The label arrives already looked up, so both language slots carry the same text.
tervane_plugin_api::plugin::SettingField field(const std::string& key, const std::string& label,
                                              tervane_plugin_api::plugin::SettingKind kind) {
  return {.key = key, .label = {.zh = label, .en = label}, .help = {}, .kind = std::move(kind)};
}

std::vector<tervane_plugin_api::plugin::SettingField> annotation_fields(
    const std::optional<tervane_core::worlds::map::annotations::Annotation>& prefill) {
  namespace plugin = tervane_plugin_api::plugin;
  std::vector<std::string> options;
  // The options are the indices "0", "1" and so on, the form `colour_answer` expects back.
  for (std::size_t i = 0; i < std::size(text_palette); ++i) options.push_back(std::to_string(i));
  const auto index = prefill ? palette_index(prefill->color) : default_colour_index;
  return {
      field("name", i18n::said("map-annotation-name"),
            plugin::SettingKind{plugin::SettingKind::Text{.initial = prefill ? prefill->name : std::string()}}),
      field("color", i18n::said("map-annotation-color"),
            plugin::SettingKind{plugin::SettingKind::Choice{.options = options, .initial = std::to_string(index)}}),
  };
}

// Builds the annotation to save from what the draft fixed when the dialog opened and what the form
// returned. Only the name can fail; a bad colour falls back to the default.
std::expected<tervane_core::worlds::map::annotations::Annotation, std::string> annotation_answer(
    const AnnotationDraft& draft, const tervane_plugin_api::map::EditValues& values) {
  using namespace annotations_detail;
  const auto name = values.find("name");
  // A missing name or a value of another type leaves `text` null and is refused like a blank name.
  const auto* text = name != values.end() ? std::get_if<plugin::Text>(&name->second) : nullptr;
  // The limit counts what was typed, so padding cannot smuggle a long name past it.
  if (text == nullptr || trimmed(text->value).empty() || scalar_count(text->value) > annotation_name_limit) {
    return std::unexpected(std::string(invalid_name));
  }
  const auto colour = values.find("color");
  Annotation out;
  out.world = draft.world.world;
  out.dimension = draft.world.dimension;
  out.kind = draft.kind;
  out.name = std::string(trimmed(text->value));
  out.color = palette_rgb(colour_answer(colour != values.end() ? std::optional(colour->second) : std::nullopt));
  out.points = draft.points;
  // The form has no fields for the id and the link, so an edit takes them from the annotation it
  // started from; without this the edited entry would lose both.
  if (draft.prefill) {
    out.id = draft.prefill->id;
    out.linked_source = draft.prefill->linked_source;
    out.linked_raw_id = draft.prefill->linked_raw_id;
  }
  return out;
}

// No value means success; otherwise the result is the text key of the error. A refused name
// returns before anything is sent.
std::optional<std::string> submit_annotation(MapView& view, const AnnotationDraft& draft,
                                             const tervane_plugin_api::map::EditValues& values) {
  auto annotation = annotation_answer(draft, values);
  if (!annotation) return annotation.error();
  if (!view.send(command::SaveAnnotation{.world = draft.world, .annotation = std::move(*annotation)})) {
    return std::string(annotations_detail::save_failed);
  }
  // Set only after `send` accepted the command, so a failed send leaves no save marked as waiting.
  view.annotation_pending = true;
  return std::nullopt;
}

// The three tool functions clear each other's flags, so at most one tool is on after any of them.
// Starting a marker also drops a half-drawn route.
void add_marker(MapView& view) {
  view.tools.adding_marker = true;
  view.tools.drawing_route = false;
  view.tools.measuring = false;
  view.tools.route_points.clear();
  annotations_detail::redraw(view);
}

// A toggle, unlike the other two tools: a second call stops drawing. The points are discarded
// either way, so a new route starts empty.
void draw_route(MapView& view) {
  view.tools.drawing_route = !view.tools.drawing_route;
  view.tools.route_points.clear();
  view.tools.adding_marker = false;
  view.tools.measuring = false;
  annotations_detail::redraw(view);
}

void measure(MapView& view) {
  view.tools.measuring = true;
  // Emptied so that the next click counts as the first of the pair.
  view.tools.measure_points.clear();
  view.tools.route_points.clear();
  view.tools.adding_marker = false;
  view.tools.drawing_route = false;
  annotations_detail::redraw(view);
}

// Two points make the shortest route with a segment. `finish_route` does not check this itself;
// the panel offers its button only when this holds.
bool finish_route_shown(const MapView& view) { return view.tools.drawing_route && view.tools.route_points.size() >= 2; }

void finish_route(MapView& view, QWidget* window) {
  // Takes the points out and leaves an empty list. They then live in the dialog's draft, so
  // closing the dialog without saving does not bring the drawn line back.
  auto points = std::exchange(view.tools.route_points, {});
  view.tools.drawing_route = false;
  open_annotation_dialog(view, AnnotationKind::Route, std::move(points), std::nullopt, window);
  annotations_detail::redraw(view);
}

// Gives the point to the tool that is on; with no tool on, the click only redraws.
void map_annotation_click(MapView& view, tervane_plugin_api::map::MapPoint point, QWidget* window) {
  auto& tools = view.tools;
  if (tools.adding_marker) {
    // The tool serves one click: it goes off before the dialog opens, so the next click places no
    // second marker.
    tools.adding_marker = false;
    open_annotation_dialog(view, AnnotationKind::Marker, {point}, std::nullopt, window);
  } else if (tools.drawing_route) {
    tools.route_points.push_back(point);
  } else if (tools.measuring) {
    // The second point ends measuring; the distance stays shown until a tool changes.
    if (tools.measure_points.size() == 1) {
      tools.measure_points.push_back(point);
      tools.measuring = false;
    } else {
      // With no point stored yet, this click sets the first; the next one finds size 1 and takes
      // the branch above.
      tools.measure_points = {point};
    }
  }
  annotations_detail::redraw(view);
}

// Serves new and existing annotations alike: `prefill` fills the form and later supplies the id.
// Without a world nothing opens.
void open_annotation_dialog(MapView& view, AnnotationKind kind, std::vector<tervane_plugin_api::map::MapPoint> points,
                            std::optional<tervane_core::worlds::map::annotations::Annotation> prefill,
                            QWidget* window) {
  if (!view.world) return;
  // Must run before `prefill` is moved into the draft below.
  auto fields = annotation_fields(prefill);
  // Copies the world, so the annotation is saved for the world the dialog was opened in even if
  // the view shows another by then.
  AnnotationDraft draft{.world = *view.world, .kind = kind, .points = std::move(points), .prefill = std::move(prefill)};
  QPointer<MapView> weak(&view);
  auto* dialog = EditDialog::open(
      i18n::said(kind == AnnotationKind::Marker ? "map-annotation-marker" : "map-annotation-route"), std::move(fields),
      {},
      [weak, draft = std::move(draft)](const EditValues& values) -> std::optional<std::string> {
        // The view can be gone before the form is confirmed; the dialog then gets the save error
        // instead.
        if (!weak) return std::string(annotations_detail::save_failed);
        return submit_annotation(*weak, draft, values);
      },
      window);
  view.edit_dialog = dialog;
}

std::string route_length_text(double length) {
  const double rounded = std::round(length);
  // Casting a double outside the range of a 64-bit integer is undefined, so the value is clamped
  // just inside it. 12.5 becomes 13; infinity and NaN become 0.
  const auto whole = std::isfinite(rounded) ? static_cast<std::int64_t>(std::clamp(rounded, -9.0e18, 9.0e18)) : 0;
  return i18n::current_loader().format("map-route-length", {{"length", whole}});
}

// Builds map objects for the annotations of the world and dimension shown that touch the area;
// without a world the list is empty.
std::vector<tervane_plugin_api::map::MapObject> annotation_objects(const MapView& view, const BlockArea& area) {
  using namespace annotations_detail;
  std::vector<MapObject> out;
  if (!view.world) return out;
  for (const auto& annotation : view.annotations) {
    if (annotation.world != view.world->world || annotation.dimension != view.world->dimension) continue;
    // A stored marker without a point has nowhere to stand.
    if (annotation.points.empty() || !touches(annotation, area)) continue;
    MapObject object;
    object.world = annotation.world;
    object.dimension = annotation.dimension;
    object.id = fmt::format("annotation:{}", annotation.id);
    // `raw_id` is what the selection carries back: annotation 7 gets the id "annotation:7" and the
    // raw id "7".
    object.raw_id = std::to_string(annotation.id);
    object.source = std::string(launcher_source);
    object.name = annotation.name;
    const bool marker = annotation.kind == AnnotationKind::Marker;
    object.label = marker ? "map-annotation-marker" : "map-annotation-route";
    if (annotation.linked_source && annotation.linked_raw_id) {
      // Before the overlays are known, a missing target cannot be told from one not loaded yet, so
      // nothing is said. A linked route never shows its length, because that branch serves
      // unlinked ones only.
      if (view.overlays_known && view.objects.link_missing(*annotation.linked_source, *annotation.linked_raw_id)) {
        object.detail = i18n::said("map-annotation-link-missing");
      }
    } else if (!marker) {
      object.detail = route_length_text(tervane_core::worlds::map::annotations::route_length(annotation.points));
    }
    if (marker) {
      // `front` is valid because annotations without points were skipped above.
      object.kind.value = MapObjectKind::Point{.position = annotation.points.front(),
                                               .icon = tervane_plugin_api::map::MapIcon::Marker};
    } else {
      object.kind.value = MapObjectKind::Route{.points = annotation.points};
    }
    object.color = tervane_plugin_api::map::Rgb{annotation.color[0], annotation.color[1], annotation.color[2]};
    object.order = 100;
    out.push_back(std::move(object));
  }
  return out;
}

// Returns a pointer into `view.annotations`, so it holds only until that list changes. Null means
// that nothing is selected, or that the selection is no known annotation.
const tervane_core::worlds::map::annotations::Annotation* selected_annotation(const MapView& view) {
  // The source is checked first, since an object from elsewhere could carry the same raw id.
  if (!view.selected || view.selected->source != launcher_source) return nullptr;
  const auto id = annotations_detail::raw_annotation_id(view.selected->raw_id);
  if (!id) return nullptr;
  const auto found = std::ranges::find_if(view.annotations, [&](const auto& a) { return a.id == *id; });
  return found == view.annotations.end() ? nullptr : &*found;
}

void edit_annotation(MapView& view, QWidget* window) {
  const auto* annotation = selected_annotation(view);
  if (annotation == nullptr) return;
  // Works on a copy, so the dialog does not depend on the list entry staying where it is.
  auto prefill = *annotation;
  open_annotation_dialog(view, prefill.kind, prefill.points, prefill, window);
}

// Captures the id when the alert opens, so confirming deletes the annotation named in the title
// even if the selection has moved on.
void delete_annotation(MapView& view, QWidget* window) {
  const auto* annotation = selected_annotation(view);
  if (annotation == nullptr) return;
  QPointer<MapView> weak(&view);
  kit::open_alert(window,
                  {.id = "map-annotation-delete-dialog",
                   .title = i18n::current_loader().format("map-annotation-delete-title", {{"name", annotation->name}}),
                   .body = {},
                   .confirm = i18n::said("common-delete"),
                   .face = key::KeyFace::Danger,
                   .confirmed =
                       [weak, id = annotation->id] {
                         if (!weak) return;
                         // Sent for the world shown now; the store deletes by id within the game.
                         if (weak->world && weak->connected()) {
                           (void)weak->send(command::DeleteAnnotation{.world = *weak->world, .id = id});
                         }
                         // Cleared whether or not a command went out.
                         weak->selected.reset();
                         emit weak->changed();
                       },
                   .over_dialog = false,
                   .cancelled = {}});
}

// Builds the column of tool buttons, reading the tool state once while doing so. The click
// handlers hold a plain reference to the view, so the view must outlive the panel.
QWidget* annotation_panel(MapView& view, QWidget* parent) {
  auto* content = new QWidget(parent);
  content->setObjectName("map-tools-panel");
  content->setFixedWidth(annotations_detail::panel_width);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(std::lround(kit::rem(0.5F))));
  const bool no_world = !view.world.has_value();
  // `id` serves both as the button's id and as the text key of its label.
  const auto add = [&](const char* id, std::function<void()> click, bool disabled, bool on) {
    auto* key = new key::KeyButton(key::KeySpec(id)
                                       .label(i18n::said(id))
                                       .size(key::KeySize::Small)
                                       .selected(on)
                                       .disabled(disabled)
                                       .on_click(std::move(click)),
                                   content);
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(key);
  };
  add("map-add-marker", [&view] { add_marker(view); }, no_world, view.tools.adding_marker);
  add("map-draw-route", [&view] { draw_route(view); }, no_world, view.tools.drawing_route);
  add("map-measure", [&view] { measure(view); }, no_world, view.tools.measuring);
  if (finish_route_shown(view)) {
    // The window is looked up at the click, when the panel has been placed in it, and not while
    // the panel is being built.
    add("map-finish-route", [&view, content] { finish_route(view, content->window()); }, false, false);
  }
  return content;
}

}  // namespace tervane_ui::world_explorer
