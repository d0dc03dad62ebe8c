// Fuzz target of resource packs as the mesher takes them: a pack is made by anyone, so its
// blockstate and model JSON, its textures and their `.png.mcmeta` files are outside bytes. The
// first byte chooses what the rest is (its value modulo four):
//   0  one blockstate document;
//   1  model documents split at NUL bytes, the i-th named "minecraft:block/m{i}";
//   2  a texture (width, height and a fill byte, then the pixels are made) and its mcmeta text;
//   3  a whole pack: entries split at NUL bytes, each a path line and its content, stored in a
//      zip and baked; a ".png" entry's first bytes give its width, height and fill, and the
//      target makes the picture.
// What bakes must keep the bake's promises (namespaced names, normalised state keys, resolved
// textures, images of exactly their pixels), re-bake to itself, store and read back equal, and
// become mesher records whose frames lie inside their strips, whose state keys find their own
// variants, and whose blocks mesh into layers with every index in range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meshwright/mesh_layer.hpp"
#include "meshwright/mesher/config.hpp"
#include "meshwright/resolver/resolver.hpp"
#include "meshwright/resource_pack/resource_pack.hpp"
#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/bake/blockstate.hpp"
#include "tervane_block_assets/bake/model.hpp"
#include "tervane_block_assets/bake/texture_renames.hpp"
#include "tervane_image/png.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace {

namespace assets = tervane_block_assets;
namespace rp = meshwright::resource_pack;
using Bytes = std::vector<std::uint8_t>;

// Aborts in every build, where an assert would vanish under NDEBUG. A broken promise thus ends the
// process, which is how a fuzz run learns of it.
void require(bool holds) {
  if (!holds) std::abort();
}

// A leading '#' marks a texture variable that was left unresolved, and a name without ':' lacks
// its namespace. So "#side" and "block/stone" fail, while "minecraft:block/stone" passes.
bool resolved_name(std::string_view name) { return !name.starts_with('#') && name.find(':') != std::string_view::npos; }

// Keeps empty pieces, so the result has one piece more than there are separators: "a,,b" gives
// three, and an empty text gives one empty piece. The pieces are views into the text and must not
// outlive it.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(at, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// --- textures ---

void check_texture(const rp::TextureData& texture) {
  // Widened to 64 bits before multiplying, so that a large width cannot wrap and make a wrong
  // pixel count look right.
  const std::uint64_t row_bytes = std::uint64_t{texture.width} * 4;
  require(texture.pixels.size() == row_bytes * texture.height);
  require(texture.frame_count >= 1);
  require(texture.is_animated == (texture.frame_count > 1));
  bool transparent = false;
  // Works out the answer separately from has_transparency by reading each fourth byte, the alpha.
  // An empty picture leaves it false.
  for (std::size_t i = 3; i < texture.pixels.size(); i += 4) transparent |= texture.pixels[i] != 255;
  require(texture.has_transparency() == transparent);

  const rp::TextureData frame = texture.first_frame();
  // A texture that is not animated must come back equal in every field, including an animation
  // description that yields just one frame.
  if (!texture.is_animated) {
    require(frame == texture);
  } else {
    const std::uint32_t rows = texture.frame_height();
    // Rows left over below the last whole frame are allowed, hence <= and not ==. With 40 rows and
    // frames of 16, 2 * 16 = 32 fits, and the division in the next check gives 2 again.
    require(rows >= 1 && std::uint64_t{rows} * texture.frame_count <= texture.height);
    require(texture.frame_count == texture.height / rows);
    require(frame.width == texture.width && frame.height == rows);
    require(!frame.animation && !frame.is_animated && frame.frame_count == 1);
    require(frame.pixels.size() == row_bytes * rows);
    // The listed first frame when the strip holds it, else the top one.
    std::uint64_t first = 0;
    if (texture.animation->frames && !texture.animation->frames->empty() &&
        texture.animation->frames->front().index < texture.frame_count)
      first = texture.animation->frames->front().index;
    // The three-iterator form reads as many strip bytes as the frame has. That stays inside the
    // strip because first is below frame_count and the checks above have shown that all counted
    // frames fit. For frame 2 of a strip 16 wide with frames of 16 rows, the start is 2 * 16 * 64
    // = 2048.
    require(std::equal(frame.pixels.begin(), frame.pixels.end(),
                       texture.pixels.begin() + static_cast<std::ptrdiff_t>(first * rows * row_bytes)));
  }

  // Limits the PNG round trip to textures of at most 65536 bytes, such as 128 x 128, to keep each
  // run short. The limit is on the whole strip, though only the first frame is encoded.
  if (texture.pixels.size() <= 1 << 16) {
    auto png = frame.to_png();
    require(png.has_value());
    auto back = tervane_image::decode_png_rgba(*png);
    require(back && back->width == frame.width && back->height == frame.height && back->pixels == frame.pixels);
  }
}

