/*
 * Converts between a section's answer and the page section it belongs to. One direction reads the
 * section from the variant's active alternative, the other wraps an error text in the alternative
 * that section uses. Both must agree with the order of `Arrived` and the values of `Section`.
 */
#include "tervane_ui/instance_detail/arrived.hpp"

namespace tervane_ui::instance_detail {

Section section_of(const Arrived& answer) {
  if (const auto* rows = std::get_if<arrived::Rows>(&answer)) return content_section(rows->kind);
  // Index 0 and 1 have returned above, so the arithmetic starts at Worlds: 2 + 2 = 4. Inserting or
  // moving an alternative shifts the sections after it.
  if (const auto* content = std::get_if<arrived::Content>(&answer)) return content_section(content->kind);
  // Worlds (index 2) answers section 4, and so on in order.
  return static_cast<Section>(answer.index() + 2);
}

Arrived failed(Section section, const std::string& text) {
  // One `unexpected<std::string>` converts to whichever `Answer<T>` the chosen alternative holds.
  auto no = std::unexpected(text);
  switch (section) {
    case Section::Modpacks:
    case Section::Mods:
    case Section::ResourcePacks:
    case Section::Shaders:
      return arrived::Content{.list = no, .kind = static_cast<std::uint8_t>(section)};
    case Section::Worlds: return arrived::Worlds{no};
    case Section::Servers: return arrived::Servers{no};
    case Section::Screenshots: return arrived::Screenshots{no};
    case Section::Snapshots: return arrived::Snapshots{no};
    case Section::History: return arrived::History{no};
    case Section::Problems: return arrived::Problems{no};
    case Section::Logs: return arrived::Logs{no};
    case Section::Files: return arrived::Files{.folder = no, .files = {}};
    case Section::Size: return arrived::Size{no};
    case Section::Options: return arrived::Options{no};
    case Section::Java: return arrived::Java{no};
  }
  // Reached only when `section` holds a value outside the listed enumerators.
  return arrived::Size{no};
}

}  // namespace tervane_ui::instance_detail
