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
#include <vector>

#include "tervane_schematic/replace.hpp"
#include "tervane_ui/schematic_studio/viewport.hpp"

class QWidget;

namespace tervane_ui::schematic_studio {

namespace png_export {
class RenderSource;
}

// One resource source behind a model preview.
struct ProvidedSource {
  enum class Role : std::uint8_t { Bundle, Mod, Pack, Added };
  Role role = Role::Pack;
  std::string name;  // the bundle's version, else the source's path
  bool missing = false;
  std::uint32_t blocks = 0;
  std::uint32_t assets = 0;
  std::uint32_t custom_models = 0;
  bool enabled = false;
  friend bool operator==(const ProvidedSource&, const ProvidedSource&) = default;
};

// What the host built for a viewer; the studio keeps only the sources, the viewer the model.
struct ModelPreview {
  std::vector<ProvidedSource> sources;
  std::shared_ptr<const void> model;  // the viewer's own
};
using PreviewResult = std::expected<ModelPreview, std::string>;

// A block the viewer points at: its state's text and its cell.
struct PointedBlock {
  std::string state;
  std::array<std::int32_t, 3> position{};
  friend bool operator==(const PointedBlock&, const PointedBlock&) = default;
};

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
};

// `load` asks the host for the preview (with the viewer's id); `changed` tells the studio that
// something it shows of the viewer changed.
struct ViewerHooks {
  std::function<void(std::uint64_t viewer)> load;
  std::function<void()> changed;
};
using ViewerFactory = std::function<std::unique_ptr<Viewer>(const std::string& file, ViewerHooks hooks)>;

}  // namespace tervane_ui::schematic_studio
