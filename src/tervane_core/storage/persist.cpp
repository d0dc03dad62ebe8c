#include "tervane_core/storage/persist.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <span>

#include "tervane_core/unicode.hpp"
#include "tervane_transfer/files.hpp"

namespace tervane_core::storage::persist {
namespace {

std::error_code last_errno() { return {errno, std::generic_category()}; }

PersistError storage_error(std::error_code code) { return PersistError::storage(code.message(), code); }

// Closes on scope exit.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::expected<void, std::error_code> sync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return std::unexpected(last_errno());
  }
  return {};
}

}  // namespace

namespace detail {
namespace {

struct SchemaOnly {
  std::uint32_t schema = 0;
};

tervane_json::Record<SchemaOnly> json_record(tervane_json::Tag<SchemaOnly>) {
  return tervane_json::Record<SchemaOnly>("struct Document", tervane_json::DefaultFields | tervane_json::ObjectOnly)
      .field("schema", &SchemaOnly::schema);
}

}  // namespace

std::optional<std::uint32_t> schema_of(std::string_view text) {
  auto head = tervane_json::read<SchemaOnly>(text);
  if (!head) return std::nullopt;
  return head->schema;
}

}  // namespace detail

PersistError PersistError::storage(std::string text, std::error_code code) {
  PersistError e(Kind::Storage, fmt::format("storage failed: {}", text));
  e.code_ = code;
  return e;
}

PersistError PersistError::encode(std::string message) {
  return PersistError(Kind::Encode, fmt::format("could not be encoded: {}", message));
}

PersistError PersistError::newer(std::uint32_t schema) {
  PersistError e(Kind::Newer, fmt::format("written by a newer launcher (schema {})", schema));
  e.schema_ = schema;
  return e;
}

std::expected<std::filesystem::path, std::error_code> set_aside(const std::filesystem::path& file) {
  std::filesystem::path candidate = file;
  candidate += ".broken";
  const std::filesystem::path first = candidate;
  for (std::uint64_t counter = 1;; ++counter) {
    std::error_code ec;
    // A failure to read the candidate's metadata counts as free.
    const auto status = std::filesystem::symlink_status(candidate, ec);
    if (ec || !std::filesystem::exists(status)) break;
    if (counter > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(std::make_error_code(std::errc::file_exists));
    }
    candidate = first;
    candidate += fmt::format(".{}", counter);
  }
  std::error_code ec;
  std::filesystem::rename(file, candidate, ec);
  if (ec) return std::unexpected(ec);
  return candidate;
}

std::expected<std::optional<std::string>, PersistError> read_text(
    const std::filesystem::path& file) {
  Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return std::unexpected(storage_error(last_errno()));
  }
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(storage_error(last_errno()));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  if (!unicode::is_valid_utf8(text)) {
    return std::unexpected(PersistError::storage("stream did not contain valid UTF-8",
                                                 std::make_error_code(std::errc::illegal_byte_sequence)));
  }
  return std::optional<std::string>(std::move(text));
}

std::expected<void, PersistError> write_text(const std::filesystem::path& file,
                                             std::string_view text) {
  const std::filesystem::path parent = file.parent_path();
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    // `open` also creates the missing parent folders.
    auto out = tervane_transfer::OutputFile::open(temporary, true);
    if (!out) return std::unexpected(storage_error(out.error()));
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (auto failed = out->write_all(bytes)) return std::unexpected(storage_error(failed));
    // Without this the rename can reach the disk before the data, and a power loss leaves
    // an empty document where a whole one stood.
    if (auto failed = out->sync()) return std::unexpected(storage_error(failed));
    if (auto failed = out->close()) return std::unexpected(storage_error(failed));
  }

  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) return std::unexpected(storage_error(ec));

  // The rename itself lives in the folder; a failed folder flush is not worth failing a save
  // whose data is already in place.
  Fd folder{::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0) (void)sync_fd(folder.fd);
  return {};
}

}  // namespace tervane_core::storage::persist
