/*
 * Lists and reads a game's logs and crash reports, levels and filters log lines, and turns
 * gathered facts into a ranked problem list. Game files are reached through one chain: the
 * relative folder is split into plain pieces, each piece is opened from the descriptor of the one
 * before, and the file or listing is taken from the last descriptor. Log lines are views into the
 * caller's text, which must outlive them and whatever the filter returns. The diagnosis runs its
 * checks in a fixed order, and a stable sort by severity keeps that order within each rank.
 */
#include "tervane_core/diagnostics/problems.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>

#include <sys/stat.h>

#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/java/choice.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::diagnostics::problems {

namespace fs = std::filesystem;

namespace {

IoError invalid(std::string_view text) { return IoError::invalid_input(std::string(text)); }
IoError general(std::string_view text) { return IoError(std::make_error_code(std::errc::io_error), std::string(text)); }
// Reads errno, so it must be called before anything else can change it.
IoError system_error(const fs::path& path) {
  return IoError::at(path, std::error_code(errno, std::generic_category()));
}

bool is_ascii(std::string_view text) {
  // Where char is signed, a byte such as 0xC4 is negative and would pass as below 0x80 without the
  // cast.
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Does not depend on the locale, and the bytes of multi-byte UTF-8 characters pass through
// unchanged.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the lower-cased `text` holds `wanted` (lower case already). The log viewer filters at
// every key stroke, so an ASCII query is looked for in place, lowering only ASCII letters: every
// other character lowers to something outside ASCII, except U+0130 and U+212A, whose lines go the
// slow way through the full lowering.
bool contains_lowered(std::string_view text, std::string_view wanted, bool wanted_ascii) {
  if (wanted_ascii) {
    // A hit is final: "fabric" is found in "Loading Fabric" without building a lowered copy.
    if (std::ranges::search(text, wanted, {}, ascii_lower).begin() != text.end()) return true;
    // These are the UTF-8 bytes of the two exceptions. U+212A, the Kelvin sign, lowers to a plain
    // "k", so a query with that letter can match such a line only after the full lowering.
    if (text.find("\xC4\xB0") == std::string_view::npos && text.find("\xE2\x84\xAA") == std::string_view::npos) {
      return false;
    }
  }
  return tervane_text::unicode_lower(text).find(wanted) != std::string::npos;
}

bool is_not_found(const IoError& error) { return error.code() == std::errc::no_such_file_or_directory; }

bool ends_with_log_extension(std::string_view name) {
  return name.ends_with(".log") || name.ends_with(".log.gz") || name.ends_with(".txt");
}

std::uint64_t modified_seconds(const struct stat& info) {
  // A time before 1970 becomes 0; cast directly, -1 would turn into a huge unsigned number.
  return info.st_mtim.tv_sec > 0 ? static_cast<std::uint64_t>(info.st_mtim.tv_sec) : 0;
}

// Up to `maximum` bytes from the descriptor's current position.
IoResult<std::string> read_up_to(int fd, const fs::path& path, std::uint64_t maximum) {
  std::string out;
  std::array<char, 65536> buffer{};
  while (out.size() < maximum) {
    // The last request is cut to what is still wanted: for a maximum of 70000, a full first read
    // of 65536 bytes leaves 4464 to ask for.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), maximum - out.size()));
    const ssize_t got = ::read(fd, buffer.data(), want);
    if (got < 0) {
      // A signal arrived before anything was read, so the same request is simply repeated.
      if (errno == EINTR) continue;
      return std::unexpected(system_error(path));
    }
    // The file can end before `maximum`; the bytes read so far are then the whole result.
    if (got == 0) break;
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return out;
}

// At most `maximum` decompressed bytes of a gzip stream, read 32 KiB at a time.
IoResult<std::string> gunzip_up_to(int fd, const fs::path& path, std::uint64_t maximum) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::unexpected(general("cannot start gzip decoding"));
  // Releases the decoder's state on each return below. It is set up only after the start
  // succeeded, as there is nothing to release before that.
  struct End {
    z_stream* s;
    ~End() { inflateEnd(s); }
  } end{&stream};
  std::array<unsigned char, 32768> input{};
  std::array<unsigned char, 65536> output{};
  std::string out;
  // More input is read only once inflate has room left in its output: a full output buffer may
  // mean it still holds decoded bytes of the input it already has.
  bool wants_input = true;
  while (out.size() < maximum) {
    if (stream.avail_in == 0 && wants_input) {
      const ssize_t got = ::read(fd, input.data(), input.size());
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(system_error(path));
      }
      // The stream has not reported its end yet, so the file was cut off. The text decoded so far
      // is dropped and the caller gets the error.
      if (got == 0) return std::unexpected(general("corrupt deflate stream: the gzip data ends early"));
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(got);
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    // `Z_BUF_ERROR` only means that this call could make no progress, so the loop goes on.
    if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
      return std::unexpected(
          general(stream.msg != nullptr ? std::string("invalid gzip data: ") + stream.msg : "invalid gzip data"));
    }
    const std::size_t produced = output.size() - stream.avail_out;
    // The final round may decode more than is still wanted; the surplus is cut off so that `out`
    // never exceeds `maximum`.
    out.append(reinterpret_cast<const char*>(output.data()),
               static_cast<std::size_t>(std::min<std::uint64_t>(produced, maximum - out.size())));
    if (status == Z_STREAM_END) break;
    // After a full buffer the next round calls inflate without reading first. If nothing was held
    // back, that call gives `Z_BUF_ERROR` and leaves room in the output, which sets this flag
    // again, and the round after it reads.
    wants_input = stream.avail_out != 0;
  }
  return out;
}

bool safe_piece(std::string_view piece) {
  if (piece == "." || piece == "..") return false;
  // The explicit length of 3 keeps the NUL in the set, which a view made from the bare literal
  // would lose. A NUL inside a piece would cut the name short when it is passed on as a C string.
  return piece.find_first_of(std::string_view(":\\\0", 3)) == std::string_view::npos;
}

// The pieces of a slash-separated path, empty ones skipped; none when one is not a plain name.
std::optional<std::vector<std::string>> split_pieces(std::string_view relative) {
  std::vector<std::string> pieces;
  // "a//b" gives "a" and "b", and "a/../b" gives no value. An empty path gives an empty list,
  // which stands for the game folder itself. The loop ends because `start` moves one past each
  // slash or past the end of the text.
  for (std::size_t start = 0; start <= relative.size();) {
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    const std::string_view piece = relative.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    if (!safe_piece(piece)) return std::nullopt;
    pieces.emplace_back(piece);
  }
  return pieces;
}

// Why `name` in the open folder `parent` did not open: a link there is refused with
// `link_text`, anything else is the system's error at `path`. Reads errno.
IoError open_failure(int parent, const std::string& name, const fs::path& path, std::string_view link_text) {
  // Saved first, because the fstatat call below can overwrite errno.
  const int code = errno;
  struct stat info {};
  // Opening a link with O_NOFOLLOW fails with ELOOP, or with ENOTDIR when a folder was asked for.
  // A plain file in a folder's place gives ENOTDIR as well, so the entry itself is looked at to
  // tell the two apart.
  if ((code == ELOOP || code == ENOTDIR) && ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(info.st_mode)) {
    return invalid(link_text);
  }
  return IoError::at(path, std::error_code(code, std::generic_category()));
}

// The folder `game/pieces...`, each piece opened without following a link: the game and its
// mods write these folders, so a link checked first could be swapped in before the open. The
// game's own path is ours and may go through links. Errors name `shown`.
IoResult<tervane_io::Descriptor> open_folder(const fs::path& game, const std::vector<std::string>& pieces,
                                             const fs::path& shown) {
  auto opened = tervane_io::Descriptor::open(game, O_RDONLY | O_DIRECTORY);
  if (!opened) return std::unexpected(IoError::at(shown, opened.error()));
  tervane_io::Descriptor folder = std::move(*opened);
  for (const auto& piece : pieces) {
    const int fd = ::openat(folder.get(), piece.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(open_failure(folder.get(), piece, shown, "folder symlinks are not followed"));
    // The next piece is looked up from this descriptor, so renaming or replacing a folder already
    // passed cannot redirect the walk.
    folder = tervane_io::Descriptor(fd);
  }
  return folder;
}

// The regular file `game/folder/name`, reached through no link. O_NONBLOCK keeps a FIFO a mod
// left there from holding the open forever; it is cleared again for the file's reads.
IoResult<tervane_io::Descriptor> open_game_file(const fs::path& game, std::string_view folder, std::string_view name,
                                                const fs::path& path) {
  const auto pieces = split_pieces(folder);
  if (!pieces) return std::unexpected(invalid("unsafe path"));
  auto parent = open_folder(game, *pieces, path);
  if (!parent) return std::unexpected(std::move(parent.error()));
  // O_NOFOLLOW guards only the last part of a path, so `name` must be a single file name. The
  // callers see to that: they pass a fixed name or check it with `is_safe_file_name`.
  const std::string file_name(name);
  const int fd = ::openat(parent->get(), file_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(open_failure(parent->get(), file_name, path, "log symlinks are not supported"));
  tervane_io::Descriptor file(fd);
  struct stat info {};
  // The type is asked of the open descriptor, not of the path, so it describes the very file that
  // will be read.
  if (::fstat(fd, &info) != 0) return std::unexpected(system_error(path));
  if (!S_ISREG(info.st_mode)) return std::unexpected(invalid("not a regular file"));
  const int flags = ::fcntl(fd, F_GETFL);
  // Only O_NONBLOCK is removed; the other status flags are written back as they were.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(system_error(path));
  return file;
}

// The entry names of an open folder with their own (link-not-followed) metadata; names that
// are not UTF-8 are skipped, any other failure ends the listing.
struct RawEntry {
  std::string name;
  struct stat info;
};

IoResult<std::vector<RawEntry>> read_folder(tervane_io::Descriptor folder, const fs::path& path) {
  // On success the stream takes over the descriptor, so `release` must come after the null check:
  // earlier, a failure would leak it, and without it the descriptor would be closed twice.
  DIR* dir = ::fdopendir(folder.get());
  if (dir == nullptr) return std::unexpected(system_error(path));
  (void)folder.release();
  struct Close {
    DIR* dir;
    ~Close() { ::closedir(dir); }
  } close{dir};
  std::vector<RawEntry> entries;
  for (;;) {
    // readdir returns null both at the end and on failure. Only errno tells the two apart, so it
    // is cleared before each call.
    errno = 0;
    const dirent* found = ::readdir(dir);
    if (found == nullptr) {
      if (errno != 0) return std::unexpected(system_error(path));
      break;
    }
    std::string name = found->d_name;
    if (name == "." || name == ".." || !tervane_text::is_valid_utf8(name)) continue;
    RawEntry entry{std::move(name), {}};
    // Asked relative to the open folder, so the answer belongs to this folder even if its path now
    // leads elsewhere.
    if (::fstatat(::dirfd(dir), entry.name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) != 0) {
      return std::unexpected(system_error(path / entry.name));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

IoResult<std::vector<RawEntry>> read_game_folder(const fs::path& game, const std::vector<std::string>& pieces,
                                                 const fs::path& path) {
  auto folder = open_folder(game, pieces, path);
  if (!folder) return std::unexpected(std::move(folder.error()));
  return read_folder(std::move(*folder), path);
}

}  // namespace

IoResult<std::vector<FileEntry>> list_dir(const fs::path& game, std::string_view relative) {
  const auto pieces = split_pieces(relative);
  if (!pieces) return std::unexpected(invalid("unsafe path"));
  // This joined path only names the folder in errors; the opening goes piece by piece from `game`.
  fs::path folder = game;
  for (const auto& piece : *pieces) folder /= piece;
  // The path comes from the page: a link in it could lead anywhere, and the listings never
  // show one as a folder.
  auto raw = read_game_folder(game, *pieces, folder);
  if (!raw) return std::unexpected(std::move(raw.error()));
  std::vector<std::pair<std::string, FileEntry>> keyed;
  keyed.reserve(raw->size());
  for (auto& entry : *raw) {
    // The metadata is that of the entry itself, so a link to a folder is not marked as one and
    // keeps the size 0.
    FileEntry out{std::move(entry.name), 0, modified_seconds(entry.info), S_ISDIR(entry.info.st_mode)};
    if (S_ISREG(entry.info.st_mode)) out.size = static_cast<std::uint64_t>(entry.info.st_size);
    // std::move is only a cast, so the name is lowered before the pair takes `out` over, whichever
    // argument is evaluated first.
    keyed.emplace_back(tervane_text::unicode_lower(out.name), std::move(out));
  }
  // Folders come first, then names without regard to case. The lowered keys are made once per
  // entry instead of at each comparison, and equal keys such as "A.txt" and "a.txt" keep the order
  // the folder gave them.
  std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
    if (a.second.is_dir != b.second.is_dir) return a.second.is_dir;
    return a.first < b.first;
  });
  std::vector<FileEntry> entries;
  entries.reserve(keyed.size());
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
  return entries;
}

IoResult<std::vector<FileEntry>> list_game_logs(const fs::path& game) {
  auto listed = list_dir(game, "logs");
  if (!listed) {
    // A missing folder counts as having no logs; other failures are passed on.
    if (is_not_found(listed.error())) return std::vector<FileEntry>{};
    return std::unexpected(std::move(listed.error()));
  }
  std::vector<FileEntry> logs;
  for (auto& entry : *listed) {
    // latest.log is left out because it has its own reader, `read_latest_log`.
    if (!entry.is_dir && entry.name != "latest.log" && ends_with_log_extension(entry.name)) {
      logs.push_back(std::move(entry));
    }
  }
  // Newest first; logs modified in the same second are ordered by name, so the list does not
  // depend on the order of the folder.
  std::ranges::stable_sort(logs, [](const FileEntry& a, const FileEntry& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.name < b.name;
  });
  return logs;
}

IoResult<std::vector<CrashReport>> list_crash_reports(const fs::path& game) {
  // Uses the raw entries, not `list_dir`, because their file mode is needed below to leave out
  // links and other special files.
  auto raw = read_game_folder(game, {"crash-reports"}, game / "crash-reports");
  if (!raw) {
    if (is_not_found(raw.error())) return std::vector<CrashReport>{};
    return std::unexpected(std::move(raw.error()));
  }
  std::vector<CrashReport> reports;
  for (auto& entry : *raw) {
    if (!entry.name.ends_with(".txt") || !S_ISREG(entry.info.st_mode)) continue;
    reports.push_back({std::move(entry.name), modified_seconds(entry.info)});
  }
  // Newest first. Within the same second the names run backwards, so "b.txt" comes before "a.txt".
  std::ranges::stable_sort(reports, [](const CrashReport& a, const CrashReport& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.name > b.name;
  });
  return reports;
}

IoResult<std::optional<std::string>> read_latest_log(const fs::path& game, std::uint64_t maximum) {
  const fs::path path = game / "logs" / "latest.log";
  auto opened = open_game_file(game, "logs", "latest.log", path);
  if (!opened) {
    // A missing log gives no value, whereas an existing but empty log gives an empty string.
    if (is_not_found(opened.error())) return std::optional<std::string>();
    return std::unexpected(std::move(opened.error()));
  }
  const tervane_io::Descriptor file = std::move(*opened);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return std::unexpected(system_error(path));
  const auto length = static_cast<std::uint64_t>(info.st_size);
  const bool cut = length > maximum;
  // For a log of 1000 bytes and a maximum of 300, reading starts at byte 700, so the newest lines
  // are the ones kept.
  if (cut && ::lseek(file.get(), static_cast<off_t>(length - maximum), SEEK_SET) < 0) {
    return std::unexpected(system_error(path));
  }
  // The game may still be writing, so the file can be longer by now than `length` says; the limit
  // holds all the same.
  auto bytes = read_up_to(file.get(), path, maximum);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  std::string text = tervane_text::lossy_utf8(*bytes);
  if (cut) {
    // The cut can fall inside a line or even inside a character, so everything up to the first
    // line feed is dropped. A tail without a line feed is kept whole.
    if (const auto feed = text.find('\n'); feed != std::string::npos) text.erase(0, feed + 1);
  }
  return std::optional<std::string>(std::move(text));
}

IoResult<std::string> read_game_log(const fs::path& game, std::string_view name) {
  // Only the extension is checked here; `read_complete_file` checks that the name is a plain one.
  if (!ends_with_log_extension(name)) return std::unexpected(invalid("unsupported log format"));
  return read_complete_file(game, "logs", name, name.ends_with(".gz"));
}

IoResult<std::string> read_crash_report(const fs::path& game, std::string_view name, std::uint64_t maximum) {
  if (!instances::modpack::is_safe_file_name(name)) return std::unexpected(invalid("unsafe file name"));
  const fs::path path = game / "crash-reports" / std::string(name);
  // The name may come from the page: as for whole reads, a link is not followed.
  auto file = open_game_file(game, "crash-reports", name, path);
  if (!file) return std::unexpected(std::move(file.error()));
  // A longer report is cut at `maximum` without an error, unlike in `read_complete_file`, which
  // refuses it.
  auto bytes = read_up_to(file->get(), path, maximum);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return tervane_text::lossy_utf8(*bytes);
}

IoResult<std::string> read_complete_file(const fs::path& game, std::string_view folder, std::string_view name,
                                         bool gzip) {
  if (!instances::modpack::is_safe_file_name(name)) return std::unexpected(invalid("unsafe file name"));
  const fs::path path = game / std::string(folder) / std::string(name);
  auto file = open_game_file(game, folder, name, path);
  if (!file) return std::unexpected(std::move(file.error()));
  // One byte more than the limit is asked for, so a log of exactly the limit can be told from a
  // longer one. For gzip the limit counts decompressed bytes, so a small file that expands
  // enormously stops there too.
  auto bytes =
      gzip ? gunzip_up_to(file->get(), path, log_read_limit + 1) : read_up_to(file->get(), path, log_read_limit + 1);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (bytes->size() > log_read_limit) {
    return std::unexpected(general("log exceeds the 64 MiB reading limit; open the original file"));
  }
  return tervane_text::lossy_utf8(*bytes);
}

IoResult<std::string> read_complete_crash(const fs::path& game, std::string_view name) {
  return read_complete_file(game, "crash-reports", name, false);
}

// Looks for a level word in up to three leading bracket groups. In "[12:00:01] [main/WARN]: text"
// the first group holds no level, and the second gives "WARN" after its slash. Anything other than
// a bracket at the start of a group ends the search, so brackets later in the message do not
// count.
std::optional<LogLevel> log_level(std::string_view line) {
  std::string_view rest = line;
  for (int group = 0; group < 3; ++group) {
    rest = tervane_text::trim(rest);
    if (!rest.starts_with('[')) return std::nullopt;
    const auto close = rest.find(']', 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view word = rest.substr(1, close - 1);
    // The last slash is the one that counts, so a thread name may contain slashes itself.
    if (const auto slash = word.rfind('/'); slash != std::string_view::npos) word.remove_prefix(slash + 1);
    if (word == "INFO") return LogLevel::Info;
    if (word == "WARN") return LogLevel::Warn;
    if (word == "TRACE" || word == "DEBUG") return LogLevel::Debug;
    if (word == "ERROR" || word == "FATAL") return LogLevel::Error;
    rest.remove_prefix(close + 1);
  }
  return std::nullopt;
}

std::vector<LogLine> log_lines(std::string_view text) {
  std::vector<LogLine> lines;
  // A line without a level, such as one of a stack trace, takes the level of the line before it,
  // so filtering keeps a trace with its error. Lines ahead of the first level count as `Info`.
  LogLevel current = LogLevel::Info;
  std::size_t start = 0;
  // A final line feed adds no empty line: "a\n" gives one line and "a\n\n" gives two.
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    std::string_view line = text.substr(start, end - start);
    // A carriage return is dropped only as part of a line ending, so an unfinished last line keeps
    // it.
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (auto level = log_level(line)) current = *level;
    lines.push_back({line, current});
    start = end + 1;
  }
  return lines;
}

std::vector<LogLine> filter_log(std::span<const LogLine> lines, std::optional<LogLevel> minimum,
                                std::string_view query) {
  // Lowered once for all lines, as `contains_lowered` requires. A query of blanks becomes empty
  // and then filters nothing out.
  const std::string wanted = tervane_text::unicode_lower(tervane_text::trim(query));
  const bool wanted_ascii = is_ascii(wanted);
  std::vector<LogLine> kept;
  for (const auto& line : lines) {
    // Relies on the values of `LogLevel` rising with severity.
    if (minimum && line.level < *minimum) continue;
    if (!wanted.empty() && !contains_lowered(line.text, wanted, wanted_ascii)) continue;
    kept.push_back(line);
  }
  return kept;
}

// --- Diagnosis ---

std::span<const instances::Loader> supported_loaders() noexcept {
  using instances::Loader;
  // Static storage keeps the returned span valid after the function ends.
  static constexpr std::array loaders{Loader::Vanilla, Loader::Fabric, Loader::Quilt, Loader::Forge, Loader::NeoForge};
  return loaders;
}

void sort_by_severity(std::vector<Problem>& problems) {
  // Relies on higher `Severity` values being the graver ones; equal ones stay in the order they
  // were added.
  std::ranges::stable_sort(problems, [](const Problem& a, const Problem& b) { return a.severity > b.severity; });
}

namespace {

void check_java(const DiagnosisFacts& facts, std::vector<Problem>& out) {
  const auto& record = *facts.record;
  const auto choice = java::choose(facts.runtimes, *facts.needs, record.settings.java_path, facts.host);
  if (!choice) {
    // With no runtime to choose, the problem names the version to install. It is only a notice
    // when the launcher will fetch that version itself, and an error otherwise.
    const auto major = java::install_major(*facts.needs, facts.host);
    if (facts.auto_install_java) {
      out.push_back({kind::JavaWillDownload{major}, Severity::Info});
    } else {
      out.push_back({kind::NoJava{major}, Severity::Error});
    }
    return;
  }
  if (choice->broken.empty()) return;
  // 0 stands for having no version to advise.
  const auto advised = choice->advised_major().value_or(0);
  // A broken requirement is a warning that names both the chosen and the advised version; anything
  // less is passed on as advice.
  if (choice->breaks_required()) {
    out.push_back({kind::JavaMismatch{choice->runtime.major, advised}, Severity::Warning});
  } else {
    out.push_back({kind::JavaAdvice{advised, choice->from_game_path}, Severity::Info});
  }
}

void check_mods(const DiagnosisFacts& facts, std::vector<Problem>& out) {
  const auto loader = facts.record->loader;
  // A game without a loader has nothing for a mod to disagree with, but the duplicate check below
  // still applies to it.
  if (loader != instances::Loader::Vanilla) {
    const std::string_view wanted = instances::release_word(loader);
    std::vector<std::string> wrong;
    for (const auto& mod : facts.mods) {
      // Mods without readable metadata are not judged, since their loader is unknown.
      if (mod.item.enabled && mod.metadata && mod.metadata->loader != wanted) wrong.push_back(mod.item.name);
    }
    if (!wrong.empty()) out.push_back({kind::WrongLoader{std::move(wrong)}, Severity::Warning});
  }
  // The keys are views into `facts.mods`, which stays unchanged while the map lives. The sorted
  // map also makes the reported ids independent of the scan order.
  std::map<std::string_view, std::size_t> counts;
  for (const auto& mod : facts.mods) {
    if (mod.item.enabled && mod.metadata) ++counts[mod.metadata->id];
  }
  std::vector<std::string> repeated;
  for (const auto& [id, count] : counts) {
    // Three enabled files with one id give a single entry here.
    if (count >= 2) repeated.emplace_back(id);
  }
  if (!repeated.empty()) out.push_back({kind::DuplicateMods{std::move(repeated)}, Severity::Warning});
}

}  // namespace

std::vector<Problem> diagnose(const DiagnosisFacts& facts) {
  using instances::SessionOutcome;
  std::vector<Problem> out;
  // `record` and `needs` are used without a null check, so the caller must set both.
  const auto& record = *facts.record;
  if (!facts.folder_exists) out.push_back({kind::GameFolderMissing{}, Severity::Error});
  if (std::ranges::find(facts.loaders, record.loader) == facts.loaders.end()) {
    out.push_back({kind::LoaderUnsupported{record.loader}, Severity::Error});
  }
  if (!facts.account_usable) out.push_back({kind::NoAccount{}, Severity::Error});
  check_java(facts, out);
  if (!record.installed) out.push_back({kind::NotInstalled{}, Severity::Info});
  // A count that was not taken and a count of 0 both add nothing.
  if (facts.damaged && *facts.damaged > 0) out.push_back({kind::Damaged{*facts.damaged}, Severity::Warning});
  check_mods(facts, out);
  // 1023 is reported and 1024 is not; a limit that is not set is passed over.
  if (facts.max_memory_mb && *facts.max_memory_mb < 1024) {
    out.push_back({kind::LowMemory{*facts.max_memory_mb}, Severity::Warning});
  }
  // An empty optional equals none of these outcomes, so the value is read below only when there is
  // one.
  if (facts.last_outcome == SessionOutcome::Crashed || facts.last_outcome == SessionOutcome::FailedToStart ||
      facts.last_outcome == SessionOutcome::FailedToPrepare) {
    out.push_back({kind::LastSession{*facts.last_outcome}, Severity::Warning});
  }
  sort_by_severity(out);
  return out;
}

}  // namespace tervane_core::diagnostics::problems
