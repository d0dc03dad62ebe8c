/*
 * Turns a comma-separated list of items into a picture and the quad that shows it. The text is
 * split into slots, and the panel is sized and filled from the container texture or left
 * transparent. Each named item then gets a texture name through its models, and that texture is
 * blended into its slot. The quad's height is derived from the panel's, so the geometry comes
 * after the panel has been sized. No state is kept here between calls.
 */
#include "meshwright/mesher/entity/inventory.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace meshwright::mesher::entity::inventory {
namespace {

// The result is a view into the caller's text. All-blank input gives an empty view, which the slot
// loop treats as an empty slot.
std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Empty pieces are kept because a piece's position is its slot number: "stone,,dirt" puts dirt in
// slot 2. There is one piece more than there are commas, so even empty text yields one slot.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    auto comma = text.find(',');
    out.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 1);
  }
}

// Copies without scaling from the left edge, over the narrower of the two widths. It ends early
// when either picture runs out of rows or the screen's pixels are too few. The panel's pixels must
// already be allocated to its full size.
void copy_rows(resource_pack::TextureData& panel, const resource_pack::TextureData& screen, std::uint32_t from,
               std::uint32_t to, std::uint32_t count) {
  for (std::uint32_t r = 0; r < count; ++r) {
    if (from + r >= screen.height || to + r >= panel.height) return;
    for (std::uint32_t x = 0; x < std::min(panel.width, screen.width); ++x) {
      const std::size_t source = (std::size_t{from + r} * screen.width + x) * 4;
      const std::size_t target = (std::size_t{to + r} * panel.width + x) * 4;
      if (source + 3 >= screen.pixels.size()) return;
      std::copy_n(screen.pixels.begin() + static_cast<std::ptrdiff_t>(source), 4,
                  panel.pixels.begin() + static_cast<std::ptrdiff_t>(target));
    }
  }
}

// The order of the names decides, not the order of the map, so callers list the preferred texture
// first.
std::optional<std::string> first_of(const std::unordered_map<std::string, std::string>& textures,
                                    std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto found = textures.find(name); found != textures.end()) return found->second;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> resolve_item_icon(resolver::ModelResolver& models, std::string_view item) {
  // The prefix is 10 characters long, so an id with or without it ends up the same before the
  // model paths are built.
  std::string id(item.size() > 9 && item.starts_with("minecraft:") ? item.substr(10) : item);
  if (auto model = models.resolve("minecraft:item/" + id))
    if (auto icon =
            first_of(models.resolve_textures({*model, {}}), {"layer0", "all", "top", "front", "side", "particle"}))
      return icon;
  // Also reached when the item model resolves but has none of the listed textures.
  if (auto model = models.resolve("minecraft:block/" + id))
    return first_of(models.resolve_textures({*model, {}}), {"all", "top", "front", "side", "particle"});
  return std::nullopt;
}

void blit_texture(resource_pack::TextureData& panel, std::int64_t x, std::int64_t y,
                  const resource_pack::TextureData& icon) {
  if (icon.width == 0 || icon.height == 0) return;
  for (std::uint32_t i = 0; i < 16; ++i) {
    for (std::uint32_t j = 0; j < 16; ++j) {
      const std::int64_t px = x + j, py = y + i;
      if (px < 0 || py < 0 || px >= panel.width || py >= panel.height) continue;
      // Nearest sampling: with an icon 32 wide, column 3 reads 3 * 32 / 16 = 6.
      const std::uint32_t sx = std::min(icon.width - 1, j * icon.width / 16);
      const std::uint32_t sy = std::min(icon.height - 1, i * icon.height / 16);
      const std::size_t from = (std::size_t{sy} * icon.width + sx) * 4;
      const std::size_t to = (static_cast<std::size_t>(py) * panel.width + static_cast<std::size_t>(px)) * 4;
      if (from + 3 >= icon.pixels.size() || to + 3 >= panel.pixels.size()) continue;
      const float a = static_cast<float>(icon.pixels[from + 3]) / 255;
      // Nearly clear pixels leave the panel alone: alpha 2 (0.008) is skipped, alpha 3 (0.012) is
      // drawn.
      if (a <= 0.01f) continue;
      const float d = static_cast<float>(panel.pixels[to + 3]) / 255;
      // Source-over blending with colours not premultiplied, hence the division by the combined
      // alpha below. On a clear panel (d = 0) that division gives back the icon's own colour; at a
      // = 0.5 over an opaque pixel the two colours are averaged.
      const float out = a + (1 - a) * d;
      if (out <= 0) continue;
      for (std::size_t c = 0; c < 3; ++c)
        panel.pixels[to + c] =
            static_cast<std::uint8_t>(std::min(255.0f, (a * static_cast<float>(icon.pixels[from + c]) +
                                                        (1 - a) * d * static_cast<float>(panel.pixels[to + c])) /
                                                           out));
      panel.pixels[to + 3] = static_cast<std::uint8_t>(std::min(255.0f, 255 * out));
    }
  }
}

