/*
 * Builds a zip archive in memory. Each entry's local header, name and data go to one buffer while
 * its central directory record grows in a second, which is appended after the last entry and
 * closed by the end record.
 */
#pragma once
// A minimal zip writer for fixtures: stored entries, with sizes, flags and method that a test may
// set to lie. Header-only and used by tests only.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace xaero_core::testing {

struct ZipEntry {
  std::string name;
  std::vector<std::uint8_t> data;
  std::uint64_t declared_size = 0;  // 0: the real size
  std::uint16_t flags = 0;
  // Only written to both headers; the data is copied as it is, whatever the value.
  std::uint16_t method = 0;
};

inline std::vector<std::uint8_t> zip_of(const std::vector<ZipEntry>& entries) {
  std::vector<std::uint8_t> out, directory;
  // Low byte first, as zip requires: 0x0403 becomes 03 04. Higher bits are dropped.
  auto u16 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
  };
  auto u32 = [&](std::vector<std::uint8_t>& v, std::uint32_t x) {
    u16(v, x & 0xFFFF);
    u16(v, x >> 16);
  };
  for (const auto& e : entries) {
    const auto crc = static_cast<std::uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size())));
    // Only the uncompressed size field can lie: 10 bytes declared as 500 give compressed size 10,
    // uncompressed 500.
    const auto size = static_cast<std::uint32_t>(e.declared_size != 0 ? e.declared_size : e.data.size());
    // Taken before the local header is written, since the directory record must point at its first
    // byte.
    const auto offset = static_cast<std::uint32_t>(out.size());
    u32(out, 0x04034b50);
    u16(out, 20), u16(out, e.flags), u16(out, e.method), u16(out, 0), u16(out, 0x21);
    u32(out, crc), u32(out, static_cast<std::uint32_t>(e.data.size())), u32(out, size);
    u16(out, static_cast<std::uint32_t>(e.name.size())), u16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), e.data.begin(), e.data.end());
    u32(directory, 0x02014b50);
    u16(directory, 20), u16(directory, 20), u16(directory, e.flags), u16(directory, e.method);
    u16(directory, 0), u16(directory, 0x21);
    u32(directory, crc), u32(directory, static_cast<std::uint32_t>(e.data.size())), u32(directory, size);
    u16(directory, static_cast<std::uint32_t>(e.name.size())), u16(directory, 0), u16(directory, 0);
    u16(directory, 0), u16(directory, 0), u32(directory, 0), u32(directory, offset);
    directory.insert(directory.end(), e.name.begin(), e.name.end());
  }
  // Must be read before the directory is appended, while out still ends where the directory will
  // start.
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  u32(out, 0x06054b50);
  u16(out, 0), u16(out, 0);
  // Both counts are 16 bits wide, so 65536 entries would be written as 0.
  u16(out, static_cast<std::uint32_t>(entries.size())), u16(out, static_cast<std::uint32_t>(entries.size()));
  u32(out, static_cast<std::uint32_t>(directory.size())), u32(out, directory_offset);
  u16(out, 0);
  return out;
}

}  // namespace xaero_core::testing
