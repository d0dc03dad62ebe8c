#include "tervane_core/appearance/wardrobe.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "tervane_core/appearance/skin/library.hpp"

namespace tervane_core::appearance::wardrobe {

skin::AppearanceResult<std::vector<std::uint8_t>> read_picture_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(skin::AppearanceError::storage(ec.message()));
  if (size > skin::skin_file_limit)
    return std::unexpected(skin::AppearanceError::invalid_skin("skin exceeds size limit"));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::unexpected(
        skin::AppearanceError::storage(std::error_code(errno ? errno : EIO, std::generic_category()).message()));
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return std::unexpected(skin::AppearanceError::storage(std::error_code(EIO, std::generic_category()).message()));
  return bytes;
}

Result<std::vector<std::uint8_t>> read_skin_file(const std::filesystem::path& path) {
  auto bytes = read_picture_file(path);
  if (!bytes) return std::unexpected(ServiceError(std::move(bytes.error())));
  return std::move(*bytes);
}

}  // namespace tervane_core::appearance::wardrobe