std::optional<Hologram> render_inventory_hologram(const resource_pack::ResourcePack& pack,
                                                  resolver::ModelResolver& models, std::string_view items) {
  const auto slots = split(items);
  const auto count = slots.size();
  const auto* screen = pack.get_texture("gui/container/generic_54");
  Hologram out;
  auto& panel = out.panel;
  if (screen) {
    const resource_pack::TextureData frame = screen->first_frame();
    panel.width = 176;
    // Up to 27 slots fit three rows of nine; more need the six-row picture.
    panel.height = count <= 27 ? 78 : 132;
    panel.pixels.assign(std::size_t{panel.width} * panel.height * 4, 0);
    if (count <= 27) {
      copy_rows(panel, frame, 0, 0, 71);
      // Joins screen rows 125 to 131 directly under the first 71, which leaves out the lower slot
      // rows: 71 + 7 = 78.
      copy_rows(panel, frame, 125, 71, 7);
    } else {
      copy_rows(panel, frame, 0, 0, 132);
    }
  } else {
    // Rounds up to whole rows of nine, so 10 slots need (10 + 8) / 9 = 2 rows.
    const auto rows = static_cast<std::uint32_t>(std::clamp<std::size_t>((count + 8) / 9, 1, max_grid_rows));
    panel.width = 144;
    panel.height = 16 * rows;
    panel.pixels.assign(std::size_t{panel.width} * panel.height * 4, 0);
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view item = trim(slots[k]);
    if (item.empty()) continue;
    const auto column = static_cast<std::int64_t>(k % 9), row = static_cast<std::int64_t>(k / 9);
    // Screen slots are 18 pixels apart, starting at (8, 18); grid slots touch. Slot 10 is column
    // 1, row 1, so it lands at (26, 36) on the screen and (16, 16) on the grid.
    const std::int64_t x = screen ? column * 18 + 8 : column * 16, y = screen ? row * 18 + 18 : row * 16;
    if (y >= panel.height) break;  // every later slot lies lower still
    // Cuts at the first colon, so "stone:64" becomes "stone".
    const std::string id(item.substr(0, item.find(':')));
    auto icon_name = resolve_item_icon(models, "minecraft:" + id);
    if (!icon_name) continue;
    if (const auto* icon = pack.get_texture(*icon_name)) blit_texture(panel, x, y, icon->first_frame());
  }
  // The quad is 0.8 wide, and its height follows the panel's proportions so that pixels stay
  // square.
  const float top = 1.05f + 0.8f * static_cast<float>(panel.height) / static_cast<float>(panel.width);
  const std::array<model::Vec3, 4> corners{
      {{0.1f, top, 0.5f}, {0.9f, top, 0.5f}, {0.9f, 1.05f, 0.5f}, {0.1f, 1.05f, 0.5f}}};
  const std::array<std::array<float, 2>, 4> uvs{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  // Each side has its own four vertices because the normals differ, while positions and uvs are
  // shared.
  for (int side = 0; side < 2; ++side) {
    for (std::size_t i = 0; i < 4; ++i) {
      geometry::Vertex vertex;
      vertex.position = corners[i];
      vertex.normal = {0, 0, side == 0 ? 1.0f : -1.0f};
      vertex.uv = uvs[i];
      out.geometry.vertices.push_back(vertex);
    }
    out.geometry.faces.push_back({"", true});
  }
  // The second triangle pair swaps its last two corners (4, 6, 5 against 0, 1, 2), so it winds the
  // opposite way.
  out.geometry.indices = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6};
  return out;
}

}  // namespace meshwright::mesher::entity::inventory
