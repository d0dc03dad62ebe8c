#pragma once
// Zip files for tests, hostile ones included: entries with any stored name, encrypted entries,
// and sizes in the directory that lie about the data. Written with libzip's own calls, as no
// ordinary writer would make them, through the library the archive module loads.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tervane_archive/detail/libzip.hpp"

namespace tervane_archive::testing {

// How an entry's external attributes are written.
enum class Attributes {
  Default,  // as libzip writes them
  Unix,     // a Unix entry with `unix_mode` (file type and permissions)
  Bare,     // a DOS entry without any attribute
};

struct ZipEntry {
  std::string name;
  std::string content;
  bool encrypted = false;
  Attributes attributes = Attributes::Default;
  std::uint32_t unix_mode = 0;
};

// Writes the entries as given (Deflate), names unchanged. False when libzip refused.
inline bool write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  const auto& library = detail::libzip();
  if (!library) return false;
  const detail::Libzip& lz = **library;
  int code = 0;
  zip_t* zip = lz.zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) return false;
  for (const auto& entry : entries) {
    zip_source_t* source = lz.zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index = lz.zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
    if (index < 0) {
      lz.zip_source_free(source);
      lz.zip_discard(zip);
      return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (entry.encrypted && lz.zip_file_set_encryption(zip, at, ZIP_EM_AES_256, "secret") != 0) {
      lz.zip_discard(zip);
      return false;
    }
    int set = 0;
    if (entry.attributes == Attributes::Unix)
      set = lz.zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, entry.unix_mode << 16);
    if (entry.attributes == Attributes::Bare) set = lz.zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_DOS, 0);
    if (set != 0) {
      lz.zip_discard(zip);
      return false;
    }
  }
  return lz.zip_close(zip) == 0;
}

// The bytes of a zip of the entries, for readers of archives held in memory.
inline std::vector<std::uint8_t> zip_bytes(const std::filesystem::path& scratch, const std::vector<ZipEntry>& entries) {
  if (!write_zip(scratch, entries)) return {};
  std::ifstream in(scratch, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "version needed to extract" of each entry's central directory record, by name: 45 for an
// entry with the ZIP64 extension, 20 for a plain Deflate entry.
inline std::map<std::string, std::uint16_t> versions_needed(const std::string& bytes) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                                                 << 8);
  };
  std::map<std::string, std::uint16_t> out;
  const std::string signature("PK\x01\x02", 4);
  for (std::size_t at = bytes.find(signature); at != std::string::npos && at + 46 <= bytes.size();
       at = bytes.find(signature, at + 4)) {
    out[bytes.substr(at + 46, u16(at + 28))] = u16(at + 6);
  }
  return out;
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the uncompressed size of the entry `name` in both its local header and the central
// directory, as a hostile archive would.
inline void declare_size(const std::filesystem::path& path, const std::string& name, std::uint32_t size) {
  std::string bytes = read_bytes(path);
  const auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
    if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, name.size(), name) == 0 &&
        u16(at + 26) == name.size()) {
      put(at + 22);
    }
    if (bytes.compare(at, 4, "PK\x01\x02") == 0 && bytes.compare(at + 46, name.size(), name) == 0 &&
        u16(at + 28) == name.size()) {
      put(at + 24);
    }
  }
  write_bytes(path, bytes);
}

}  // namespace tervane_archive::testing
