/*
 * Writes baked packs into one compressed bundle and reads them back. The writer first lays out the
 * data area from sizes alone, pack documents and then images, and afterwards passes the pieces to
 * the compressor in that same order, so the two passes must agree. The reader checks the header
 * and every index range when a bundle opens; after that, pack and catalog cut their slices without
 * checking bounds again. Both parse the pack's document through stored_pack, but only pack goes on
 * to load images and compare their hashes.
 */
#include "tervane_block_assets/container.hpp"

#include <array>
#include <cstring>
#include <string>

#include "tervane_block_assets/detail/framed_file.hpp"
#include "tervane_block_assets/detail/zstd.hpp"
#include "tervane_block_assets/json_arrays.hpp"
#include "tervane_block_assets/pack_bytes.hpp"
#include "tervane_json/json.hpp"

namespace tervane_block_assets {

namespace {

constexpr std::string_view container_magic = "TERVBAKE";
constexpr std::uint32_t format_version = 1;
// Eight bytes of magic, four of version and four of index length.
constexpr std::size_t header_size = 16;
// Width and height before an image's pixels.
constexpr std::size_t image_header_size = 8;
// Level 19 took seconds for a pack that bakes in a fraction of one; level 3 writes faster than
// the bake and gives bundles about a third larger.
constexpr int compression_level = 3;

// The JSON document of one pack inside a bundle: the pack without its images.
struct StoredPack {
  PackMeta meta;
  std::map<std::string, BakedBlockstate> blockstates;
  std::map<std::string, BakedModel> models;
  std::map<std::string, BakedTexture> textures;
  std::map<std::string, Rgb> tint_samples;
  std::map<std::string, ParentModel> parents;
  std::map<std::string, PaintingVariant> paintings;
};

tervane_json::Record<StoredPack> json_record(tervane_json::Tag<StoredPack>) {
  using namespace tervane_json;
  // An empty Default field is left out of the text and may be missing when read; a KeepEmpty field
  // is written even when empty.
  return Record<StoredPack>("struct StoredPack")
      .field("meta", &StoredPack::meta)
      .field("blockstates", &StoredPack::blockstates, KeepEmpty)
      .field("models", &StoredPack::models, KeepEmpty)
      .field("textures", &StoredPack::textures, KeepEmpty)
      .field("tint_samples", &StoredPack::tint_samples, Default)
      .field("parents", &StoredPack::parents, Default)
      .field("paintings", &StoredPack::paintings, Default);
}

}  // namespace

tervane_json::Record<Index> json_record(tervane_json::Tag<Index>) {
  using namespace tervane_json;
  return Record<Index>("struct Index")
      .field("packs", &Index::packs, KeepEmpty)
      .field("images", &Index::images, KeepEmpty);
}

namespace {

// Fails with missing_pack when the index has no such name, and with damaged when the document does
// not parse.
std::expected<StoredPack, ContainerError> stored_pack(const Bundle& bundle, std::string_view name) {
  auto found = bundle.index().packs.find(std::string(name));
  if (found == bundle.index().packs.end()) return std::unexpected(ContainerError::missing_pack(std::string(name)));
  auto [offset, length] = found->second;
  auto document = tervane_json::read<StoredPack>(detail::as_text(bundle.data().subspan(offset, length)));
  if (!document)
    return std::unexpected(ContainerError::damaged("pack " + std::string(name) + ": " + document.error().message()));
  return std::move(*document);
}

bool range_fits(const Range& range, std::size_t size) {
  auto [offset, length] = range;
  // Subtracts rather than adds because the sum can wrap: with size 2, offset 2^64-1 and length 2
  // add up to 1 and would pass, while here the first comparison already fails.
  return offset <= size && length <= size - offset;
}

}  // namespace

std::expected<Bundle, ContainerError> Bundle::read(std::span<const std::uint8_t> compressed) {
  auto bytes = detail::decompress_file(compressed, max_bundle_bytes, "larger than any bundle");
  if (!bytes) return std::unexpected(bytes.error());
  return open_decompressed(std::move(*bytes));
}

std::expected<Bundle, ContainerError> Bundle::open_decompressed(std::vector<std::uint8_t> bytes) {
  if (auto header = detail::check_header(bytes, container_magic, header_size); !header)
    return std::unexpected(header.error());
  // The length follows the magic and the version. Held in 64 bits, it cannot wrap when header_size
  // is added.
  std::uint64_t index_length = detail::read_u32_le(bytes.data() + 12);
  if (header_size + index_length > bytes.size())
    return std::unexpected(ContainerError::damaged("the index is cut short"));
  auto index = tervane_json::read<Index>(detail::as_text(std::span(bytes).subspan(header_size, index_length)));
  if (!index) return std::unexpected(ContainerError::damaged("the index: " + index.error().message()));
  // Cannot underflow, as the check above proved that header and index fit.
  std::size_t data_size = bytes.size() - header_size - index_length;
  for (const auto* ranges : {&index->packs, &index->images}) {
    for (const auto& [name, range] : *ranges) {
      if (!range_fits(range, data_size))
        return std::unexpected(ContainerError::damaged("the index points past the data"));
    }
  }
  Bundle bundle;
  // The index owns its strings, so moving the bytes away does not disturb it.
  bundle.bytes_ = std::move(bytes);
  bundle.data_start_ = header_size + index_length;
  bundle.index_ = std::move(*index);
  return bundle;
}

std::expected<BakedPack, ContainerError> Bundle::pack(std::string_view name) const {
  auto document = stored_pack(*this, name);
  if (!document) return std::unexpected(document.error());
  std::map<ContentHash, Image> images;
  // Textures decide which images are loaded, so a stored image that no texture names does not
  // reach the pack.
  for (const auto& [texture_name, texture] : document->textures) {
    // Textures may share an image; it is decoded and hashed once.
    if (images.contains(texture.image)) continue;
    std::string key = texture.image.to_string();
    auto found = index_.images.find(key);
    if (found == index_.images.end()) return std::unexpected(ContainerError::damaged("image " + key + " is missing"));
    auto record = data().subspan(found->second[0], found->second[1]);
    auto damaged = [&] { return std::unexpected(ContainerError::damaged("image " + key + " is damaged")); };
    // Both sizes must be there before they are read.
    if (record.size() < 8) return damaged();
    Image image;
    image.width = detail::read_u32_le(record.data());
    image.height = detail::read_u32_le(record.data() + 4);
    // Two 32-bit sizes multiply within 64 bits, but the four bytes a pixel may not: 2^31 by
    // 2^31 pixels would wrap to a record of no pixels at all.
    std::uint64_t pixel_count = std::uint64_t{image.width} * image.height;
    if (pixel_count > UINT64_MAX / 4 || record.size() - 8 != pixel_count * 4) return damaged();
    image.pixels.assign(record.begin() + 8, record.end());
    // A right length is not enough: one changed pixel byte gives another hash and the record is
    // refused.
    if (image.hash() != texture.image) return damaged();
    images.emplace(texture.image, std::move(image));
  }
  BakedPack pack;
  // The document is emptied only now, since the loop above still reads its textures.
  pack.meta = std::move(document->meta);
  pack.assets.blockstates = std::move(document->blockstates);
  pack.assets.models = std::move(document->models);
  pack.assets.textures = std::move(document->textures);
  pack.assets.images = std::move(images);
  pack.assets.tint_samples = std::move(document->tint_samples);
  pack.assets.parents = std::move(document->parents);
  pack.assets.paintings = std::move(document->paintings);
  // A bundle is outside input too; the baker never keeps a larger variant.
  std::erase_if(pack.assets.paintings, [](const auto& entry) {
    return entry.second.width > max_painting_blocks || entry.second.height > max_painting_blocks;
  });
  return pack;
}

std::expected<BlockCatalog, ContainerError> Bundle::catalog(std::string_view name) const {
  auto document = stored_pack(*this, name);
  if (!document) return std::unexpected(document.error());
  // No image is looked at, so a pack whose images are damaged can still be catalogued.
  return BlockCatalog::from_blockstates(document->blockstates);
}

namespace {

std::expected<std::vector<std::uint8_t>, ContainerError> write_bundle_at(
    std::span<const std::pair<std::string, const BakedPack*>> packs, int level) {
  std::map<std::string, const BakedPack*> by_name;
  // Sorts the packs by name; for a repeated name emplace keeps the first pack.
  for (const auto& [name, pack] : packs) by_name.emplace(name, pack);

  // The index first, from the sizes alone, so the records go to the compressor where they are:
  // growing one buffer record by record made the allocator hand memory back to the system and
  // take it again thousands of times, which cost more than the bake.
  std::uint64_t data_size = 0;
  Index index;
  std::vector<std::string> documents;
  for (const auto& [name, pack] : by_name) {
    // The values follow the member order of StoredPack and are copied from the pack.
    StoredPack document{pack->meta,
                        pack->assets.blockstates,
                        pack->assets.models,
                        pack->assets.textures,
                        pack->assets.tint_samples,
                        pack->assets.parents,
                        pack->assets.paintings};
    auto text = tervane_json::write_compact(document);
    if (!text) return std::unexpected(ContainerError::io(text.error().message()));
    // The range starts at the running total, taken before it grows: documents of 100 and 50 bytes
    // get {0,100} and {100,50}, and the first image starts at 150.
    index.packs[name] = {data_size, text->size()};
    data_size += text->size();
    documents.push_back(std::move(*text));
  }
  std::map<ContentHash, const Image*> images;
  for (const auto& [name, pack] : by_name) {
    // An image found in several packs is stored once, and the map keeps hash order for both loops
    // below.
    for (const auto& [hash, image] : pack->assets.images) images.emplace(hash, &image);
  }
  for (const auto& [hash, image] : images) {
    const std::uint64_t length = image_header_size + image->pixels.size();
    index.images[hash.to_string()] = {data_size, length};
    data_size += length;
  }
  auto index_text = tervane_json::write_compact(index);
  if (!index_text) return std::unexpected(ContainerError::io(index_text.error().message()));
  // The header has only 32 bits for this length.
  if (index_text->size() > UINT32_MAX) return std::unexpected(ContainerError::io("the index is larger than 4 GiB"));

  // The pieces go to the compressor as they are: no copy of the whole bundle is made.
  std::vector<std::uint8_t> header(container_magic.begin(), container_magic.end());
  detail::put_u32_le(header, format_version);
  detail::put_u32_le(header, static_cast<std::uint32_t>(index_text->size()));
  const auto bytes_of = [](std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  std::vector<std::array<std::uint8_t, image_header_size>> sizes;
  // Reserving is required, not a speed-up: pieces holds spans into these arrays, and a
  // reallocation would leave them dangling.
  sizes.reserve(images.size());
  // The header must be complete before this point, since a span does not follow later growth.
  std::vector<std::span<const std::uint8_t>> pieces{header, bytes_of(*index_text)};
  // Views are taken only now that documents has stopped growing; growth could move the characters
  // of short strings.
  for (const std::string& document : documents) pieces.push_back(bytes_of(document));
  for (const auto& [hash, image] : images) {
    auto& size = sizes.emplace_back();
    for (std::size_t i = 0; i < 4; ++i) {
      // Low byte first, as read_u32_le expects: a width of 258 becomes 2, 1, 0, 0.
      size[i] = static_cast<std::uint8_t>(image->width >> (8 * i));
      size[4 + i] = static_cast<std::uint8_t>(image->height >> (8 * i));
    }
    pieces.push_back(size);
    pieces.push_back(image->pixels);
  }
  // The size passed is the sum of all pieces, counted before compression.
  auto compressed = detail::compress_pieces(pieces, header_size + index_text->size() + data_size, level);
  if (!compressed) return std::unexpected(ContainerError::io(compressed.error()));
  return std::move(*compressed);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, ContainerError> write_bundle(
    std::span<const std::pair<std::string, const BakedPack*>> packs) {
  return write_bundle_at(packs, compression_level);
}

std::expected<std::vector<std::uint8_t>, ContainerError> pack_bytes_at(const BakedPack& pack, int level) {
  // The bundle name must be "pack", the one that BakedPack::from_bytes asks for.
  std::pair<std::string, const BakedPack*> only{"pack", &pack};
  return write_bundle_at(std::span(&only, 1), level);
}

std::expected<std::vector<std::uint8_t>, ContainerError> BakedPack::to_bytes() const {
  std::pair<std::string, const BakedPack*> only{"pack", this};
  return write_bundle(std::span(&only, 1));
}

std::expected<BakedPack, ContainerError> BakedPack::from_bytes(std::span<const std::uint8_t> bytes) {
  auto bundle = Bundle::read(bytes);
  if (!bundle) return std::unexpected(bundle.error());
  // A bundle written under other names opens, but pack then answers missing_pack.
  return bundle->pack("pack");
}

}  // namespace tervane_block_assets
