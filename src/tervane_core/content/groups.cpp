/*
 * Turns the game versions a project version supports into a few labelled groups. version_groups
 * sorts them newest first by their place in the tag list and splits them into releases, snapshots
 * and the rest. Releases go through parse and group, which work on line and patch numbers; the
 * others go through consecutive_ranges, which works on neighbouring tag positions, and label_of
 * then shortens or names the label. The age order must be set first, since both grouping steps
 * rely on it.
 */
#include "tervane_core/content/groups.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <utility>

namespace tervane_core::content {

namespace {

constexpr std::string_view en_dash = "\xE2\x80\x93";

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::string version_text(const std::string& line, std::uint32_t patch) {
  return patch == 0 ? line : line + "." + std::to_string(patch);
}

// Each text's position in `tags` (the later one when a version repeats), none when untagged.
std::map<std::string_view, std::size_t> positions(const std::vector<GameVersionTag>& tags) {
  // The keys are views into the tags' own strings, so the map must not outlive the tag list.
  std::map<std::string_view, std::size_t> out;
  for (std::size_t i = 0; i < tags.size(); ++i) out[tags[i].version] = i;
  return out;
}

// The texts sorted by position, stably; untagged texts last in their given order.
std::vector<std::pair<std::optional<std::size_t>, std::string>> by_age(
    const std::vector<std::string>& versions, const std::map<std::string_view, std::size_t>& rank) {
  std::vector<std::pair<std::optional<std::size_t>, std::string>> out;
  for (const auto& version : versions) {
    auto found = rank.find(version);
    out.emplace_back(found == rank.end() ? std::nullopt : std::optional(found->second), version);
  }
  // Testing a first makes two untagged texts equivalent, which a valid ordering needs and which
  // lets the stable sort keep their given order.
  std::ranges::stable_sort(out, [](const auto& a, const auto& b) {
    if (!a.first) return false;
    if (!b.first) return true;
    return *a.first < *b.first;
  });
  return out;
}

GroupLabel label_of(std::string text) {
  // The literals are split after the dash because a hex escape swallows every hex digit that
  // follows: the "b" or "a" of the next version would become part of \x93.
  static const std::pair<std::string_view, NamedGroup> named[] = {
      {"rd-132211\xE2\x80\x93"
       "b1.8.1",
       NamedGroup::AllAncient},
      {"a1.0.4\xE2\x80\x93"
       "b1.8.1",
       NamedGroup::AllAlphaBeta},
      {"a1.0.4\xE2\x80\x93"
       "a1.2.6",
       NamedGroup::AllAlpha},
      {"b1.0\xE2\x80\x93"
       "b1.8.1",
       NamedGroup::AllBeta},
      {"rd-132211\xE2\x80\x93"
       "inf20100618",
       NamedGroup::AllPreAlpha},
  };
  for (const auto& [name, group] : named)
    if (text == name) return group;
  // A run of one version arrives as "24w05a–24w05a"; equal ends collapse to the single text.
  const auto dash = text.find(en_dash);
  if (dash != std::string::npos &&
      std::string_view(text).substr(0, dash) == std::string_view(text).substr(dash + en_dash.size()))
    return text.substr(0, dash);
  return text;
}

}  // namespace

std::string_view message_id(NamedGroup group) noexcept {
  switch (group) {
    case NamedGroup::AllAncient: return "project-group-ancient";
    case NamedGroup::AllAlphaBeta: return "project-group-alpha-beta";
    case NamedGroup::AllAlpha: return "project-group-alpha";
    case NamedGroup::AllBeta: return "project-group-beta";
    case NamedGroup::AllPreAlpha: break;
  }
  return "project-group-pre-alpha";
}

std::optional<LinePatch> parse(std::string_view version) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Empty pieces are kept, so "1.20." yields a third, empty part and "1..2" an empty second one,
  // and both fail the digit checks below.
  while (true) {
    const auto dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  if (!all_digits(parts[0]) || !all_digits(parts[1])) return std::nullopt;
  // The line stays text, so "01.020" is a different line from "1.20".
  LinePatch out{std::string(parts[0]) + "." + std::string(parts[1]), 0};
  if (parts.size() == 3) {
    auto patch = parts[2];
    // One plus sign is tolerated: "1.20.+1" reads as patch 1, while "1.2.+" leaves nothing and is
    // refused.
    if (patch.starts_with('+')) patch.remove_prefix(1);
    if (!all_digits(patch)) return std::nullopt;
    // The text is known to be digits here, so this catches overflow: 4294967296 does not fit 32
    // bits and gives none.
    const auto [end, error] = std::from_chars(patch.data(), patch.data() + patch.size(), out.patch);
    if (error != std::errc() || end != patch.data() + patch.size()) return std::nullopt;
  }
  return out;
}

std::vector<Range> group(const std::vector<std::string>& versions, bool consecutive) {
  std::vector<Range> ranges;
  // The input is newest first, so walking backwards makes patches rise within a range; the final
  // reverse puts the newest line in front again. With consecutive set, 1.20.4, 1.20.3, 1.19.4,
  // 1.19.2 become 1.20 {3,4}, 1.19 {4}, 1.19 {2}.
  for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
    const auto parsed = parse(*it);
    if (!parsed) continue;
    auto target = std::ranges::find_if(ranges, [&](const Range& range) {
      if (range.line != parsed->line) return false;
      // A patch of 4294967295 has no successor, so nothing can continue it.
      return !consecutive || (range.patches.back() != std::numeric_limits<std::uint32_t>::max() &&
                              range.patches.back() + 1 == parsed->patch);
    });
    if (target == ranges.end())
      ranges.push_back(Range{parsed->line, {parsed->patch}});
    else
      target->patches.push_back(parsed->patch);
  }
  std::ranges::reverse(ranges);
  return ranges;
}

