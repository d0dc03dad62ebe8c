/*
 * Finds a chunk in a region and turns its stored bytes into a plain document. The header is read
 * once at open; `document` looks the chunk up in it, fetches its bytes through the `Source` and
 * hands them to `decompress`, which picks a decoder by kind, and `chunk` parses the result into a
 * tag. The stages pass spans, so their storage must outlive them: the local scratch and external
 * vectors until decompression ends, the caller's `buffer` for as long as the result is used. A
 * chunk that is not stored is an empty optional, while damaged data is an `Error`.
 */
#include "tervane_anvil/region.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "tervane_anvil/lz4.hpp"
#include "tervane_nbt/reader.hpp"

namespace tervane_anvil {
namespace {

constexpr std::size_t kSector = 4096;
// The first sector holds the 1024 four-byte chunk locations; the second is read but not used here.
constexpr std::size_t kHeaderSize = 2 * kSector;

std::uint32_t big_endian_u32(const std::uint8_t* at) {
  return (static_cast<std::uint32_t>(at[0]) << 24) | (static_cast<std::uint32_t>(at[1]) << 16) |
         (static_cast<std::uint32_t>(at[2]) << 8) | static_cast<std::uint32_t>(at[3]);
}

// The whole text must be one number in range: "12x" and "2147483648" both give nothing.
// `std::from_chars` takes no leading plus, so it is stripped first, and "+-5" is refused before it
// could pass as -5.
std::optional<std::int32_t> parse_i32(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') {
      return std::nullopt;
    }
  }
  if (text.empty() || text == "-") {
    return std::nullopt;
  }
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

constexpr std::size_t kFirstOutput = 64 * 1024;

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One decompressor per thread: it holds its tables between chunks, and a region may be read from
// several threads.
libdeflate_decompressor* decompressor() {
  // If the allocation fails, the null stays for the life of the thread, and `inflate_chunk`
  // reports it on each call.
  thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> d(libdeflate_alloc_decompressor());
  return d.get();
}

// libdeflate skips a gzip header's own checksum (flag FHCRC); zlib checks it, and so do we.
bool gzip_header_checksum_holds(std::span<const std::uint8_t> data) {
  constexpr std::uint8_t kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16;
  if (data.size() < 10 || (data[3] & kHeaderCrc) == 0) {
    return true;  // nothing to check; libdeflate judges the rest of the header
  }
  const std::uint8_t flags = data[3];
  std::size_t at = 10;
  if ((flags & kExtra) != 0) {
    if (data.size() - at < 2) return true;
    // The extra field starts with its own little-endian length. That length may carry `at` past
    // the end, so the loop below tests the bound before it reads.
    at += 2 + (data[at] | (data[at + 1] << 8));
  }
  for (std::uint8_t field : {kName, kComment}) {
    if ((flags & field) == 0) continue;
    while (at < data.size() && data[at] != 0) ++at;
    ++at;  // past the terminating zero
  }
  // The first test must come first: with `at` past the end, the unsigned subtraction would wrap to
  // a huge number.
  if (at > data.size() || data.size() - at < 2) {
    return true;  // a header cut short fails in libdeflate
  }
  // The stored checksum is the low 16 bits of the CRC-32 over every header byte before it.
  const std::uint32_t crc = libdeflate_crc32(0, data.data(), at);
  return (crc & 0xFFFF) == static_cast<std::uint32_t>(data[at] | (data[at + 1] << 8));
}

// Inflates a whole gzip member or zlib stream in one call. Output is capped at kMaxChunk: a stream
// that needs more room than the buffer has is tried again with a larger one, up to the cap.
std::expected<std::span<const std::uint8_t>, Error> inflate_chunk(std::span<const std::uint8_t> data, bool gzip,
                                                                  std::vector<std::uint8_t>& buffer) {
  if (gzip && !gzip_header_checksum_holds(data)) {
    return std::unexpected(Error::decode("header crc mismatch"));
  }
  libdeflate_decompressor* d = decompressor();
  if (d == nullptr) {
    return std::unexpected(Error::decode("could not start the decompressor"));
  }
  // Guesses eight times the input, within 64 KiB and the cap. With an empty buffer, 10,000 bytes
  // of input try 80,000, then 320,000, 1,280,000, 5,120,000 and at last 16,777,216.
  std::size_t room = std::min(kMaxChunk, std::max({buffer.size(), kFirstOutput, data.size() * 8}));
  for (;;) {
    if (buffer.size() < room) {
      buffer.resize(room);
    }
    std::size_t produced = 0;
    // `room` is passed, not the buffer's size, so a caller's larger buffer cannot lift the cap.
    const auto result = gzip ? libdeflate_gzip_decompress(d, data.data(), data.size(), buffer.data(), room, &produced)
                             : libdeflate_zlib_decompress(d, data.data(), data.size(), buffer.data(), room, &produced);
    if (result == LIBDEFLATE_SUCCESS) {
      return std::span<const std::uint8_t>(buffer.data(), produced);
    }
    // Only a lack of space is worth another try; damaged input would fail the same way with more
    // room.
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE) {
      return std::unexpected(Error::decode("compressed data is damaged or cut short"));
    }
    if (room >= kMaxChunk) {
      return std::unexpected(Error::corrupt("chunk is too large"));
    }
    room = std::min(kMaxChunk, room * 4);
  }
}

}  // namespace

