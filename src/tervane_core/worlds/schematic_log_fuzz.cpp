// Fuzz target of the schematic operations' stored files, which a crash, a full disk or a hand
// edit can damage. Byte 0 picks the file.
//   0: the rest is "log.jsonl". The history is every line that reads as an entry, newest first,
//      numbered by its line; each is found again by its number, and writes back to a line that
//      reads equal. A new change is then logged after everything the log held, with the next
//      number, and the earlier entries stay as they were.
//   1: the rest is the saved replacement schemes. Reading never fails and gives what the text
//      reads as (else nothing); what reads writes back and reads again equal, and a save merged
//      over it keeps every scheme it did not name, at most 12 recent names.
//   2: the rest names kept backups (NUL-separated "folder/file=content"). Every listed backup is
//      a file inside the backups folder whose size, stamp and key are its own, the list is newest
//      first, and the first one puts its content back over the game's file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/worlds/schematic_ops/operations.hpp"
#include "tervane_core/worlds/schematic_ops/schemes.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/utf8.hpp"

namespace schematic_log_fuzzing {

namespace fs = std::filesystem;
namespace operations = tervane_core::worlds::schematic_ops::operations;
namespace schemes = tervane_core::worlds::schematic_ops::schemes;
using operations::SchematicLogEntry;

// The log's lines: split at line feeds, a carriage return before one dropped, a last piece
// counted when not empty.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    auto line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool strings_valid(const SchematicLogEntry& entry) {
  return tervane_text::is_valid_utf8(entry.operation) && tervane_text::is_valid_utf8(entry.file) &&
         tervane_text::is_valid_utf8(entry.summary) && (!entry.backup || tervane_text::is_valid_utf8(*entry.backup));
}

int log_file(std::string_view rest) {
  tervane_testkit::TempDir dir("schematic-log-fuzz");
  const fs::path ops = dir.path() / "schematic-ops";
  tervane_testkit::write_file(ops / "log.jsonl", rest);

  const auto lines = lines_of(rest);
  std::vector<SchematicLogEntry> expected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto parsed = tervane_json::read<SchematicLogEntry>(lines[i]);
    if (!parsed) continue;
    parsed->line = i + 1;
    expected.insert(expected.begin(), std::move(*parsed));
  }

  // Damaged lines are passed over: the log as a whole always reads.
  auto listed = operations::history(ops);
  if (!listed) std::abort();
  if (*listed != expected) std::abort();
  for (const auto& one : *listed) {
    if (!strings_valid(one)) std::abort();
    auto found = operations::entry(ops, one.line);
    if (!found || *found != one) std::abort();
    auto line = tervane_json::write_line(one);
    if (!line || !line->ends_with('\n') || std::ranges::count(*line, '\n') != 1) std::abort();
    auto back = tervane_json::read<SchematicLogEntry>(*line);
    if (!back) std::abort();
    back->line = one.line;
    if (*back != one) std::abort();
  }
  for (const std::uint64_t missing : {std::uint64_t{0}, std::uint64_t{lines.size() + 1}}) {
    auto none = operations::entry(ops, missing);
    if (none || none.error().message().empty()) std::abort();
  }

  const SchematicLogEntry change{1'766'300'000, "metadata", "schematics/house.litematic", "backups/x/1", "name house",
                                 std::nullopt,  0};
  auto logged = operations::append(ops, change);
  if (!logged || logged->line != lines.size() + 1) std::abort();
  const auto after = tervane_testkit::file_contents(ops / "log.jsonl");
  if (!after.starts_with(rest)) std::abort();
  auto now = operations::history(ops);
  if (!now || now->size() != listed->size() + 1) std::abort();
  if (now->front() != *logged || !std::equal(listed->begin(), listed->end(), now->begin() + 1)) std::abort();
  return 0;
}

int schemes_file(std::string_view rest) {
  tervane_testkit::TempDir dir("schematic-log-fuzz");
  const fs::path file = dir.path() / "replace-schemes.json";
  tervane_testkit::write_file(file, rest);

  const auto stored = schemes::read(file);
  auto parsed = tervane_json::read<schemes::ReplaceSchemes>(rest);
  if (stored != (parsed ? *parsed : schemes::ReplaceSchemes{})) std::abort();

  if (!schemes::write(file, stored)) std::abort();
  if (schemes::read(file) != stored) std::abort();

  schemes::ReplaceSchemes sent;
  sent.schemes["stone to dirt"] = {{"minecraft:stone", {{"axis", "y"}}, "minecraft:dirt"}};
  sent.recent = {"minecraft:dirt"};
  auto saved = schemes::save(file, sent);
  if (!saved) std::abort();
  if (schemes::read(file) != *saved) std::abort();
  for (const auto& [name, rows] : stored.schemes) {
    const auto found = saved->schemes.find(name);
    if (found == saved->schemes.end()) std::abort();
    if (!sent.schemes.contains(name) && found->second != rows) std::abort();
  }
  if (saved->schemes.at("stone to dirt") != sent.schemes.at("stone to dirt")) std::abort();
  if (saved->schemes.size() != stored.schemes.size() + (stored.schemes.contains("stone to dirt") ? 0 : 1)) std::abort();
  if (saved->recent.empty() || saved->recent.front() != "minecraft:dirt" ||
      saved->recent.size() > schemes::kRecentLimit)
    std::abort();
  return 0;
}