// A strip whose rows differ, so that a frame is known by its pixels.
assets::Image strip(std::uint32_t width, std::uint32_t height, std::uint8_t fill) {
  // Red and green hold the low and high byte of the row, which keeps rows apart even beyond 256.
  // An odd fill makes the picture opaque; an even one gives a varying alpha. With fill 2, row 3
  // and column 4 get blue 4 + 2 = 6 and alpha 3 * 7 + 4 = 25.
  assets::Image image{.width = width, .height = height, .pixels = {}};
  image.pixels.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t row = 0; row < height; ++row)
    for (std::uint32_t column = 0; column < width; ++column)
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(row >> 8),
                                               static_cast<std::uint8_t>(column + fill),
                                               static_cast<std::uint8_t>(fill & 1 ? 255 : row * 7 + column)});
  return image;
}

// Converts one picture through a hand-built BakedPack, without a zip or a bake, so the size and
// the mcmeta text can vary freely. Inputs too short for the three leading bytes are ignored.
void texture_case(std::string_view input) {
  if (input.size() < 3) return;
  // Adding 1 rules out empty pictures: the width runs from 1 to 32 and the height from 1 to 256.
  // The narrow width lets many strips hold several square frames.
  const std::uint32_t width = 1 + static_cast<std::uint8_t>(input[0]) % 32;
  const std::uint32_t height = 1 + static_cast<std::uint8_t>(input[1]);
  const auto fill = static_cast<std::uint8_t>(input[2]);
  const std::string_view mcmeta = input.substr(3);
  auto animation =
      assets::bake::animation(std::span(reinterpret_cast<const std::uint8_t*>(mcmeta.data()), mcmeta.size()));
  assets::BakedPack baked;
  assets::Image image = strip(width, height, fill);
  baked.assets.textures["minecraft:block/fuzz"] = assets::BakedTexture{.image = image.hash(), .animation = animation};
  // std::move is only a cast here, so hash() still sees the full image whichever argument is
  // evaluated first. The key must equal the hash stored in the texture above, since that is the
  // texture's link to its image.
  baked.assets.images.emplace(image.hash(), std::move(image));
  auto pack = rp::ResourcePack::from_baked(baked);
  // Asked for without "minecraft:", though stored with it, so the lookup has to supply the default
  // namespace.
  const rp::TextureData* texture = pack.get_texture("block/fuzz");
  require(texture != nullptr);
  require(texture->animation.has_value() == animation.has_value());
  if (animation) {
    require(texture->animation->frametime == animation->frametime);
    require(texture->animation->frames.has_value() == animation->frames.has_value());
    if (animation->frames) require(texture->animation->frames->size() == animation->frames->size());
  }
  check_texture(*texture);
}

// --- blockstates ---

