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

// The longest name of a folder entry on the systems the launcher writes to, in bytes.
constexpr std::size_t longest_name = 255;
// Hex digits of the name's digest that stand in for the end of a name too long to keep whole.
constexpr std::size_t digest_digits = 16;

void append_part_name(std::string& out, std::string_view name) {
  out += '.';
  if (1 + name.size() + part_suffix.size() <= longest_name) {
    out += name;
  } else {
    // A destination with a name of nearly the longest length must still get a part beside it:
    // its name is cut short at a letter's boundary, and the digest keeps long names that share
    // a beginning apart.
    auto hasher = ContentHasher::for_kind(ContentDigest::Kind::Sha256);
    hasher.update(name);
    const std::string digest = std::move(hasher).finish_hex().substr(0, digest_digits);
    std::size_t kept = longest_name - 2 - digest.size() - part_suffix.size();
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    out += name.substr(0, kept);
    out += '.';
    out += digest;
  }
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
