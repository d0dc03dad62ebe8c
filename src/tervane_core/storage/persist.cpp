/*
 * Does the file work beneath the JSON document templates `load` and `save`, and builds their
 * errors. On a load, `read_text` supplies the text; if that does not parse, `schema_of` looks for
 * a newer schema, and only without one does `set_aside` rename the file. On a save, `write_text`
 * replaces the target through a temporary file. Failures come back as values, with the system's
 * error code kept for storage errors.
 */
#include "tervane_core/storage/persist.hpp"

#include <cstdint>
#include <limits>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::storage::persist {
namespace {

PersistError storage_error(std::error_code code) { return PersistError::storage(code.message(), code); }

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
  // Reads the schema apart from the full document type, so a member this build cannot parse does
  // not hide the number. With a highest schema of 1, a 2 found here makes `load` refuse the file,
  // while a 1 or no result has it set aside.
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
  // Each numbered name starts again from this one, otherwise suffixes would pile up as
  // ".broken.1.2".
  const std::filesystem::path first = candidate;
  for (std::uint64_t counter = 1;; ++counter) {
    std::error_code ec;
    // A failure to read the candidate's metadata counts as free.
    const auto status = std::filesystem::symlink_status(candidate, ec);
    // `symlink_status` does not follow links, so a dangling link counts as taken and is not
    // replaced by the rename below.
    if (ec || !std::filesystem::exists(status)) break;
    // The counter is wider than the limit so that this test can become true; the last name tried
    // is ".broken.4294967295".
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

std::expected<std::optional<std::string>, PersistError> read_text(const std::filesystem::path& file) {
  auto text = tervane_io::read_whole_file(file);
  if (!text) return std::unexpected(storage_error(text.error()));
  // A missing file is an empty optional inside a successful result, so it must be ruled out before
  // the text is reached.
  if (*text && !tervane_text::is_valid_utf8(**text)) {
    return std::unexpected(PersistError::storage("stream did not contain valid UTF-8",
                                                 std::make_error_code(std::errc::illegal_byte_sequence)));
  }
  return std::move(*text);
}

std::expected<void, PersistError> write_text(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::path temporary = file;
  // Beside the target, so that the rename stays within one folder. The name is fixed, so saves of
  // the same file must not overlap.
  temporary += ".tmp";
  // Without the data flush the rename can reach the disk before the data, and a power loss
  // leaves an empty document where a whole one stood. A failed folder flush is not worth
  // failing a save whose data is already in place.
  auto written = tervane_io::write_and_publish(file, text, temporary, tervane_io::durable);
  if (!written) return std::unexpected(storage_error(written.error().code));
  return {};
}

}  // namespace tervane_core::storage::persist
