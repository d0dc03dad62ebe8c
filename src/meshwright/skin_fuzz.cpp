// Fuzz target of the custom player skins a schematic carries: the input is read as the Base64
// and the hex text of a skin and as the picture's own bytes, under the skin's size limit. A
// picture that decodes must hold exactly its pixels and stay within that limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "meshwright/mesher/entity/skin.hpp"

namespace {

using meshwright::mesher::entity::skin::max_skin_side;

void check(const std::optional<meshwright::resource_pack::TextureData>& picture) {
  if (!picture) return;
  if (picture->width == 0 || picture->height == 0 || picture->width > max_skin_side ||
      picture->height > max_skin_side || picture->pixels.size() != std::size_t{picture->width} * picture->height * 4)
    std::abort();
}

}  // namespace

namespace fuzz_targets {

int skin_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace skin = meshwright::mesher::entity::skin;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto bytes = skin::decode_base64_lenient(text)) {
    if (bytes->size() > size) std::abort();
    check(skin::decode_skin_picture(*bytes));
  }
  if (auto bytes = skin::decode_hex_lenient(text)) {
    if (bytes->size() * 2 > size) std::abort();
    check(skin::decode_skin_picture(*bytes));
  }
  check(skin::decode_skin_picture(std::span(data, size)));
  return 0;
}

}  // namespace fuzz_targets
