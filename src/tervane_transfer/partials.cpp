#include "tervane_transfer/partials.hpp"

#include <string>
#include <string_view>

#include "tervane_text/utf8.hpp"
#include "tervane_transfer/files.hpp"

namespace tervane_transfer {

bool Note::continues(std::string_view url, const std::optional<ContentDigest>& expected) const {
  if (expected) return digest && digest->kind == expected->kind && digest->hex == expected->hex;
  return source == url && validator.has_value();
}

namespace {

void append_part_name(std::string& out, std::string_view name) {
  // A destination with a name of nearly the longest length must still get a part beside it.
  out += '.';
  out += name_within(name, longest_file_name - 1 - part_suffix.size());
  out += part_suffix;
}

}  // namespace

std::filesystem::path part_path(const std::filesystem::path& destination) {
  // "folder/name" with a usable name, put together as text: one path made, not three.
  const std::string& text = destination.native();
  const std::size_t slash = text.rfind('/');
  if (slash != std::string::npos && (slash == 0 || text[slash - 1] != '/')) {
    const std::string_view name = std::string_view(text).substr(slash + 1);
    if (!name.empty() && name != "." && name != ".." && tervane_text::is_valid_utf8(name)) {
      std::string part = text.substr(0, slash + 1);
      append_part_name(part, name);
      return part;
    }
  }
  std::string name;
  append_part_name(name, destination_file_name(destination));
  return destination_folder(destination) / name;
}

}  // namespace tervane_transfer
