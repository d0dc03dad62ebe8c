// Fuzz target of a game's logs and crash reports on disk and of the log viewer's lines. The page
// names the folder to list and the log or crash report to read; the first byte chooses the reader:
// list_dir, read_game_log, read_crash_report, read_complete_crash (names from the input, in a
// scratch game holding links to a folder beside it and FIFOs), read_latest_log and a gzip log (bytes from
// the input), the two listings (entries from the input), and log_lines with filter_log. What
// reads is a regular file of the game read through no link (a FIFO neither blocks nor reads), the first (or last) bytes
// up to the cap, a gzip log as zlib decodes it, a listing of a folder inside the game whose entries are what lstat
// sees; errors have a message; lines cover the text and take their levels as the header says, and the quick ASCII
// filter keeps what full lowering keeps.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_nbt/testing/deflate.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {

namespace game_files_fuzz_parts {

namespace fs = std::filesystem;
namespace problems = tervane_core::diagnostics::problems;

constexpr std::string_view outside_mark = "OUTSIDE";

void write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string gzip(std::string_view text) {
  const auto packed = tervane_nbt::testing::deflate_as(std::vector<std::uint8_t>(text.begin(), text.end()), true);
  return {packed.begin(), packed.end()};
}

// zlib's own reading of a whole gzip member, none when it is damaged or cut short.
std::optional<std::string> gunzip(std::string_view bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) std::abort();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  int status = Z_OK;
  while (status == Z_OK && out.size() <= problems::log_read_limit) {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// A game with logs, crash reports and a config folder, links from each to a folder beside the
// game whose files all hold "OUTSIDE", and FIFOs named as a log and a crash report.
struct Scratch {
  tervane_testkit::TempDir dir{"game-files-fuzz"};
  fs::path game = dir.path() / "game";
  fs::path outside = dir.path() / "outside";
  fs::path tail = dir.path() / "tail";
  fs::path listing = dir.path() / "listing";

  Scratch() {
    write(outside / "secret.log", "[12:00:00] [main/INFO]: OUTSIDE log\n");
    write(outside / "secret.txt", "OUTSIDE crash report\n");
    write(outside / "secret.log.gz", gzip("OUTSIDE gzip log\n"));
    write(outside / "logs" / "latest.log", "OUTSIDE latest\n");
    write(outside / "notes" / "inner.txt", "OUTSIDE inner\n");
    write(game / "logs" / "latest.log", "[12:00:00] [main/INFO]: inside latest\n[12:00:01] [main/WARN]: careful\n");
    write(game / "logs" / "2024-01-01-1.log.gz", gzip("[11:00:00] [main/ERROR]: inside old log\n"));
    write(game / "logs" / "debug.log", "[11:00:00] [main/DEBUG]: inside debug\n");
    write(game / "logs" / "tervane-output.log", "inside output\n");
    fs::create_directories(game / "logs" / "folder.log");
    fs::create_symlink("../../outside/secret.log", game / "logs" / "link.log");
    fs::create_symlink(outside / "secret.log.gz", game / "logs" / "away.log.gz");
    fs::create_symlink("../../outside", game / "logs" / "away");
    write(game / "crash-reports" / "crash-2024-01-01_12.00.00-client.txt",
          "---- Minecraft Crash Report ----\ninside\n");
    fs::create_symlink("../../outside/secret.txt", game / "crash-reports" / "linked.txt");
    fs::create_symlink("../../outside", game / "crash-reports" / "away");
    write(game / "config" / "options.txt", "inside options\n");
    fs::create_symlink("../../outside", game / "config" / "away");
    write(game / "saves" / "World" / "level.dat", "inside level\n");
    fs::create_symlink("../outside", game / "outside");
    fs::create_symlink(outside / "notes", game / "notes");
    for (const char* fifo : {"logs/pipe.log", "crash-reports/pipe.txt"}) {
      if (::mkfifo((game / fifo).c_str(), 0644) != 0) std::abort();
    }
    game = fs::canonical(game);
  }
};

Scratch& scratch() {
  static Scratch made;
  return made;
}

bool inside(const fs::path& game, const fs::path& path) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const auto [end, rest] = std::ranges::mismatch(game, real);
  return end == game.end();
}

// The file `game/folder/name` when the read may give it: a plain name of a regular file reached
// through no link.
std::optional<std::string> readable(const fs::path& game, std::string_view folder, std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return std::nullopt;
  const fs::path path = game / std::string(folder) / std::string(name);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !inside(game, path)) return std::nullopt;
  return slurp(path);
}

