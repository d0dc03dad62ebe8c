// The user's own marks on the map: markers and routes kept by the launcher, not by a plug-in.
// The tools panel starts marker placement, route drawing and measuring; the dialog names and
// colours a new or edited annotation; stored annotations come back as map objects of the source
// "tervane.launcher" with their route length. Saving goes out as a command; the answer reaches
// the open dialog through the view's outcome.
//
//   add_marker(view);                          // the next map click opens the dialog
//   auto objects = annotation_objects(view, view.view_area());
//
// UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/worlds/map/store.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_ui/world_explorer/objects.hpp"

class QWidget;

namespace tervane_ui::world_explorer {

class MapView;

using tervane_core::worlds::map::annotations::AnnotationKind;

inline constexpr std::string_view launcher_source = "tervane.launcher";
inline constexpr std::size_t default_colour_index = 6;
inline constexpr std::size_t annotation_name_limit = 64;

std::array<std::uint8_t, 3> palette_rgb(std::size_t index);
// The palette entry that is exactly `rgb`, else the default.
std::size_t palette_index(const std::array<std::uint8_t, 3>& rgb);
// A colour answer: a decimal index below 16 with at most one leading "+"; anything else the default.
std::size_t colour_answer(const std::optional<tervane_plugin_api::plugin::SettingValue>& value);

// One dialog field: the label in both languages, no description, the kind's default.
tervane_plugin_api::plugin::SettingField field(const std::string& key, const std::string& label,
                                              tervane_plugin_api::plugin::SettingKind kind);
// The dialog's name and colour fields, starting from the prefill.
std::vector<tervane_plugin_api::plugin::SettingField> annotation_fields(
    const std::optional<tervane_core::worlds::map::annotations::Annotation>& prefill);

// What the dialog keeps: the world it was opened for, so a world switch does not move the mark.
struct AnnotationDraft {
  tervane_plugin_api::map::WorldContext world;
  AnnotationKind kind = AnnotationKind::Marker;
  std::vector<tervane_plugin_api::map::MapPoint> points;
  std::optional<tervane_core::worlds::map::annotations::Annotation> prefill;
};

// The annotation the dialog's answer makes, or the message id of a refused name.
std::expected<tervane_core::worlds::map::annotations::Annotation, std::string> annotation_answer(
    const AnnotationDraft& draft, const tervane_plugin_api::map::EditValues& values);
// Sends the answer: none when it went out (the view waits for it), else the message to show.
std::optional<std::string> submit_annotation(MapView& view, const AnnotationDraft& draft,
                                             const tervane_plugin_api::map::EditValues& values);

// The tools panel's keys.
void add_marker(MapView& view);
void draw_route(MapView& view);
void measure(MapView& view);
bool finish_route_shown(const MapView& view);
void finish_route(MapView& view, QWidget* window);
// A click on the map while a tool is on, at unrounded world coordinates.
void map_annotation_click(MapView& view, tervane_plugin_api::map::MapPoint point, QWidget* window);
// Opens the dialog; nothing without a world on show.
void open_annotation_dialog(MapView& view, AnnotationKind kind, std::vector<tervane_plugin_api::map::MapPoint> points,
                            std::optional<tervane_core::worlds::map::annotations::Annotation> prefill,
                            QWidget* window);

// "Route length: 3 blocks", rounded halves away from zero.
std::string route_length_text(double length);
// The shown world's stored annotations that touch the area, as map objects.
std::vector<tervane_plugin_api::map::MapObject> annotation_objects(const MapView& view, const BlockArea& area);
// The stored annotation the selection is, when it is one of the launcher's.
const tervane_core::worlds::map::annotations::Annotation* selected_annotation(const MapView& view);
void edit_annotation(MapView& view, QWidget* window);
void delete_annotation(MapView& view, QWidget* window);

// The tools popover's content.
QWidget* annotation_panel(MapView& view, QWidget* parent);

}  // namespace tervane_ui::world_explorer