// The block whose properties a state key names; nothing when the key cannot be one block's.
std::optional<meshwright::types::InputBlock> block_of_key(const std::string& name, std::string_view key) {
  meshwright::types::InputBlock block = meshwright::types::InputBlock::make(name);
  // Has to come before the split: an empty key would give one empty piece, which has no '=' and
  // would be turned down, yet it stands for a block without properties.
  if (key.empty()) return block;
  for (std::string_view piece : split(key, ',')) {
    std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // Only the first '=' separates name and value. A repeated name, as in "lit=true,lit=false",
    // makes emplace report false, and the key is given up because one block cannot hold both
    // values.
    if (!block.properties.emplace(std::string(piece.substr(0, equals)), std::string(piece.substr(equals + 1))).second)
      return std::nullopt;
  }
  return block;
}

void check_variant(const assets::BakedVariant& baked, const rp::ModelVariant& variant) {
  require(resolved_name(baked.model));
  require(variant.model == baked.model && variant.model_location() == baked.model);
  require(variant.x == baked.x && variant.y == baked.y && variant.uvlock == baked.uvlock &&
          variant.weight == baked.weight);
}

void check_condition(const assets::Condition& baked, const rp::MultipartCondition& condition) {
  // The kinds are compared by number, so both enums must keep their enumerators in the same order.
  require(static_cast<int>(baked.kind) == static_cast<int>(condition.kind));
  require(baked.members.size() == condition.members.size());
  // Conditions nest, so members are compared pairwise and in order; the size check above keeps the
  // index valid in both lists.
  for (std::size_t i = 0; i < baked.members.size(); ++i) check_condition(baked.members[i], condition.members[i]);
  require(baked.properties.size() == condition.properties.size());
  if (condition.kind != rp::MultipartCondition::Kind::Properties) return;
  // A condition of plain values holds for the block with exactly those values, and its
  // negation of a present value fails for it.
  meshwright::types::Properties plain;
  for (const auto& [name, text] : baked.properties) {
    // One value that is empty, negated or a list of alternatives ends the check for the whole
    // condition, because its text is then not a value a block could have.
    if (text.empty() || text.starts_with('!') || text.find('|') != std::string::npos) return;
    plain.emplace(name, text);
  }
  require(condition.matches(plain));
  for (const auto& [name, text] : baked.properties) {
    // Each property is negated by itself against the same block: if "facing=north" holds for a
    // north-facing block, "!north" must fail for it.
    rp::MultipartCondition negated{.kind = rp::MultipartCondition::Kind::Properties,
                                   .properties = {{name, "!" + text}}};
    require(!negated.matches(plain));
  }
}

// Compares a baked blockstate with its converted record in whichever of the two forms it has,
// variants or multipart. For variants it also goes through the resolver, so that the key a block
// produces is shown to find its own entry.
void check_blockstate(const std::string& name, const assets::BakedBlockstate& baked,
                      const rp::BlockstateDefinition& definition, const rp::ResourcePack& pack) {
  meshwright::resolver::StateResolver states(pack);
  if (const auto* map = baked.variants()) {
    const auto* variants = definition.variants();
    require(variants != nullptr && variants->size() == map->size());
    for (const auto& [key, list] : *map) {
      // A normalised key must be a fixed point: normalising it again changes nothing.
      require(assets::bake::state_key(key) == key);
      auto found = variants->find(key);
      require(found != variants->end() && found->second.size() == list.size());
      for (std::size_t i = 0; i < list.size(); ++i) check_variant(list[i], found->second[i]);
      // The state a key names resolves to that key's first variant.
      auto block = block_of_key(name, key);
      if (!block) continue;
      // Splitting the key into properties and joining them again must give the same text. The
      // baker and the mesher therefore have to agree on property order, or lookups by key would
      // miss.
      require(meshwright::resource_pack::build_property_string(block->properties) == key);
      auto resolved = states.resolve_variants(*block, *variants);
      require(resolved.has_value());
      // An empty variant list still resolves, but to nothing; otherwise just the first variant is
      // expected, whatever the weights are.
      if (list.empty())
        require(resolved->empty());
      else
        require(resolved->size() == 1 && resolved->front() == found->second.front());
    }
    return;
  }
  const auto* cases = baked.multipart();
  const auto* multipart = definition.multipart();
  require(cases != nullptr && multipart != nullptr && cases->size() == multipart->size());
  for (std::size_t i = 0; i < cases->size(); ++i) {
    const auto& one = (*cases)[i];
    const auto& converted = (*multipart)[i];
    require(one.when.has_value() == converted.when.has_value());
    if (one.when) check_condition(*one.when, *converted.when);
    auto applied = converted.apply.variants();
    require(applied.size() == one.apply.size());
    // The converted side hands out pointers to its variants, hence the dereference. Their order
    // must match the baked list.
    for (std::size_t v = 0; v < applied.size(); ++v) check_variant(one.apply[v], *applied[v]);
  }
}

