#include "tervane_transfer/resume_note.hpp"

#include <unistd.h>

#include <chrono>
#include <ios>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/files.hpp"

namespace tervane_transfer {
namespace fs = std::filesystem;

namespace {

// Decimal with one optional leading '+'; nothing else, no overflow.
std::optional<std::uint64_t> parse_u64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::vector<ByteRange>> decode_ranges(std::string_view text, std::uint64_t length) {
  std::vector<ByteRange> ranges;
  while (true) {
    const auto comma = text.find(',');
    const auto item = text.substr(0, comma);
    if (!item.empty()) {
      const auto hyphen = item.find('-');
      if (hyphen == std::string_view::npos) return std::nullopt;
      const auto start = parse_u64(item.substr(0, hyphen));
      const auto end = parse_u64(item.substr(hyphen + 1));
      if (!start || !end || *start >= *end || *end > length) return std::nullopt;
      if (!ranges.empty() && ranges.back().end >= *start) return std::nullopt;
      ranges.push_back({*start, *end});
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return ranges;
}

bool holds_line_break_or_tab(std::string_view value) { return value.find_first_of("\t\r\n") != std::string_view::npos; }

// A note is a few hundred bytes; anything this large is no note of ours.
constexpr std::size_t note_size_limit = 64 * 1024;

// Missing, unreadable (a folder or a FIFO where the note should be), too large or not UTF-8:
// no text, which refuses the note.
std::optional<std::string> read_text(const fs::path& path) {
  auto read = tervane_io::read_small_file(path, note_size_limit);
  if (!read) return std::nullopt;
  std::optional<std::string> text = std::move(*read);
  if (!text || !tervane_text::is_valid_utf8(*text)) return std::nullopt;
  return text;
}

}  // namespace

std::string Written::encode() const {
  std::string out;
  for (const auto& range : ranges) {
    if (!out.empty()) out += ',';
    out += fmt::format("{}-{}", range.start, range.end);
  }
  return out;
}

std::optional<std::string> Note::encode() const {
  const Note& note = *this;
  const std::string part = note.part.native();
  if (!tervane_text::is_valid_utf8(part)) return std::nullopt;

  std::vector<std::pair<std::string_view, std::string>> lines;
  lines.emplace_back("part", part);
  lines.emplace_back("source", note.source);
  if (note.validator) lines.emplace_back("validator", *note.validator);
  if (note.digest)
    lines.emplace_back(note.digest->kind == ContentDigest::Kind::Sha1 ? "sha1" : "sha256", note.digest->hex);
  if (note.written) {
    lines.emplace_back("length", fmt::format("{}", note.written->length));
    lines.emplace_back("written", note.written->encode());
  }

  std::string out;
  for (const auto& [key, value] : lines) {
    if (holds_line_break_or_tab(value)) return std::nullopt;
    out += key;
    out += '\t';
    out += value;
    out += '\n';
  }
  return out;
}

std::optional<Note> Note::decode(std::string_view text) {
  std::optional<std::string> part, source, validator, written;
  std::optional<std::uint64_t> length;
  std::optional<ContentDigest> digest;

  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);

    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    const auto key = line.substr(0, tab);
    const auto value = line.substr(tab + 1);
    if (key == "part") {
      part = std::string(value);
    } else if (key == "source") {
      source = std::string(value);
    } else if (key == "validator") {
      validator = std::string(value);
    } else if (key == "written") {
      written = std::string(value);
    } else if (key == "sha1" || key == "sha256") {
      // An unreadable digest only leaves the note unpinned; it does not refuse it.
      auto parsed =
          ContentDigest::parse(value, key == "sha1" ? ContentDigest::Kind::Sha1 : ContentDigest::Kind::Sha256);
      digest = parsed ? std::optional<ContentDigest>(std::move(*parsed)) : std::nullopt;
    } else if (key == "length") {
      length = parse_u64(value);
      if (!length) return std::nullopt;
    }
  }

  if (!part || !source) return std::nullopt;
  if (length.has_value() != written.has_value()) return std::nullopt;

