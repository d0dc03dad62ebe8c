#pragma once
// Zip files for tests, hostile ones included: entries with any stored name, encrypted entries,
// and sizes in the directory that lie about the data.

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tervane_core::instances::testing {

struct ZipEntry {
  std::string name;
  std::string content;
  bool encrypted = false;
};

// Writes the entries as given (Deflate), names unchanged. False when libzip refused.
inline bool write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) return false;
  for (const auto& entry : entries) {
    zip_source_t* source = zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
    if (index < 0) {
      zip_source_free(source);
      zip_discard(zip);
      return false;
    }
    if (entry.encrypted &&
        zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "secret") != 0) {
      zip_discard(zip);
      return false;
    }
  }
  return zip_close(zip) == 0;
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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

}  // namespace tervane_core::instances::testing
