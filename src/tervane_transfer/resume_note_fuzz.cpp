// Fuzz target of the resume notes kept beside partial downloads, which a crash or a hand edit
// can damage, and of the answer headers a resumed download reads. The first byte chooses:
//   0  a note file's text: what decodes keeps its ranges and digest well-formed, and what
//      encodes again decodes to the same note;
//   1  a note built from the bytes: whatever encodes decodes to the same note;
//   2  a scratch partial-downloads folder whose notes are the bytes (split at NUL; "$G", "$O",
//      "$P" and "$L" stand for the game folder, an outside folder, the notes folder and a link to
//      the outside folder; flag 32 adds a FIFO note, flag 64 a note's temporary left by a kill):
//      `Partials::read` gives only a note naming the destination's own part file, and
//      `sweep_partials` deletes nothing but part files and the folder's own notes and note
//      temporaries, changes no other byte and waits for no FIFO's writer;
//   3  Content-Range, ETag and Last-Modified values (split at LF): what is read is what was
//      written, a validator is trimmed and a weak ETag is never one.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "tervane_text/utf8.hpp"
#include "tervane_transfer/checks.hpp"
#include "tervane_transfer/partials.hpp"
#include "tervane_transfer/resume_note.hpp"
#include "tervane_transfer/transport.hpp"

namespace fuzz_targets {
namespace resume_note_fuzz_parts {

namespace fs = std::filesystem;
using tervane_transfer::ContentDigest;
using tervane_transfer::Note;
using tervane_transfer::Written;

void require(bool holds) {
  if (!holds) std::abort();
}

bool is_hex(std::string_view text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool holds_break(std::string_view value) { return value.find_first_of("\t\r\n") != std::string_view::npos; }

void check_well_formed(const Note& note) {
  if (note.digest) {
    require(note.digest->hex.size() == (note.digest->kind == ContentDigest::Kind::Sha1 ? 40u : 64u));
    require(is_hex(note.digest->hex));
  }
  if (note.written) {
    const Written& written = *note.written;
    std::uint64_t previous_end = 0;
    bool first = true;
    for (const auto& range : written.ranges) {
      require(range.start < range.end && range.end <= written.length);
      require(first || previous_end < range.start);
      previous_end = range.end;
      first = false;
    }
  }
}

// Encodes, and when that works the text decodes to the same note and encodes to the same text.
void check_round_trip(const Note& note) {
  const auto encoded = note.encode();
  if (!encoded) {
    // Only for the reasons it gives: a part path that is not UTF-8, a value with a break.
    const bool reason = !tervane_text::is_valid_utf8(note.part.native()) || holds_break(note.part.native()) ||
                        holds_break(note.source) || (note.validator && holds_break(*note.validator));
    require(reason);
    return;
  }
  const auto decoded = Note::decode(*encoded);
  if (!decoded) std::abort();
  const Note& back = *decoded;
  require(back == note);
  require(back.encode() == encoded);
}

void note_text(std::string_view text) {
  const auto decoded = Note::decode(text);
  if (!decoded) return;
  const Note& note = *decoded;
  check_well_formed(note);
  check_round_trip(note);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  while (true) {
    const auto at = text.find(separator);
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

void built_note(std::string_view text) {
  const auto fields = split(text, '\0');
  const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
  Note note;
  note.part = fs::path(std::string(field(0)));
  note.source = std::string(field(1));
  if (fields.size() > 2) note.validator = std::string(field(2));
  if (const auto hex = field(3); !hex.empty()) {
    const auto kind = hex.size() == 40 ? ContentDigest::Kind::Sha1 : ContentDigest::Kind::Sha256;
    if (auto digest = ContentDigest::parse(hex, kind)) note.digest = std::move(*digest);
  }
  if (fields.size() > 4) {
    // Each byte pair of the field is a gap and a run, so the ranges come out sorted and apart.
    Written written;
    std::uint64_t at = 0;
    const auto bytes = field(4);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const std::uint64_t start = at + static_cast<unsigned char>(bytes[i]) + (written.ranges.empty() ? 0 : 1);
      const std::uint64_t end = start + 1 + static_cast<unsigned char>(bytes[i + 1]);
      written.ranges.push_back({start, end});
      at = end;
    }
    written.length = at + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes.back()));
    note.written = std::move(written);
  }
  check_well_formed(note);
  check_round_trip(note);
}

struct Entry {
  char kind = 'f';  // f: regular file, d: folder, l: link, o: other
  std::string content;
  bool operator==(const Entry&) const = default;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Everything below `root`, links not followed.
std::map<fs::path, Entry> snapshot(const fs::path& root) {
  std::map<fs::path, Entry> all;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const auto status = it->symlink_status();
    Entry entry;
    if (fs::is_symlink(status)) {
      entry.kind = 'l';
      entry.content = fs::read_symlink(it->path(), error).native();
    } else if (fs::is_directory(status)) {
      entry.kind = 'd';
    } else if (fs::is_regular_file(status)) {
      entry.content = read_all(it->path());
    } else {
      entry.kind = 'o';
    }
    all.emplace(it->path(), std::move(entry));
  }
  require(!error);
  return all;
}

// One scratch folder per process, made for each case and removed after it (the test programs
// end without destroying statics).
const fs::path& scratch_root() {
  static const fs::path root = fs::temp_directory_path() / ("tervane_resume_note_fuzz." + std::to_string(::getpid()));
  return root;
}

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  require(static_cast<bool>(out));
}

void make_old(const fs::path& path) {
  std::error_code ignored;
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::days(30), ignored);
}

