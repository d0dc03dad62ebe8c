#include "tervane_core/game_settings/document.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <span>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/leftovers.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::game_settings {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line without its leading byte-order marks, and whether it had any.
std::string_view strip_marks(std::string_view line, bool* had_mark = nullptr) {
  bool found = false;
  while (line.starts_with(kByteOrderMark)) {
    line.remove_prefix(kByteOrderMark.size());
    found = true;
  }
  if (had_mark != nullptr) *had_mark = found;
  return line;
}

// ".tervane-options-" with 16 lower-case hexadecimal digits and ".tmp": a write's temporary.
bool is_options_temporary_name(std::string_view name) {
  constexpr std::string_view prefix = ".tervane-options-";
  constexpr std::string_view suffix = ".tmp";
  if (name.size() != prefix.size() + 16 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
    return false;
  const std::string_view digits = name.substr(prefix.size(), 16);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

GameSettingsError last_os_error() { return GameSettingsError::io(std::error_code(errno, std::generic_category())); }

bool same_state(const std::optional<std::string>& current, const std::optional<std::string>& expected) {
  return current == expected;
}

}  // namespace

GameSettingsResult<Document> Document::parse(std::string_view text) {
  if (text.size() > max_options_bytes || text.find('\0') != std::string_view::npos) {
    return std::unexpected(GameSettingsError::invalid("invalid options.txt"));
  }
  Document document;
  document.newline_ = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  while (!text.empty()) {
    const auto feed = text.find('\n');
    std::string_view piece = feed == std::string_view::npos ? text : text.substr(0, feed + 1);
    text.remove_prefix(piece.size());
    Line line;
    if (piece.ends_with("\r\n")) {
      line.ending = "\r\n";
    } else if (piece.ends_with('\n')) {
      line.ending = "\n";
    }
    piece.remove_suffix(line.ending.size());
    line.text = std::string(piece);
    document.lines_.push_back(std::move(line));
  }
  return document;
}

void Document::set(std::string_view key, std::string_view value) {
  bool matched = false;
  for (Line& line : lines_) {
    bool had_mark = false;
    const std::string_view rest = strip_marks(line.text, &had_mark);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos || rest.substr(0, colon) != key) continue;
    line.text = fmt::format("{}{}:{}", had_mark ? kByteOrderMark : "", key, value);
    matched = true;
  }
  if (matched) return;
  if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = newline_;
  lines_.push_back(Line{fmt::format("{}:{}", key, value), newline_});
}

std::string Document::text() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += line.ending;
  }
  return text;
}

ValuesMap Document::values(std::string_view game_version) const {
  ValuesMap values;
  for (const Line& line : lines_) {
    const std::string_view rest = strip_marks(line.text);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) continue;
    std::string key(rest.substr(0, colon));
    // The last line of a key decides, also when it does not decode.
    values.erase(key);
    if (auto value = catalog::decode(key, rest.substr(colon + 1), game_version)) {
      values.insert_or_assign(std::move(key), std::move(*value));
    }
  }
  return values;
}

GameSettingsResult<std::optional<std::string>> read(const std::filesystem::path& path) {
  // One open that refuses a link, instead of a check and then an open that a swap in between
  // could defeat. Non-blocking, so that a named pipe in its place cannot hang the launcher.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    if (errno == ELOOP) return std::unexpected(GameSettingsError::invalid("options.txt must not be a symbolic link"));
    return std::unexpected(last_os_error());
  }
  tervane_io::Descriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(last_os_error());
  if (!S_ISREG(info.st_mode)) return std::unexpected(GameSettingsError::invalid("options.txt is not a regular file"));

  // One byte over the limit tells an oversized file without reading all of it.
  std::string text(max_options_bytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error());
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > max_options_bytes) return std::unexpected(GameSettingsError::invalid("options.txt is too large"));
  text.resize(filled);
  if (!tervane_text::is_valid_utf8(text)) {
    return std::unexpected(GameSettingsError::invalid("options.txt is not lossless UTF-8"));
  }
  return std::optional<std::string>(std::move(text));
}

GameSettingsResult<void> publish(const std::filesystem::path& path, const std::optional<std::string>& expected,
                                 std::string_view text, RandomSource& random) {
  auto before = read(path);
  if (!before) return std::unexpected(before.error());
  if (!same_state(*before, expected)) {
    return std::unexpected(GameSettingsError::invalid("options.txt changed during preparation"));
  }

  const std::filesystem::path folder = path.parent_path();
  // Temporaries of writes that a kill ended go before this one adds its own.
  tervane_io::sweep_leftovers(folder.empty() ? std::filesystem::path(".") : folder, is_options_temporary_name);

  std::filesystem::path temporary;
  tervane_io::OutputFile file;
  for (int attempt = 0;; ++attempt) {
    const auto number = random.next_u64();
    if (!number) return std::unexpected(GameSettingsError::io(number.error().message, number.error().code));
    temporary = folder / fmt::format(".tervane-options-{:016x}.tmp", *number);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(last_os_error());
    file = tervane_io::OutputFile(fd);
    // Held from here on, so another write's sweep leaves it alone; one that swept it in the
    // moment before is told by the name no longer leading to this file. A file system without
    // locks holds nothing, and a sweep there takes nothing either.
    (void)tervane_io::hold(fd);
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::lstat(temporary.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      break;
    (void)file.close();
    if (attempt == 2) return std::unexpected(GameSettingsError::io(std::make_error_code(std::errc::file_exists)));
  }

  // From here on every failure removes the temporary file; a failed removal is ignored.
  auto fail = [&](GameSettingsError error) -> GameSettingsResult<void> {
    (void)file.close();
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(error));
  };

  // The replacement keeps the permission bits the user (or the game) gave the file.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && ::fchmod(file.descriptor(), existing.st_mode & 07777) != 0) {
    return fail(last_os_error());
  }

  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (auto failed = file.write_all(bytes)) return fail(GameSettingsError::io(failed));
  if (auto failed = file.sync()) return fail(GameSettingsError::io(failed));
  if (auto failed = file.close()) return fail(GameSettingsError::io(failed));

  auto now = read(path);
  if (!now) return fail(now.error());
  if (!same_state(*now, expected)) {
    return fail(GameSettingsError::invalid("options.txt changed before publication"));
  }

  if (auto published = tervane_io::publish(temporary, path); !published) {
    return fail(GameSettingsError::io(published.error().code));
  }

  if (!folder.empty()) {
    // Without flushing the folder the rename itself may not survive a power loss.
    if (auto failed = tervane_io::sync_folder(folder)) return std::unexpected(GameSettingsError::io(failed));
  }
  return {};
}

GameSettingsResult<ExistingOptions> read_existing(const std::filesystem::path& path) {
  auto text = read(path);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::unexpected(GameSettingsError::invalid("launch this game once to create options.txt"));
  auto document = Document::parse(**text);
  if (!document) return std::unexpected(document.error());
  return ExistingOptions{std::move(**text), std::move(*document)};
}

GameSettingsResult<ValuesMap> read_values(const std::filesystem::path& path, std::string_view game_version) {
  auto existing = read_existing(path);
  if (!existing) return std::unexpected(existing.error());
  return existing->document.values(game_version);
}

}  // namespace tervane_core::game_settings
