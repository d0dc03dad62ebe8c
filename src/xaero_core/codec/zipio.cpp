#include "xaero_core/codec/zipio.hpp"

#include <zip.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace xaero_core::codec {
namespace {

constexpr std::string_view kEntryName = "region.xaero";
constexpr std::size_t kReadStep = 64 * 1024;

struct ArchiveClose {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string error_text(zip_error_t* error) { return zip_error_strerror(error); }

// The chosen entry: the first named "region.xaero", else the first entry.
std::optional<zip_uint64_t> choose_entry(zip_t* archive, zip_int64_t count) {
  for (zip_int64_t i = 0; i < count; ++i) {
    // ZIP_FL_ENC_GUESS reads the name as UTF-8 when it is valid UTF-8 and as CP437 otherwise.
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (name != nullptr && name == kEntryName) {
      return static_cast<zip_uint64_t>(i);
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CodecError> read_region_container(std::span<const std::uint8_t> file) {
  if (file.empty()) {
    return std::vector<std::uint8_t>{};
  }
  if (file.size() < 4 || file[0] != 'P' || file[1] != 'K') {
    if (file.size() > kMaxRegionData) {
      return std::unexpected(CodecError::too_large(file.size()));
    }
    return std::vector<std::uint8_t>(file.begin(), file.end());
  }

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(file.data(), file.size(), 0, &error);
  if (source == nullptr) {
    std::string text = error_text(&error);
    zip_error_fini(&error);
    return std::unexpected(CodecError::container(std::move(text)));
  }
  std::unique_ptr<zip_t, ArchiveClose> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    std::string text = error_text(&error);
    zip_error_fini(&error);
    return std::unexpected(CodecError::container(std::move(text)));
  }
  zip_error_fini(&error);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count <= 0) {
    return std::unexpected(CodecError::container("empty zip container"));
  }
  const zip_uint64_t index = choose_entry(archive.get(), count).value_or(0);

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive.get(), index, 0, &stat) != 0) {
    return std::unexpected(CodecError::container(zip_strerror(archive.get())));
  }
  if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > kMaxRegionData) {
    return std::unexpected(CodecError::too_large(stat.size));
  }

  // No password is given, so an encrypted entry fails to open here.
  std::unique_ptr<zip_file_t, FileClose> entry(zip_fopen_index(archive.get(), index, 0));
  if (!entry) {
    return std::unexpected(CodecError::container(zip_strerror(archive.get())));
  }
  std::vector<std::uint8_t> out;
  out.reserve((stat.valid & ZIP_STAT_SIZE) != 0 ? static_cast<std::size_t>(stat.size) : 0);
  const std::size_t cap = kMaxRegionData + 1;
  for (;;) {
    const std::size_t want = std::min(kReadStep, cap - out.size());
    if (want == 0) {
      break;
    }
    const std::size_t at = out.size();
    out.resize(at + want);
    const zip_int64_t got = zip_fread(entry.get(), out.data() + at, want);
    if (got < 0) {
      return std::unexpected(CodecError::container(zip_file_strerror(entry.get())));
    }
    out.resize(at + static_cast<std::size_t>(got));
    if (got == 0) {
      break;
    }
  }
  if (out.size() > kMaxRegionData) {
    return std::unexpected(CodecError::too_large(out.size()));
  }
  return out;
}

}  // namespace xaero_core::codec