void check_error(const problems::IoError& error) {
  if (error.message().empty()) std::abort();
}

// A whole read that succeeded gives what the file holds, never a file outside the game.
void check_read(const problems::IoResult<std::string>& read, const fs::path& game, std::string_view folder,
                std::string_view name, std::optional<std::uint64_t> maximum, bool gzip_log) {
  if (!read) return check_error(read.error());
  const auto file = readable(game, folder, name);
  if (!file) std::abort();
  std::string expected = *file;
  if (gzip_log) {
    auto unpacked = gunzip(expected);
    if (!unpacked) std::abort();
    expected = std::move(*unpacked);
  }
  if (maximum && expected.size() > *maximum) expected.resize(*maximum);
  if (*read != tervane_text::lossy_utf8(expected)) std::abort();
  if (read->find(outside_mark) != std::string::npos) std::abort();
}

void check_listing(const fs::path& game, std::string_view relative) {
  const auto listed = problems::list_dir(game, relative);
  if (!listed) return check_error(listed.error());
  fs::path folder = game;
  for (std::size_t start = 0; start <= relative.size();) {
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    if (end > start) folder /= std::string(relative.substr(start, end - start));
    start = end + 1;
  }
  if (!inside(game, folder)) std::abort();
  // No piece of the page's path is a link, whatever it points at.
  for (fs::path at = folder; at != game; at = at.parent_path()) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) std::abort();
    if (at == at.parent_path()) std::abort();
  }
  bool files = false;
  for (const auto& entry : *listed) {
    struct stat info {};
    if (::lstat((folder / entry.name).c_str(), &info) != 0) std::abort();
    if (entry.is_dir != S_ISDIR(info.st_mode)) std::abort();
    if (entry.size != (S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0)) std::abort();
    if (entry.is_dir && files) std::abort();
    files = files || !entry.is_dir;
  }
}

void check_latest(std::string_view content, std::uint64_t maximum) {
  const auto& made = scratch();
  write(made.tail / "logs" / "latest.log", content);
  const auto read = problems::read_latest_log(made.tail, maximum);
  if (!read) return check_error(read.error());
  const auto& text = *read;
  if (!text) std::abort();
  std::string expected(content);
  if (expected.size() > maximum) {
    expected.erase(0, expected.size() - maximum);
    expected = tervane_text::lossy_utf8(expected);
    if (const auto feed = expected.find('\n'); feed != std::string::npos) expected.erase(0, feed + 1);
  } else {
    expected = tervane_text::lossy_utf8(expected);
  }
  if (*text != expected) std::abort();
}

void check_gzip(std::string_view bytes) {
  const auto& made = scratch();
  write(made.game / "logs" / "fuzz.log.gz", bytes);
  const auto read = problems::read_game_log(made.game, "fuzz.log.gz");
  const auto unpacked = gunzip(bytes);
  if (!read) {
    check_error(read.error());
    if (unpacked && unpacked->size() <= problems::log_read_limit) std::abort();
    return;
  }
  if (!unpacked || *read != tervane_text::lossy_utf8(*unpacked)) std::abort();
}