// --- models ---

void check_baked_model(const assets::BakedModel& model) {
  for (const auto& [variable, texture] : model.textures) require(resolved_name(texture));
  for (const auto& element : model.elements) {
    require(element.light_emission <= 15);
    for (const auto& [direction, face] : element.faces) {
      require(static_cast<int>(direction) < 6);
      if (face.texture) require(resolved_name(*face.texture));
    }
  }
}

// Checks the notes from index `from` onward: each must start with the model's name and ": " and
// have some text after it. The 2 is the length of that separator.
void check_notes(const std::vector<std::string>& notes, std::size_t from, const std::string& name) {
  for (std::size_t i = from; i < notes.size(); ++i)
    require(notes[i].starts_with(name + ": ") && notes[i].size() > name.size() + 2);
}

void check_model(const assets::BakedModel& baked, const rp::BlockModel& model) {
  // The bake has already merged the parents into the model, so a parent left here would apply them
  // twice.
  require(!model.parent);
  require(model.ambient_occlusion == baked.ambient_occlusion);
  require(model.textures.size() == baked.textures.size());
  for (const auto& [variable, texture] : baked.textures) {
    auto found = model.textures.find(variable);
    require(found != model.textures.end() && found->second == texture);
  }
  require(model.elements.size() == baked.elements.size());
  for (std::size_t i = 0; i < baked.elements.size(); ++i) {
    const auto& from = baked.elements[i];
    const auto& to = model.elements[i];
    require(to.faces.size() == from.faces.size() && to.shade == from.shade);
    for (const auto& [direction, face] : from.faces) {
      // The direction is carried over by number, so both direction enums must agree in order.
      auto found = to.faces.find(static_cast<meshwright::types::Direction>(direction));
      require(found != to.faces.end());
      require(found->second.texture == face.texture.value_or("#missing"));
      require(found->second.tintindex == face.tintindex.value_or(-1));
    }
    require(to.rotation.has_value() == from.rotation.has_value());
  }
  require(model.display.has_value() == !baked.display.empty());
}

// The mapping is made once and handed out by reference, so all bakes in a run share the same
// renaming of textures.
const assets::bake::TextureMapping& texture_mapping() {
  static const assets::bake::TextureMapping mapping = [](const std::string& name) -> std::optional<std::string> {
    return assets::bake::canonical_texture(name);
  };
  return mapping;
}