std::vector<VersionGroup> consecutive_ranges(const std::vector<std::string>& versions,
                                             const std::vector<GameVersionTag>& tags) {
  std::vector<VersionGroup> out;
  if (versions.empty()) return out;
  const auto sorted = by_age(versions, positions(tags));
  std::vector<std::string> run;
  std::optional<std::size_t> previous;
  auto close = [&] {
    if (run.empty()) return;
    // The run was collected newest first, so its back is the oldest version and the label reads
    // oldest to newest.
    out.push_back(VersionGroup{run, label_of(run.back() + std::string(en_dash) + run.front())});
    run.clear();
  };
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const auto& [position, text] = sorted[i];
    // A run goes on when the tag position is exactly one further, or when both texts are untagged.
    // A repeated version has the same position and so starts a new run.
    const bool continues = i > 0 && ((!position && !previous) || (position && previous && *position == *previous + 1));
    if (i > 0 && !continues) close();
    run.push_back(text);
    previous = position;
  }
  // The last run has no successor to close it.
  close();
  return out;
}

std::vector<VersionGroup> version_groups(const std::vector<std::string>& game_versions,
                                         const std::vector<GameVersionTag>& tags) {
  std::vector<std::string> sorted;
  for (auto& [position, text] : by_age(game_versions, positions(tags))) sorted.push_back(std::move(text));

  // Each tag lands in one list, with release tested before snapshot. Separate lists matter later:
  // positions are counted within one list, so a release between two old versions does not break
  // their run.
  std::vector<GameVersionTag> release_tags, snapshot_tags, other_tags;
  for (const auto& tag : tags) {
    if (tag.release)
      release_tags.push_back(tag);
    else if (tag.snapshot)
      snapshot_tags.push_back(tag);
    else
      other_tags.push_back(tag);
  }
  // Walks the sorted texts, so the result stays newest first; versions without a tag in the list
  // drop out.
  auto tagged_in = [&](const std::vector<GameVersionTag>& list) {
    std::vector<std::string> out;
    for (const auto& version : sorted)
      if (std::ranges::any_of(list, [&](const GameVersionTag& tag) { return tag.version == version; }))
        out.push_back(version);
    return out;
  };

  // The front is the newest supported release, and its date is what a snapshot must beat. With no
  // release, or no date on it, any supported snapshot qualifies.
  const auto releases = tagged_in(release_tags);
  std::string release_date;
  if (!releases.empty()) {
    auto tag = std::ranges::find(release_tags, releases.front(), &GameVersionTag::version);
    if (tag != release_tags.end()) release_date = tag->date;
  }
  std::optional<std::string> newest_snapshot;
  if (!sorted.empty() && !snapshot_tags.empty()) {
    for (const auto& version : sorted) {
      const bool newer = std::ranges::any_of(snapshot_tags, [&](const GameVersionTag& tag) {
        return tag.version == version && (release_date.empty() || tag.date > release_date);
      });
      if (newer) {
        newest_snapshot = version;
        break;
      }
    }
  }

  std::vector<std::string> release_names;
  for (const auto& tag : release_tags) release_names.push_back(tag.version);
  // Every patch the source knows per line, gaps ignored, as the measure for a whole line.
  const auto known_lines = group(release_names, false);

  std::vector<VersionGroup> release_groups;
  for (const auto& range : group(releases, true)) {
    VersionGroup out;
    // The texts are rebuilt from the numbers, oldest first, so "1.20.+1" is shown as "1.20.1".
    for (auto patch : range.patches) out.versions.push_back(version_text(range.line, patch));
    if (range.patches.size() == 1) {
      out.label = out.versions.front();
    } else {
      auto known = std::ranges::find(known_lines, range.line, &Range::line);
      // ".x" requires the full set: patches {1,2,3,4} against known {0,1,2,3,4} give
      // "1.20.1–1.20.4" instead.
      if (known != known_lines.end() && known->patches == range.patches)
        out.label = range.line + ".x";
      else
        out.label = out.versions.front() + std::string(en_dash) + out.versions.back();
    }
    release_groups.push_back(std::move(out));
  }
  const auto other_groups = consecutive_ranges(tagged_in(other_tags), other_tags);

  std::vector<VersionGroup> result;
  // Beside releases at most one snapshot is shown, ahead of them. This tests the groups, not the
  // versions, so releases that parse refuses also lead to the snapshot branch.
  if (!release_groups.empty()) {
    if (newest_snapshot) result.push_back(VersionGroup{{*newest_snapshot}, *newest_snapshot});
    std::ranges::move(release_groups, std::back_inserter(result));
  } else {
    const auto snapshots = tagged_in(snapshot_tags);
    // Up to three snapshots stand alone; from four on, neighbours are joined into runs.
    if (snapshots.size() < 4) {
      for (const auto& snapshot : snapshots) result.push_back(VersionGroup{{snapshot}, snapshot});
    } else {
      std::ranges::move(consecutive_ranges(snapshots, snapshot_tags), std::back_inserter(result));
    }
  }
  result.insert(result.end(), other_groups.begin(), other_groups.end());
  return result;
}

}  // namespace tervane_core::content