// The entries of `lines` ("f name", "d name", "l name", "p name": a file, a folder, a link out,
// a FIFO) made in a
// fresh game's logs/ and crash-reports/, then listed.
void check_game_listings(std::string_view lines) {
  const auto& made = scratch();
  std::error_code ignored;
  fs::remove_all(made.listing, ignored);
  for (const char* folder : {"logs", "crash-reports"}) fs::create_directories(made.listing / folder);
  std::int64_t seconds = 1'700'000'000;
  for (std::size_t start = 0, made_count = 0; start < lines.size() && made_count < 12; ++made_count) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    const std::string_view line = lines.substr(start, end - start);
    start = end + 1;
    if (line.size() < 3 || line[1] != ' ') continue;
    const std::string name(line.substr(2));
    if (name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) continue;
    for (const char* folder : {"logs", "crash-reports"}) {
      const fs::path path = made.listing / folder / name;
      // A name is made once: writing over a FIFO made before would wait for a reader.
      if (fs::exists(fs::symlink_status(path, ignored))) continue;
      if (line[0] == 'd') {
        fs::create_directory(path, ignored);
      } else if (line[0] == 'l') {
        fs::create_symlink(made.outside / "secret.log", path, ignored);
      } else if (line[0] == 'p') {
        (void)::mkfifo(path.c_str(), 0644);
      } else {
        write(path, "inside");
      }
      seconds += static_cast<unsigned char>(name.front()) % 5;
      if (fs::exists(fs::symlink_status(path, ignored)) && line[0] != 'l') {
        fs::last_write_time(
            path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))),
            ignored);
      }
    }
  }
  const auto logs = problems::list_game_logs(made.listing);
  if (!logs) return check_error(logs.error());
  for (std::size_t i = 0; i < logs->size(); ++i) {
    const auto& entry = (*logs)[i];
    if (entry.is_dir || entry.name == "latest.log") std::abort();
    if (!entry.name.ends_with(".log") && !entry.name.ends_with(".log.gz") && !entry.name.ends_with(".txt"))
      std::abort();
    if (i > 0 && (*logs)[i - 1].modified < entry.modified) std::abort();
  }
  const auto crashes = problems::list_crash_reports(made.listing);
  if (!crashes) return check_error(crashes.error());
  for (std::size_t i = 0; i < crashes->size(); ++i) {
    const auto& report = (*crashes)[i];
    if (!report.name.ends_with(".txt") || !readable(made.listing, "crash-reports", report.name)) std::abort();
    if (i > 0 && (*crashes)[i - 1].modified < report.modified) std::abort();
  }
}

void check_lines(std::string_view text, std::uint8_t choice, std::string_view query) {
  using problems::LogLevel;
  const auto lines = problems::log_lines(text);
  // The lines are the text's own, in order, split at line feeds (a carriage return before one
  // dropped), and a line without a level takes the one above.
  std::size_t at = 0;
  LogLevel above = LogLevel::Info;
  for (const auto& line : lines) {
    if (line.text.data() != text.data() + at) std::abort();
    at += line.text.size();
    if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (at < text.size()) {
      if (text[at] != '\n') std::abort();
      ++at;
    }
    const auto own = problems::log_level(line.text);
    if (line.level != own.value_or(above)) std::abort();
    above = line.level;
    // The level is settled by the bracket groups already closed: what follows cannot change it.
    if (own && problems::log_level(std::string(line.text) + "] [x/ERROR] [y/DEBUG]") != own) std::abort();
  }
  if (at != text.size()) std::abort();

  const std::optional<LogLevel> minimum =
      choice % 5 == 4 ? std::nullopt : std::optional<LogLevel>(static_cast<LogLevel>(choice % 5));
  const auto kept = problems::filter_log(lines, minimum, query);
  const std::string wanted = tervane_text::unicode_lower(tervane_text::trim(query));
  std::size_t next = 0;
  for (const auto& line : lines) {
    const bool level_ok = !minimum || line.level >= *minimum;
    const bool text_ok = wanted.empty() || tervane_text::unicode_lower(line.text).find(wanted) != std::string::npos;
    if (!level_ok || !text_ok) continue;
    if (next >= kept.size() || !(kept[next] == line)) std::abort();
    ++next;
  }
  if (next != kept.size()) std::abort();
}

}  // namespace game_files_fuzz_parts

int game_files_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace game_files_fuzz_parts;
  if (size < 2) return 0;
  const auto& made = scratch();
  const std::uint8_t choice = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  switch (data[0] % 8) {
    case 0: check_listing(made.game, rest); break;
    case 1: {
      const auto read = problems::read_game_log(made.game, rest);
      check_read(read, made.game, "logs", rest, std::nullopt, rest.ends_with(".gz"));
      break;
    }
    case 2: {
      const auto read = problems::read_crash_report(made.game, rest, choice);
      check_read(read, made.game, "crash-reports", rest, choice, false);
      break;
    }
    case 3: {
      const auto read = problems::read_complete_crash(made.game, rest);
      check_read(read, made.game, "crash-reports", rest, std::nullopt, false);
      break;
    }
    case 4: check_latest(rest, choice); break;
    case 5: check_gzip(rest); break;
    case 6: check_game_listings(rest); break;
    default: {
      const auto feed = rest.find('\n');
      const std::string_view query = feed == std::string_view::npos ? std::string_view() : rest.substr(0, feed);
      check_lines(feed == std::string_view::npos ? rest : rest.substr(feed + 1), choice, query);
      break;
    }
  }
  return 0;
}

}  // namespace fuzz_targets