std::optional<std::uint64_t> stamp(std::string_view name) {
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool plain_step(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= 200 && name.find('/') == std::string_view::npos;
}

int backup_folder(std::string_view rest) {
  tervane_testkit::TempDir dir("schematic-log-fuzz");
  const fs::path ops = dir.path() / "schematic-ops";
  const fs::path backups = ops / "backups";
  fs::create_directories(backups);
  tervane_testkit::write_file(dir.path() / "outside" / "1700000000000", "outside");
  std::size_t made = 0;
  for (std::size_t at = 0; at <= rest.size() && made < 16;) {
    auto end = rest.find('\0', at);
    if (end == std::string_view::npos) end = rest.size();
    const auto piece = rest.substr(at, end - at);
    at = end + 1;
    const auto slash = piece.find('/');
    const auto equals = piece.find('=', slash == std::string_view::npos ? 0 : slash);
    if (slash == std::string_view::npos) {
      // A folder name alone: a link out of the backups.
      if (plain_step(piece)) {
        std::error_code ec;
        fs::create_directory_symlink(dir.path() / "outside", backups / std::string(piece), ec);
      }
      continue;
    }
    const auto folder = piece.substr(0, slash);
    const auto name =
        piece.substr(slash + 1, equals == std::string_view::npos ? std::string_view::npos : equals - slash - 1);
    if (!plain_step(folder) || !plain_step(name)) continue;
    const auto content = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    std::error_code ec;
    fs::create_directories(backups / std::string(folder), ec);
    if (ec || fs::is_symlink(fs::symlink_status(backups / std::string(folder), ec))) continue;
    const auto path = backups / std::string(folder) / std::string(name);
    if (fs::exists(fs::symlink_status(path, ec))) continue;
    std::ofstream(path, std::ios::binary) << content;
    ++made;
  }

  auto kept = operations::backups(ops);
  if (!kept) std::abort();
  for (std::size_t i = 0; i < kept->size(); ++i) {
    const auto& one = (*kept)[i];
    if (i > 0) {
      const auto& before = (*kept)[i - 1];
      if (before.time < one.time || (before.time == one.time && before.backup <= one.backup)) std::abort();
    }
    const fs::path key(one.backup);
    if (!one.backup.starts_with("backups/") || std::distance(key.begin(), key.end()) != 3) std::abort();
    const auto folder = std::next(key.begin())->string();
    const auto name = std::next(key.begin(), 2)->string();
    if (!tervane_text::is_valid_utf8(one.backup) || !tervane_text::is_valid_utf8(one.file)) std::abort();
    const auto number = stamp(name);
    if (!number || *number / 1000 != one.time) std::abort();
    std::error_code ec;
    const auto status = fs::symlink_status(ops / key, ec);
    if (ec || !fs::is_regular_file(status) || fs::file_size(ops / key) != one.size) std::abort();
    auto relative = operations::relative(ops, ops / key);
    if (!relative || *relative != one.backup) std::abort();
    // Nothing behind a link is a kept backup.
    const auto canonical = fs::weakly_canonical(ops / key, ec);
    if (ec || !canonical.string().starts_with(fs::weakly_canonical(backups).string() + "/")) std::abort();
    (void)folder;
  }
  if (kept->empty()) return 0;

  const auto& first = kept->front();
  const fs::path real = dir.path() / "game" / "schematics" / "house.litematic";
  auto restored = operations::restore_backup(ops, real, "schematics/house.litematic", first.backup, 1'766'300'000);
  if (!restored) {
    if (restored.error().message().empty()) std::abort();
    return 0;
  }
  if (tervane_testkit::file_contents(real) != tervane_testkit::file_contents(ops / first.backup) ||
      restored->summary != first.backup)
    std::abort();
  return 0;
}

}  // namespace schematic_log_fuzzing

namespace fuzz_targets {

int schematic_log_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace schematic_log_fuzzing;
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: return log_file(rest);
    case 1: return schemes_file(rest);
    default: return backup_folder(rest);
  }
}

}  // namespace fuzz_targets
