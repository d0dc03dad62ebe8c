#include "tervane_ui/kit/motd.hpp"

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_ui::kit::motd {

std::string obfuscated(std::string_view span) {
  static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out;
  std::uint64_t i = 0;
  for (char32_t c : tervane_text::code_points(span)) {
    if (tervane_text::is_white_space(c)) {
      tervane_text::append_utf8(out, c);
    } else {
      out.push_back(alphabet[(31 * i + c) % alphabet.size()]);
    }
    ++i;
  }
  return out;
}

}  // namespace tervane_ui::kit::motd
