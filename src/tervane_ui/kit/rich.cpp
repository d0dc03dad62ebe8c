/*
 * Copies the text in one pass from tag to tag, replacing line breaks as it goes; nothing is parsed
 * or balanced.
 */
#include "tervane_ui/kit/rich.hpp"

#include "tervane_text/characters.hpp"

namespace tervane_ui::kit {

std::string paragraph_breaks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (true) {
    std::size_t open = s.find('<');
    if (open == std::string_view::npos) {
      out.append(s);
      return out;
    }
    out.append(s.substr(0, open));
    std::size_t close = s.find('>', open + 1);
    if (close != std::string_view::npos) {
      std::string_view tag = tervane_text::trim(s.substr(open + 1, close - open - 1));
      while (tag.ends_with('/')) tag.remove_suffix(1);
      tag = tervane_text::trim(tag);
      if (tervane_text::equals_ignoring_ascii_case(tag, "br")) {
        out.append("</p><p>");
        s.remove_prefix(close + 1);
        continue;
      }
    }
    // Only the '<' is copied and the scan resumes right after it, so the break inside "<a <br>" is
    // still found.
    out.push_back('<');
    s.remove_prefix(open + 1);
  }
}

}  // namespace tervane_ui::kit