std::string substituted(std::string_view text, const std::vector<std::pair<std::string, std::string>>& names) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [name, value] : names) {
      if (text.substr(i).starts_with(name)) {
        out += value;
        i += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

void partial_folder(std::string_view text) {
  if (text.empty()) return;
  const unsigned flags = static_cast<unsigned char>(text.front());
  text.remove_prefix(1);
  if (text.size() > 4096) return;

  const fs::path root = scratch_root() / "case";
  std::error_code error;
  fs::remove_all(root, error);
  require(!error);
  struct Removed {
    ~Removed() {
      std::error_code ignored;
      fs::remove_all(scratch_root(), ignored);
    }
  } removed;
  const fs::path notes = root / "partials";
  const fs::path game = root / "game";
  const fs::path outside = root / "outside";
  const fs::path link = root / "link";
  for (const auto& folder : {notes, game / "mods", outside}) fs::create_directories(folder);
  fs::create_directory_symlink(outside, link);

  const fs::path destination = game / "mods" / "world.jar";
  const fs::path own_part = tervane_transfer::part_path(destination);
  write_file(own_part, "kept bytes");
  write_file(game / "mods" / ".fresh.jar.tervane.part", "fresh");
  write_file(game / "options.txt", "options");
  write_file(outside / "victim.txt", "part\t/nowhere\nsource\thttps://example.org/\n");
  write_file(outside / ".outside.jar.tervane.part", "outside part");
  write_file(outside / "plain.jar", "outside file");
  fs::create_directory(outside / ".folder.tervane.part");
  write_file(outside / ".folder.tervane.part" / "inside", "inside a folder named like a part");
  if (flags & 1) fs::create_symlink(outside / "victim.txt", notes / "linked.txt");
  if (flags & 2) fs::create_directory_symlink(outside, notes / "folder.txt");
  if (flags & 4) fs::create_symlink(outside / "plain.jar", game / "mods" / ".linked.jar.tervane.part");
  if (flags & 32) require(::mkfifo((notes / "fifo.txt").c_str(), 0600) == 0);

  const std::vector<std::pair<std::string, std::string>> names = {
      {"$G", game.native()}, {"$O", outside.native()}, {"$P", notes.native()}, {"$L", link.native()}};
  const tervane_transfer::Partials partials{notes};
  const auto texts = split(text, '\0');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string note = substituted(texts[i], names);
    // The first note is the destination's own; the others get names of their own.
    const fs::path file = i == 0 ? partials.note_path(destination)
                                 : notes / (std::to_string(i) + ((flags & 8) && i % 2 == 0 ? ".note" : ".txt"));
    write_file(file, note);
  }
  if (flags & 64) {
    fs::path temporary = partials.note_path(destination);
    temporary += ".tmp";
    write_file(temporary, "part\t");
  }
  for (const auto& [path, entry] : snapshot(root)) {
    if (entry.kind != 'l') make_old(path);
  }
  std::error_code ignored;
  fs::last_write_time(game / "mods" / ".fresh.jar.tervane.part", fs::file_time_type::clock::now(), ignored);

  if (const auto read = partials.read(destination)) {
    const Note& note = *read;
    require(note.part == own_part);
    check_well_formed(note);
  }

  const auto before = snapshot(root);
  const auto age = (flags & 16) ? std::chrono::seconds(0) : std::chrono::seconds(std::chrono::days(7));
  const std::size_t deleted = tervane_transfer::sweep_partials(notes, age);
  const auto after = snapshot(root);

  std::size_t parts_gone = 0;
  for (const auto& [path, entry] : before) {
    const auto now = after.find(path);
    if (now != after.end()) {
      require(now->second == entry);
      continue;
    }
    // Gone: a note of the folder itself, a note temporary or a part file.
    if (path.parent_path() == notes && path.extension() == ".txt") continue;
    if (path.parent_path() == notes && path.native().ends_with(".txt.tmp")) continue;
    if (tervane_transfer::is_part_file_name(path)) {
      ++parts_gone;
      continue;
    }
    std::abort();
  }
  for (const auto& [path, entry] : after) require(before.contains(path));
  require(deleted == parts_gone);
}

void answer_headers(std::string_view text) {
  const auto values = split(text, '\n');
  const auto value = [&](std::size_t i) { return i < values.size() ? std::string(values[i]) : std::string(); };
  tervane_transfer::TransportResponse response;
  response.headers = {{"content-range", value(0)}, {"etag", value(1)}, {"last-modified", value(2)}};
  if (values.size() < 3) response.headers.resize(values.size());

  if (const auto range = tervane_transfer::content_range(response)) {
    const std::string_view header = values[0];
    require(header.find("bytes") != std::string_view::npos && header.find('/') != std::string_view::npos);
    // The start is the number written before the hyphen.
    const auto start = std::to_string(range->start);
    require(header.find(start) != std::string_view::npos);
    if (range->total) require(header.find(std::to_string(*range->total)) != std::string_view::npos);
  }
  if (const auto validator = tervane_transfer::range_validator(response)) {
    // Either the whole ETag when it is a strong one, or the whole Last-Modified.
    const std::string& kept = *validator;
    require(!kept.empty());
    require(kept.find_first_of(" \t\r\n\f\v") != 0 && kept.find_last_of(" \t\r\n\f\v") != kept.size() - 1);
    const bool strong =
        kept.size() >= 2 && kept.front() == '"' && kept.back() == '"' && value(1).find(kept) != std::string::npos;
    require(strong || value(2).find(kept) != std::string::npos);
  }

  // Numbers written the usual way read back as written.
  std::uint64_t numbers[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    for (const char c : value(3 + i)) numbers[i] = numbers[i] * 131 + static_cast<unsigned char>(c);
  }
  tervane_transfer::TransportResponse written;
  written.headers = {{"Content-Range", "bytes " + std::to_string(numbers[0]) + "-" + std::to_string(numbers[1]) + "/" +
                                           std::to_string(numbers[2])}};
  const auto read = tervane_transfer::content_range(written);
  if (!read) std::abort();
  require(read->start == numbers[0] && read->total == numbers[2]);
  written.headers = {{"ETag", "W/" + value(1)}};
  require(!tervane_transfer::range_validator(written));
}

}  // namespace resume_note_fuzz_parts

int resume_note_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace parts = resume_note_fuzz_parts;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: parts::note_text(text); break;
    case 1: parts::built_note(text); break;
    case 2: parts::partial_folder(text); break;
    default: parts::answer_headers(text); break;
  }
  return 0;
}

}  // namespace fuzz_targets