// Reads all documents first and bakes afterwards, because a model may name a parent that comes
// later in the input. The models that bake are then converted and resolved as one pack.
void models_case(std::string_view input) {
  assets::bake::ModelDocuments documents;
  std::vector<std::string> names;
  for (std::string_view text : split(input, '\0')) {
    // At most eight models per input, which bounds the work and the length of parent chains.
    if (names.size() == 8) break;
    std::string name = "minecraft:block/m" + std::to_string(names.size());
    // The name is recorded before parsing, so a broken text still uses up its number: if the
    // second fails, the third is still m2. Baking the missing m1 must then give a model or an
    // error with a message.
    names.push_back(name);
    auto document = tervane_json::parse(text);
    if (!document) {
      require(!document.error().message().empty());
      continue;
    }
    // A kept file's document form is a model document that reads back as the same file.
    std::vector<std::string> notes;
    auto kept = assets::bake::template_of(document->ref(), texture_mapping(), notes, name);
    check_notes(notes, 0, name);
    auto kept_document = tervane_json::to_value(kept);
    require(kept_document.has_value());
    std::vector<std::string> again_notes;
    require(assets::bake::template_of(kept_document->ref(), texture_mapping(), again_notes, name) == kept);
    // Moves the document away, so this has to stay after the last use of its ref().
    documents.insert_or_assign(name, std::move(*document));
  }

  assets::BakedPack baked;
  for (const auto& name : names) {
    std::vector<std::string> notes;
    auto model = assets::bake::bake_model(name, documents, texture_mapping(), notes);
    check_notes(notes, 0, name);
    if (!model) {
      require(!model.error().empty());
      continue;
    }
    check_baked_model(*model);
    // A baked model offered as a parent bakes back to itself: packs baked over a base rely on it.
    auto flattened = tervane_json::to_value(assets::bake::from_flattened(*model));
    require(flattened.has_value());
    assets::bake::ModelDocuments alone;
    // The flattened model is the only document on offer, so it can bake again only if it needs no
    // parent from the first set.
    alone.emplace(name, std::move(*flattened));
    std::vector<std::string> again_notes;
    auto again = assets::bake::bake_model(name, alone, texture_mapping(), again_notes);
    require(again && *again == *model);
    baked.assets.models.emplace(name, std::move(*model));
  }

  auto pack = rp::ResourcePack::from_baked(baked);
  meshwright::resolver::ModelResolver resolver(pack);
  for (const auto& [name, model] : baked.assets.models) {
    const rp::BlockModel* converted = pack.get_model(name);
    require(converted != nullptr);
    check_model(model, *converted);
    auto resolved = resolver.resolve(name);
    require(resolved.has_value());
    auto textures = resolver.resolve_textures({*resolved, {}});
    // No texture variable may be lost or added by the resolver; the count must equal that of the
    // baked model.
    require(textures.size() == model.textures.size());
  }
}

// Text that is not JSON is dropped quietly, while a document the baker refuses must come with a
// message. An accepted one is checked after conversion and after a trip through its written JSON.
void blockstate_case(std::string_view input) {
  auto document = tervane_json::parse(input);
  if (!document) return;
  auto baked = assets::bake::bake_blockstate(document->ref());
  if (!baked) {
    require(!baked.error().empty());
    return;
  }
  assets::BakedPack pack_of_one;
  pack_of_one.assets.blockstates.emplace("minecraft:fuzz", *baked);
  auto pack = rp::ResourcePack::from_baked(pack_of_one);
  const rp::BlockstateDefinition* definition = pack.get_blockstate("fuzz");
  require(definition != nullptr);
  check_blockstate("minecraft:fuzz", *baked, *definition, pack);
  // What the baked record stores reads back equal.
  auto text = tervane_json::write_compact(*baked);
  require(text.has_value());
  auto back = tervane_json::read<assets::BakedBlockstate>(*text);
  require(back && *back == *baked);
}

// --- whole packs ---

