// What the studio needs of the 3D viewer of its open file, behind an interface so the studio's
// logic runs (and is tested) without a GPU: the window form makes one per opened file through a
// `ViewerFactory`; the embedded form never does.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_schematic/replace.hpp"
#include "tervane_ui/schematic_studio/preview.hpp"
#include "tervane_ui/schematic_studio/viewport.hpp"

class QWidget;

namespace tervane_ui::schematic_studio {

namespace png_export {
class RenderSource;
}

// A block the viewer points at: its state's text and its cell.
struct PointedBlock {
  std::string state;
  std::array<std::int32_t, 3> position{};
  friend bool operator==(const PointedBlock&, const PointedBlock&) = default;
};

using Cell3 = std::array<std::int32_t, 3>;
using BlockCounts = std::vector<std::pair<std::string, std::uint64_t>>;
inline constexpr std::uint8_t kNoAxis = 255;

// What an inspected block's block entity holds, as the inspection card shows it.
struct CardStack {
  std::string id;
  std::optional<std::int32_t> slot;
  std::uint32_t count = 0;
  friend bool operator==(const CardStack&, const CardStack&) = default;
};
struct CardGrid {
  std::uint32_t columns = 0;
  std::uint32_t count = 0;  // slots
  friend bool operator==(const CardGrid&, const CardGrid&) = default;
};
struct CardContents {
  std::optional<std::string> name;  // the custom name
  std::vector<std::string> lines;   // sign texts, a command
  std::string data;                 // the block entity's tag as SNBT; may be empty
  std::optional<std::vector<CardStack>> items;
  std::optional<CardGrid> grid;
  friend bool operator==(const CardContents&, const CardContents&) = default;
};
struct InspectedBlock {
  PointedBlock block;
  std::optional<CardContents> contents;
  // Left, top, right, bottom as fractions of the picture; none when it is not on screen.
  std::optional<std::array<float, 4>> rect;
  friend bool operator==(const InspectedBlock&, const InspectedBlock&) = default;
};

// An icon the viewer's worker drew: blue, green, red, alpha in memory, rows top to bottom.
struct IconFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};
// One optional frame per asked id, in order; or the worker's failure.
using IconsAnswer = std::expected<std::vector<std::optional<IconFrame>>, std::string>;
// Called once on the UI thread; none when the worker went without answering.
using IconsDone = std::function<void(std::optional<IconsAnswer>)>;

// What the studio shows of its viewer: the read-out bar over the viewport and the technical rows.
struct ViewerFacts {
  bool ready = false;       // a finished picture is shown
  bool inspecting = false;  // a block is inspected: its card stands where the bar would
  std::optional<PointedBlock> hovered;
  std::optional<PointedBlock> crosshair;
  bool captured = false;
  bool explore = false;
  std::optional<std::string> notice;  // the viewer's own sentence, already in words
  bool slicing = false;               // a slice axis is chosen
  std::vector<std::string> undrawable_blocks;
  std::vector<std::string> undrawable_entities;

  // What the inspection card and the materials read.
  std::optional<InspectedBlock> inspected;
  // The picture's measured size in pixels; 0 × 0 until the viewer measured itself.
  int width = 0;
  int height = 0;
  bool loaded = false;  // the model has finished loading
  std::optional<std::pair<Cell3, Cell3>> selection;  // minimum and maximum corner
  BlockCounts selection_counts;
  std::uint8_t slice_axis = kNoAxis;  // 0 x, 1 y, 2 z
  std::int32_t slice_layer = 0;
  BlockCounts layer_counts;
};

class Viewer {
 public:
  virtual ~Viewer() = default;
  virtual std::uint64_t id() const = 0;
  // Equal focus: nothing happens.
  virtual void set_focus(const viewport::Focus& focus) = 0;
  // Inspected once the picture is ready.
  virtual void remember_inspection(std::array<std::int32_t, 3> position) = 0;
  virtual void show(const PreviewResult& preview) = 0;
  virtual ViewerFacts facts() const { return {}; }
  // The viewer's own widget for the window's viewport; none for a viewer that draws nothing.
  virtual QWidget* widget() { return nullptr; }
  // What the replace dialog may limit itself to: the shown layer as a box (slicing on, bounds
  // known), and the box selection.
  virtual std::optional<tervane_schematic::replace::ScopeBox> slice_box() const { return std::nullopt; }
  virtual std::optional<tervane_schematic::replace::ScopeBox> selection_box() const { return std::nullopt; }
  // What the PNG export renders through; none for a viewer that draws nothing.
  virtual png_export::RenderSource* render_source() { return nullptr; }

  // Drops the inspected block; the change hook tells the studio.
  virtual void let_go() {}
  virtual void clear_selection() {}
  // Icons of block states (name or name[key=value,...]) and of items, drawn by the viewer's
  // worker at `size` px. False, and `done` never called, while no worker runs.
  virtual bool icons(std::vector<std::string> /*states*/, std::uint32_t /*size*/, IconsDone /*done*/) {
    return false;
  }
  virtual bool item_icons(std::vector<std::string> /*ids*/, std::uint32_t /*size*/, IconsDone /*done*/) {
    return false;
  }
};

// `load` asks the host for the preview (with the viewer's id); `changed` tells the studio that
// something it shows of the viewer changed.
struct ViewerHooks {
  std::function<void(std::uint64_t viewer)> load;
  std::function<void()> changed;
};
using ViewerFactory = std::function<std::unique_ptr<Viewer>(const std::string& file, ViewerHooks hooks)>;

}  // namespace tervane_ui::schematic_studio
