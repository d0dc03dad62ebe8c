#pragma once
// Reading the game's region files ("r.X.Z.mca"): up to 32 x 32 chunks, each a compressed tag
// document in 4 KiB sectors, or in an external "c.X.Z.mcc" file beside the region. The reader
// never opens files: every byte comes from the caller's `Source`, and nothing is cached.
//
//   auto region = Region::open(std::make_unique<MySource>(path), rx, rz);
//   auto chunk = region->chunk(3, 7);          // nothing when the chunk is not stored
//   if (chunk && *chunk) decode(**chunk);
//
// Readers of many chunks take the document without its tree, into a buffer they keep:
//
//   std::vector<std::uint8_t> buffer;
//   auto document = region->document(3, 7, buffer);
//   if (document && *document) auto chunk = Chunk::from_document(**document);
//
// Every chunk decompresses to at most 16 MiB.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_anvil/error.hpp"
#include "tervane_nbt/tag.hpp"

namespace tervane_anvil {

inline constexpr std::size_t kMaxChunk = 16u * 1024 * 1024;

// Where a region's bytes come from; the caller implements it.
class Source {
 public:
  virtual ~Source() = default;
  // `length` bytes at `offset`, fewer only when the file ends first (none at or past its end).
  [[nodiscard]] virtual std::expected<std::vector<std::uint8_t>, Error> read(std::uint64_t offset,
                                                                             std::size_t length) = 0;
  // The whole content of the file `name` in the region's folder, or nothing when there is none.
  [[nodiscard]] virtual std::expected<std::optional<std::vector<std::uint8_t>>, Error> external(
      std::string_view name) = 0;
  // What `read` gives, left where the source holds it when it holds the file in memory, else in
  // `scratch`; the bytes last until the next call, or until `scratch` changes.
  [[nodiscard]] virtual std::expected<std::span<const std::uint8_t>, Error> read_into(
      std::uint64_t offset, std::size_t length, std::vector<std::uint8_t>& scratch);
};

// A region file held in memory, with its external chunk files by name.
class MemorySource : public Source {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes,
                        std::map<std::string, std::vector<std::uint8_t>, std::less<>> externals = {})
      : bytes_(std::move(bytes)), externals_(std::move(externals)) {}

  [[nodiscard]] std::expected<std::vector<std::uint8_t>, Error> read(std::uint64_t offset, std::size_t length) override;
  [[nodiscard]] std::expected<std::optional<std::vector<std::uint8_t>>, Error> external(std::string_view name) override;
  // In place: no copy of a chunk's bytes.
  [[nodiscard]] std::expected<std::span<const std::uint8_t>, Error> read_into(std::uint64_t offset, std::size_t length,
                                                                              std::vector<std::uint8_t>&) override;

 private:
  std::vector<std::uint8_t> bytes_;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> externals_;
};

class Region {
 public:
  [[nodiscard]] static std::expected<Region, Error> open(std::unique_ptr<Source> source, std::int32_t x,
                                                         std::int32_t z);

  // The root compound of local chunk (x, z), or nothing when it is not stored (or x, z >= 32).
  [[nodiscard]] std::expected<std::optional<tervane_nbt::Tag>, Error> chunk(unsigned x, unsigned z) const;
  // The uncompressed document of local chunk (x, z), or nothing when it is not stored; the bytes
  // live in `buffer`, working storage that only grows and is best kept from chunk to chunk. The
  // same errors as `chunk`, but for those of the tag format, which `chunk` finds while parsing.
  std::expected<std::optional<std::span<const std::uint8_t>>, Error> document(unsigned x, unsigned z,
                                                                              std::vector<std::uint8_t>& buffer) const;

  std::int32_t x() const { return x_; }
  std::int32_t z() const { return z_; }

 private:
  Region(std::unique_ptr<Source> source, std::vector<std::uint8_t> header, std::int32_t x, std::int32_t z)
      : source_(std::move(source)), header_(std::move(header)), x_(x), z_(z) {}

  std::unique_ptr<Source> source_;
  std::vector<std::uint8_t> header_;
  std::int32_t x_;
  std::int32_t z_;
};

// The region coordinates in a file name such as "r.-3.12.mca"; nothing for any other name.
std::optional<std::pair<std::int32_t, std::int32_t>> region_coords(std::string_view file_name);

// One chunk's data by compression kind: 1 gzip, 2 zlib, 3 none, 4 LZ4 block stream.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, Error> decompress(std::uint8_t kind,
                                                                         std::span<const std::uint8_t> data);
// The same into `buffer` (working storage that only grows); the result lives in it.
std::expected<std::span<const std::uint8_t>, Error> decompress(std::uint8_t kind, std::span<const std::uint8_t> data,
                                                               std::vector<std::uint8_t>& buffer);

}  // namespace tervane_anvil
