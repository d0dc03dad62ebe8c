#include "tervane_transfer/partials.hpp"

#include <fmt/format.h>

#include "tervane_transfer/files.hpp"

namespace tervane_transfer {

bool Note::continues(std::string_view url, const std::optional<ContentDigest>& expected) const {
  if (expected) return digest && digest->kind == expected->kind && digest->hex == expected->hex;
  return source == url && validator.has_value();
}

std::filesystem::path part_path(const std::filesystem::path& destination) {
  return destination_folder(destination) / fmt::format(".{}.tervane.part", destination_file_name(destination));
}

}  // namespace tervane_transfer
