// Bundles: the file form of one or more baked packs. A zstd stream (one frame, level 3) that
// decompresses to "TERVBAKE", format 1 (u32 LE), the index length N (u32 LE), the index (compact
// JSON: {"packs":{name:[offset,length]},"images":{hash:[offset,length]}}) and the data area: each
// pack's JSON document (everything but images) in name order, then every distinct image record
// once, in hash order. Offsets count from the start of the data area.
//
//   auto bytes = write_bundle({{"pack", &pack}});
//   auto bundle = Bundle::read(*bytes);                 // checks header and every range
//   auto same = bundle->pack("pack");                   // parses that pack, checks its images
//   auto catalog = bundle->catalog("pack");             // blockstates only, no image read
//
// Decompression stops past 1 GiB. A `Bundle` is immutable after `read`; `pack` and `catalog`
// may run on several threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_block_assets/catalog.hpp"
#include "tervane_block_assets/error.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_json/record.hpp"

namespace tervane_block_assets {

inline constexpr std::size_t max_bundle_bytes = 1'073'741'824;

using Range = std::array<std::uint64_t, 2>;  // offset, length within the data area

struct Index {
  std::map<std::string, Range> packs;
  std::map<std::string, Range> images;  // hash text form to range
  bool operator==(const Index&) const = default;
};

class Bundle {
 public:
  static std::expected<Bundle, ContainerError> read(std::span<const std::uint8_t> compressed);
  // Same checks on bytes already decompressed; `read` uses it after its size cap.
  static std::expected<Bundle, ContainerError> open_decompressed(std::vector<std::uint8_t> bytes);

  std::expected<BakedPack, ContainerError> pack(std::string_view name) const;
  std::expected<BlockCatalog, ContainerError> catalog(std::string_view name) const;

  const Index& index() const { return index_; }
  std::size_t data_start() const { return data_start_; }
  std::span<const std::uint8_t> data() const { return std::span(bytes_).subspan(data_start_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t data_start_ = 0;
  Index index_;
};

// The names must be distinct. Images shared by packs or textures are stored once.
std::expected<std::vector<std::uint8_t>, ContainerError> write_bundle(
    std::span<const std::pair<std::string, const BakedPack*>> packs);

tervane_json::Record<Index> json_record(tervane_json::Tag<Index>);

}  // namespace tervane_block_assets
