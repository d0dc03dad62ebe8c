// What a host builds for a model preview and hands to the studio or the model viewer: the
// resource sources behind it and the viewer's own model. A page holds it on its way from the
// plug-in to the tool without reaching into the tool.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace tervane_ui::schematic_studio {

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

}  // namespace tervane_ui::schematic_studio
