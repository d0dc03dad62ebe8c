#include "tervane_core/display.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "tervane_text/utf8.hpp"

namespace tervane_core {

std::string quoted(std::string_view text) {
  const std::string clean = tervane_text::lossy_utf8(text);
  std::string out = "\"";
  std::size_t at = 0;
  while (at < clean.size()) {
    char32_t c = 0;
    const std::size_t n = tervane_text::decode_at(clean, at, c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
          out.append(clean, at, n);
        }
    }
    at += n;
  }
  out += '"';
  return out;
}

std::string display(const std::filesystem::path& path) { return tervane_text::lossy_utf8(path.native()); }

}  // namespace tervane_core
