// The small Markdown form release notes are written in: a summary paragraph, headed sections
// ("## Fixes") and items ("- " or "* "), a line without a blank line before it continuing the
// item above; HTML comments are dropped. Items keep their inline Markdown.
//
//   Notes notes = parse("0.2.4 fixes things.\n\n## Fixes\n- one\n  continued\n");
//   // summary "0.2.4 fixes things.", one section "Fixes" with the item "one continued"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tervane_ui::release_notes {

struct Section {
  std::string title;  // may be empty
  std::vector<std::string> items;
  bool operator==(const Section&) const = default;
};

struct Notes {
  std::string summary;
  std::vector<Section> sections;  // none without items
  bool operator==(const Notes&) const = default;
};

Notes parse(std::string_view markdown);

}  // namespace tervane_ui::release_notes