std::uint32_t crc32(std::string_view bytes) {
  // The CRC-32 that zip entries carry, worked out bit by bit without a table. The register starts
  // as all ones and is inverted at the end, so empty content gives 0.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes the low byte first, as zip requires; the casts drop anything above 16 bits. put32 builds
// on this by writing its lower half first.
void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A zip of stored entries.
Bytes stored_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The entries and the central directory grow side by side in one loop, and the directory is
  // appended once all entries are written, since it lists where each one starts.
  std::string out, directory;
  for (const auto& [name, content] : entries) {
    // Taken before the entry's header is written, because the directory must point at the header
    // and not at the content.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = crc32(content);
    // Holds the run of fields that the local header and the directory record have in common, so
    // the two cannot disagree. Content is stored uncompressed, which is why its size is written
    // twice.
    auto common = [&](std::string& to) {
      put16(to, 20), put16(to, 0x0800), put16(to, 0), put16(to, 0), put16(to, 0x21);
      put32(to, crc), put32(to, static_cast<std::uint32_t>(content.size()));
      put32(to, static_cast<std::uint32_t>(content.size())), put16(to, static_cast<std::uint32_t>(name.size()));
      put16(to, 0);
    };
    put32(out, 0x04034b50);
    common(out);
    out += name;
    out += content;
    put32(directory, 0x02014b50);
    put16(directory, 20);
    common(directory);
    put16(directory, 0), put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
    directory += name;
  }
  // Must be read before the directory is appended, as the end record needs the offset at which the
  // directory begins.
  const auto directory_at = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  // The entry count is written twice, for this disk and for the whole archive, which are the same
  // in a single-part zip. It has 16 bits; the caller passes at most 24 entries.
  put16(out, 0), put16(out, 0), put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size())), put32(out, directory_at), put16(out, 0);
  return Bytes(out.begin(), out.end());
}

struct Blocks : meshwright::types::BlockSource {
  std::vector<meshwright::types::InputBlock> blocks;
  void iter_blocks(const std::function<void(meshwright::types::BlockPosition, const meshwright::types::InputBlock&)>&
                       visit) const override {
    // Blocks stand at x = 0, 2, 4 and so on, leaving a gap of one so that no block touches the
    // next.
    for (std::size_t i = 0; i < blocks.size(); ++i) visit({static_cast<std::int32_t>(2 * i), 0, 0}, blocks[i]);
  }
  meshwright::types::Bounds bounds() const override {
    // Must enclose what iter_blocks visits: 16 blocks reach x = 30 and the box ends at 32. With no
    // blocks the box has no width.
    return {{0, 0, 0}, {static_cast<float>(2 * blocks.size()), 1, 1}};
  }
};

// Each vertex needs its own normal, texture coordinate and colour, and indices come in threes, one
// triangle each. A layer without vertices can hold no indices, since none would be below zero.
void check_layer(const meshwright::mesh_output::MeshLayer& layer) {
  const std::size_t vertices = layer.positions.size();
  require(layer.normals.size() == vertices && layer.uvs.size() == vertices && layer.colors.size() == vertices);
  require(layer.indices.size() % 3 == 0);
  for (std::uint32_t index : layer.indices) require(index < vertices);
}