  Note note{fs::path(*part), std::move(*source), std::move(validator), std::move(digest), std::nullopt};
  if (length) {
    auto ranges = decode_ranges(*written, *length);
    if (!ranges) return std::nullopt;
    note.written = Written{std::move(*ranges), *length};
  }
  return note;
}

fs::path Partials::note_path(const fs::path& destination) const {
  auto hasher = ContentHasher::for_kind(ContentDigest::Kind::Sha256);
  hasher.update(std::string_view(destination.native()));
  return folder / fmt::format("{}.txt", std::move(hasher).finish_hex());
}

namespace {

// Whether each partial-downloads folder may hold notes, learnt from one listing and kept up by
// `write`, so that a batch over a folder without notes does not ask the file system once per
// destination. Only this process writes notes there.
enum class Census : std::uint8_t { Empty, MayHold };

struct Censuses {
  std::mutex mutex;
  std::map<fs::path, Census> folders;
};

Censuses& censuses() {
  static Censuses instance;
  return instance;
}

void note_may_be_in(const fs::path& folder) {
  auto& all = censuses();
  std::lock_guard lock(all.mutex);
  all.folders.insert_or_assign(folder, Census::MayHold);
}

// False when the folder is known to hold no note.
bool may_hold_notes(const fs::path& folder) {
  auto& all = censuses();
  {
    std::lock_guard lock(all.mutex);
    if (auto known = all.folders.find(folder); known != all.folders.end()) return known->second == Census::MayHold;
  }
  bool found = false;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".txt") {
      found = true;
      break;
    }
  }
  // A folder that cannot be listed for any reason but its absence is asked note by note.
  if (error && error != std::errc::no_such_file_or_directory) found = true;
  std::lock_guard lock(all.mutex);
  // A note written meanwhile has recorded MayHold, which the listing must not undo.
  auto [entry, added] = all.folders.try_emplace(folder, found ? Census::MayHold : Census::Empty);
  return entry->second == Census::MayHold;
}

}  // namespace

void Partials::write(const fs::path& destination, const Note& note) const {
  const auto text = note.encode();
  if (!text) return;
  note_may_be_in(folder);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return;
  // Through a temporary and a rename: a kill mid-write keeps the older note whole, and a link or
  // FIFO at the note's name is replaced rather than written through or waited on.
  const fs::path path = note_path(destination);
  fs::path temporary = path;
  temporary += ".tmp";
  (void)tervane_io::write_and_publish(path, *text, temporary);
}

std::optional<Note> Partials::read(const fs::path& destination) const {
  if (!may_hold_notes(folder)) return std::nullopt;
  const auto text = read_text(note_path(destination));
  if (!text) return std::nullopt;
  auto note = Note::decode(*text);
  if (!note || note->part != part_path(destination)) return std::nullopt;
  return note;
}

void Partials::remove(const fs::path& destination) const {
  if (!may_hold_notes(folder)) return;
  std::error_code ignored;
  fs::remove(note_path(destination), ignored);
}

namespace {

// What `write` names a note's temporary: "{64 hex digits}.txt.tmp".
constexpr std::string_view note_temporary_ending = ".txt.tmp";

bool is_note_temporary_name(const fs::path& path) {
  const std::string name = path.filename().native();
  constexpr std::size_t digits = 64;
  if (name.size() != digits + note_temporary_ending.size() || !name.ends_with(note_temporary_ending)) return false;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = name[i];
    if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

// A kill between a note's write and its rename leaves the temporary, which no later write of
// another destination replaces. It goes once it is as old as a stale part: a younger one may
// belong to a write under way.
void remove_stale_note_temporary(const fs::path& path, std::chrono::system_clock::time_point now,
                                 std::chrono::seconds maximum_age) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) return;
  const auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(info.st_mtim.tv_sec)));
  if (modified > now || now - modified < maximum_age) return;
  ::unlink(path.c_str());
}

}  // namespace

bool is_part_file_name(const fs::path& path) {
  const std::string name = path.filename().native();
  return name.size() > 1 + part_suffix.size() && name.front() == '.' && name.ends_with(part_suffix);
}

std::size_t sweep_partials(const fs::path& folder, std::chrono::seconds maximum_age) {
  const auto now = std::chrono::system_clock::now();
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return 0;

  std::size_t deleted = 0;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::path note_file = it->path();
    if (is_note_temporary_name(note_file)) {
      remove_stale_note_temporary(note_file, now, maximum_age);
      continue;
    }
    if (note_file.extension() != ".txt") continue;

    std::error_code ignored;
    const auto text = read_text(note_file);
    const auto note = text ? Note::decode(*text) : std::nullopt;
    std::error_code unknown;
    if (!note || !fs::exists(note->part, unknown)) {
      fs::remove(note_file, ignored);
      continue;
    }
    // A note is outside input as far as the sweep goes: whatever it names that is not a part
    // file stays untouched, and the note goes alone.
    if (!is_part_file_name(note->part)) {
      fs::remove(note_file, ignored);
      continue;
    }

    // A part file whose age cannot be read counts as stale.
    std::error_code unreadable;
    const auto written = fs::last_write_time(note->part, unreadable);
    if (!unreadable) {
      const auto modified = std::chrono::file_clock::to_sys(written);
      const auto age = modified > now ? std::chrono::system_clock::duration::zero() : now - modified;
      if (age < maximum_age) continue;
    }

    if (!fs::remove(note->part, ignored) || ignored) continue;
    fs::remove(note_file, ignored);
    ++deleted;
  }
  return deleted;
}

}  // namespace tervane_transfer
