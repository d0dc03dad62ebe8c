/*
 * Turns release-note Markdown into `Notes` in one pass over its lines. Comments are cut from the
 * whole text first, because one may span lines and join what stands around it. Each trimmed line
 * is then blank, a heading, an item or plain text, and `open` tells whether plain text continues
 * the last block or starts a new one.
 */
#include "tervane_ui/release_notes/text.hpp"

#include <algorithm>
#include <optional>

#include "tervane_text/characters.hpp"

namespace tervane_ui::release_notes {
namespace {

std::string without_comments(std::string_view text) {
  std::string out;
  while (true) {
    const auto open = text.find("<!--");
    if (open == std::string_view::npos) {
      out += text;
      return out;
    }
    out += text.substr(0, open);
    // Searching starts behind the four opening characters, so the dashes of "<!-->" do not also
    // close it.
    const auto close = text.find("-->", open + 4);
    if (close == std::string_view::npos) return out;
    text.remove_prefix(close + 3);
  }
}

// Chinese lines join without a space, everything else with one.
void append_line(std::string& text, std::string_view line) {
  if (text.empty()) {
    text = line;
    return;
  }
  // In UTF-8 a byte from 0x80 up is part of a non-ASCII character. `line` must not be empty here,
  // which `parse` ensures.
  const bool both_wide = static_cast<unsigned char>(text.back()) >= 0x80 && static_cast<unsigned char>(line.front()) >= 0x80;
  if (!both_wide) text += ' ';
  text += line;
}

std::optional<std::string_view> heading(std::string_view line) {
  const auto marks = line.find_first_not_of('#');
  if (marks == 0 || marks == std::string_view::npos || line[marks] != ' ') return std::nullopt;
  const std::string_view title = tervane_text::trim(line.substr(marks + 1));
  if (title.empty()) return std::nullopt;
  return title;
}

}  // namespace

Notes parse(std::string_view markdown) {
  // Must outlive the loop, whose lines are views into it.
  const std::string text = without_comments(markdown);
  Notes notes;
  bool open = false;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = tervane_text::trim(line);

    if (line.empty()) {
      open = false;
    } else if (auto title = heading(line)) {
      notes.sections.push_back({std::string(*title), {}});
      open = false;
    } else if (line.size() > 1 && (line.starts_with("- ") || line.starts_with("* "))) {
      if (notes.sections.empty()) notes.sections.emplace_back();
      notes.sections.back().items.emplace_back(tervane_text::trim(line.substr(2)));
      open = true;
    } else if (open) {
      // `items.back()` exists here: a heading clears `open`, so it is set again only after an item
      // was added.
      append_line(notes.sections.empty() ? notes.summary : notes.sections.back().items.back(), line);
    } else if (!notes.sections.empty()) {
      notes.sections.back().items.emplace_back(line);
      open = true;
    } else {
      append_line(notes.summary, line);
      open = true;
    }
  }
  // Only now is it known which headings stayed without items.
  std::erase_if(notes.sections, [](const Section& section) { return section.items.empty(); });
  return notes;
}

}  // namespace tervane_ui::release_notes
