#include "tervane_transfer/partials.hpp"

#include <string>

#include "tervane_transfer/files.hpp"

namespace tervane_transfer {

bool Note::continues(std::string_view url, const std::optional<ContentDigest>& expected) const {
  if (expected) return digest && digest->kind == expected->kind && digest->hex == expected->hex;
  return source == url && validator.has_value();
}

std::filesystem::path part_path(const std::filesystem::path& destination) {
  std::string name = ".";
  name += destination_file_name(destination);
  name += ".tervane.part";
  return destination_folder(destination) / name;
}

}  // namespace tervane_transfer