// Takes the input along the whole path: entries to zip, zip to baked pack, pack to mesher records,
// and those to a mesh. A bake or a mesh may refuse the input, but only with a message.
void pack_case(std::string_view input) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::string_view entry : split(input, '\0')) {
    if (entries.size() == 24) break;
    std::size_t line = entry.find('\n');
    // An entry without a line break has no content and is skipped; it does not count towards the
    // limit of 24.
    if (line == std::string_view::npos) continue;
    std::string path(entry.substr(0, line));
    std::string content(entry.substr(line + 1));
    // Random bytes would almost never form a PNG, so a valid one is made from the first bytes, 1
    // to 256 pixels a side. A missing third byte means fill 1, an opaque picture. Content under
    // two bytes stays as it is, so undecodable pictures are tried too.
    if (path.ends_with(".png") && content.size() >= 2) {
      auto image = strip(1 + static_cast<std::uint8_t>(content[0]), 1 + static_cast<std::uint8_t>(content[1]),
                         content.size() > 2 ? static_cast<std::uint8_t>(content[2]) : 1);
      auto png = tervane_image::encode_png(image.width, image.height, image.pixels);
      require(png.has_value());
      content.assign(png->begin(), png->end());
    }
    entries.emplace_back(std::move(path), std::move(content));
  }
  std::vector<assets::source::AssetSource> sources{assets::source::AssetSource::archive_bytes(stored_zip(entries))};
  auto baked = assets::bake::bake_layers(nullptr, sources);
  if (!baked) {
    require(!baked.error().message().empty());
    return;
  }
  require(baked->meta.sources.size() == 1);
  for (const auto& line : baked->meta.skipped) require(!line.empty() && tervane_text::is_valid_utf8(line));
  for (const auto& [name, texture] : baked->assets.textures) {
    // Named by the pack's folders, whose namespace may even start with '#'.
    require(name.find(':') != std::string::npos);
    const assets::Image* image = baked->assets.texture_image(name);
    require(image != nullptr && image->pixels.size() == std::size_t{image->width} * image->height * 4);
  }
  for (const auto& [name, model] : baked->assets.models) check_baked_model(model);
  // A baked pack is stored and read again by the overlay cache.
  auto stored = baked->to_bytes();
  require(stored.has_value());
  auto back = assets::BakedPack::from_bytes(*stored);
  // The whole record is compared, metadata included, so a field that is not stored shows up here.
  require(back && *back == *baked);

  auto pack = rp::ResourcePack::from_baked(*baked);
  Blocks blocks;
  for (const auto& [name, blockstate] : baked->assets.blockstates) {
    const rp::BlockstateDefinition* definition = pack.get_blockstate(name);
    require(definition != nullptr);
    check_blockstate(name, blockstate, *definition, pack);
    if (const auto* map = blockstate.variants()) {
      // The limit of 16 only stops blocks from being collected; the remaining blockstates are
      // still checked above. Keys that name no single block are left out.
      for (const auto& [key, list] : *map)
        if (auto block = block_of_key(name, key); block && blocks.blocks.size() < 16) blocks.blocks.push_back(*block);
    } else if (blocks.blocks.size() < 16) {
      // A multipart blockstate has no keys to take properties from, so its block is tried with
      // none.
      blocks.blocks.push_back(meshwright::types::InputBlock::make(name));
    }
  }
  for (const auto& [name, model] : baked->assets.models) check_model(model, *pack.get_model(name));
  for (const auto& [name, texture] : baked->assets.textures) {
    const rp::TextureData* converted = pack.get_texture(name);
    require(converted != nullptr);
    check_texture(*converted);
  }

  // Blocks that do not resolve fail the run with a message; those that do mesh cleanly.
  std::vector<meshwright::types::InputBlock> drawable;
  for (const auto& block : blocks.blocks)
    if (meshwright::resolver::resolve_block(pack, block)) drawable.push_back(block);
  // The filter must run before the next statement, which moves the pack into the mesher; after
  // that the pack must not be used here.
  blocks.blocks = std::move(drawable);
  auto mesher =
      meshwright::mesher::Mesher::with_config(std::move(pack), meshwright::mesher::MesherConfig::make_default());
  auto output = mesher.mesh(blocks);
  if (!output) {
    require(!output.error().message.empty());
    return;
  }
  check_layer(output->opaque);
  check_layer(output->cutout);
  check_layer(output->transparent);
  // An animated texture goes out as its whole strip, which holds every frame it counts.
  for (const auto& animated : output->animated_textures) {
    auto strip = tervane_image::decode_png_rgba(animated.png);
    require(strip.has_value() && animated.frame_count > 1 && animated.frame_height >= 1);
    // Counted in 64 bits so the product cannot wrap. Spare rows below the last frame are allowed,
    // as in check_texture.
    require(std::uint64_t{animated.frame_count} * animated.frame_height <= strip->height);
  }
}

}  // namespace

namespace fuzz_targets {

// The size is tested first because the choosing byte must exist before it is read. That byte is
// taken modulo four, so 6 selects the texture case. The return value is always 0; failures show as
// an abort.
int resource_pack_fuzz(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: blockstate_case(rest); break;
    case 1: models_case(rest); break;
    case 2: texture_case(rest); break;
    default: pack_case(rest); break;
  }
  return 0;
}

}  // namespace fuzz_targets