std::expected<std::span<const std::uint8_t>, Error> Source::read_into(std::uint64_t offset, std::size_t length,
                                                                      std::vector<std::uint8_t>& scratch) {
  auto bytes = read(offset, length);
  if (!bytes) {
    return std::unexpected(bytes.error());
  }
  // The span must be taken after the move, as it points into the storage `scratch` now owns.
  scratch = std::move(*bytes);
  return std::span<const std::uint8_t>(scratch);
}

std::expected<std::span<const std::uint8_t>, Error> MemorySource::read_into(std::uint64_t offset, std::size_t length,
                                                                            std::vector<std::uint8_t>&) {
  // Reading at or past the end is an empty result, not an error, and the test keeps the
  // subtraction below from wrapping.
  if (offset >= bytes_.size()) {
    return std::span<const std::uint8_t>();
  }
  const std::size_t take = std::min<std::uint64_t>(length, bytes_.size() - offset);
  return std::span<const std::uint8_t>(bytes_).subspan(static_cast<std::size_t>(offset), take);
}

std::expected<std::vector<std::uint8_t>, Error> MemorySource::read(std::uint64_t offset, std::size_t length) {
  std::vector<std::uint8_t> unused;
  // Dereferenced below without a check, since this `read_into` has no failing path.
  auto bytes = MemorySource::read_into(offset, length, unused);
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::expected<std::optional<std::vector<std::uint8_t>>, Error> MemorySource::external(std::string_view name) {
  auto found = externals_.find(name);
  if (found == externals_.end()) {
    return std::optional<std::vector<std::uint8_t>>();
  }
  return std::optional(found->second);
}

std::expected<Region, Error> Region::open(std::unique_ptr<Source> source, std::int32_t x, std::int32_t z) {
  auto header = source->read(0, kHeaderSize);
  if (!header) {
    return std::unexpected(header.error());
  }
  if (header->empty()) {
    header->assign(kHeaderSize, 0);  // an empty file is a region with no chunks
  } else if (header->size() < kHeaderSize) {
    return std::unexpected(Error::corrupt("region header is truncated"));
  }
  return Region(std::move(source), std::move(*header), x, z);
}

std::expected<std::optional<std::span<const std::uint8_t>>, Error> Region::document(
    unsigned x, unsigned z, std::vector<std::uint8_t>& buffer) const {
  if (x >= 32 || z >= 32) {
    return std::nullopt;
  }
  // Locations go row by row: chunk (3, 7) is entry 227, at byte 908. The upper three bytes are the
  // first sector, the low byte the sector count.
  const std::uint32_t location = big_endian_u32(header_.data() + 4 * (x + 32 * z));
  const std::uint32_t sectors = location & 0xFF;
  // Below 512 the first sector is 0 or 1, which is the header itself, so the entry counts as not
  // stored.
  if (location < 512 || sectors == 0) {
    return std::nullopt;
  }
  // Widened before multiplying: a 24-bit sector number times 4096 can pass 32 bits.
  const std::uint64_t offset = static_cast<std::uint64_t>(location >> 8) * kSector;
  std::vector<std::uint8_t> scratch;
  auto head = source_->read_into(offset, 5, scratch);
  if (!head) {
    return std::unexpected(head.error());
  }
  if (head->size() < 5) {
    return std::unexpected(Error::corrupt("chunk header is truncated"));
  }
  const std::uint32_t length = big_endian_u32(head->data());
  // The length counts the compression byte, so the data is `length - 1` bytes; a zero would wrap
  // there.
  if (length == 0 || length > sectors * kSector) {
    return std::unexpected(Error::corrupt("chunk length does not fit its sectors"));
  }
  // Length and kind are copied out now because `head` may point into `scratch`, which the next
  // read can overwrite.
  const std::uint8_t compression = (*head)[4];
  std::span<const std::uint8_t> data;
  std::vector<std::uint8_t> external;
  if ((compression & 0x80) != 0) {
    // File names use world chunk coordinates: chunk (3, 7) of region (-3, 12) is "c.-93.391.mcc".
    // 64 bits keep the product from overflowing at extreme region coordinates.
    const std::int64_t cx = static_cast<std::int64_t>(x_) * 32 + x;
    const std::int64_t cz = static_cast<std::int64_t>(z_) * 32 + z;
    auto file = source_->external("c." + std::to_string(cx) + "." + std::to_string(cz) + ".mcc");
    if (!file) {
      return std::unexpected(file.error());
    }
    if (!*file) {
      return std::unexpected(Error::corrupt("external chunk file is missing"));
    }
    external = std::move(**file);
    data = external;
  } else {
    auto body = source_->read_into(offset + 5, length - 1, scratch);
    if (!body) {
      return std::unexpected(body.error());
    }
    if (body->size() < length - 1) {
      return std::unexpected(Error::corrupt("chunk data is truncated"));
    }
    data = *body;
  }
  // The top bit only says where the data lies, so it is masked off: 0x82 becomes kind 2.
  auto document = decompress(compression & 0x7F, data, buffer);
  if (!document) {
    return std::unexpected(document.error());
  }
  return std::optional(*document);
}

std::expected<std::optional<tervane_nbt::Tag>, Error> Region::chunk(unsigned x, unsigned z) const {
  std::vector<std::uint8_t> buffer;
  auto stored = document(x, z, buffer);
  if (!stored || !*stored) {
    return stored ? std::expected<std::optional<tervane_nbt::Tag>, Error>(std::nullopt)
                  : std::unexpected(stored.error());
  }
  // Chunk payloads are plain documents once decompressed: no second look for compression.
  auto root = tervane_nbt::parse(**stored);
  if (!root) {
    return std::unexpected(Error::decode(root.error().message()));
  }
  return std::optional(std::move(*root));
}

std::optional<std::pair<std::int32_t, std::int32_t>> region_coords(std::string_view name) {
  // The length test refuses "r.mca", where prefix and suffix share a dot and `size() - 6` would
  // wrap.
  if (name.size() < 6 || !name.starts_with("r.") || !name.ends_with(".mca")) {
    return std::nullopt;
  }
  std::string_view middle = name.substr(2, name.size() - 6);
  const auto dot = middle.find('.');
  // Exactly one dot may separate the numbers, so "r.1.2.3.mca" is refused.
  if (dot == std::string_view::npos || middle.find('.', dot + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  auto rx = parse_i32(middle.substr(0, dot));
  auto rz = parse_i32(middle.substr(dot + 1));
  if (!rx || !rz) {
    return std::nullopt;
  }
  return std::pair(*rx, *rz);
}

std::expected<std::span<const std::uint8_t>, Error> decompress(std::uint8_t kind, std::span<const std::uint8_t> data,
                                                               std::vector<std::uint8_t>& buffer) {
  switch (kind) {
    case 1: return inflate_chunk(data, true, buffer);
    case 2: return inflate_chunk(data, false, buffer);
    case 3:
      if (data.size() > kMaxChunk) {
        return std::unexpected(Error::corrupt("chunk is too large"));
      }
      if (buffer.size() < data.size()) {
        buffer.resize(data.size());
      }
      if (!data.empty()) {  // an empty source's data() may be null, which memcpy must never see
        std::memcpy(buffer.data(), data.data(), data.size());
      }
      return std::span<const std::uint8_t>(buffer.data(), data.size());
    case 4: {
      auto decoded = lz4::decode(data, kMaxChunk);
      if (!decoded) {
        return std::unexpected(decoded.error());
      }
      const std::size_t size = decoded->size();
      // The decoded vector is adopted unless `buffer` is larger; then the bytes are copied in, so
      // the caller keeps the bigger storage.
      if (buffer.size() <= size) {
        buffer = std::move(*decoded);
      } else {
        std::copy(decoded->begin(), decoded->end(), buffer.begin());
      }
      return std::span<const std::uint8_t>(buffer.data(), size);
    }
    default: return std::unexpected(Error::unknown_compression(kind));
  }
}

std::expected<std::vector<std::uint8_t>, Error> decompress(std::uint8_t kind, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> buffer;
  auto out = decompress(kind, data, buffer);
  if (!out) {
    return std::unexpected(out.error());
  }
  // Inflating leaves the buffer at its working size, at least 64 KiB, so it is trimmed to the
  // bytes produced.
  buffer.resize(out->size());
  return buffer;
}

}  // namespace tervane_anvil
