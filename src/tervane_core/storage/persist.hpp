// Durable JSON documents: `settings.json`, the older `library.json`, `skins/library.json`.
//
// - A missing document reads as its defaults.
// - A document that does not parse is moved aside to the first free ".broken" name (then
//   ".broken.1", ".broken.2", ...) and replaced by the defaults, so the user's data stays
//   available for inspection and the launcher still starts.
// - A document whose `schema` is above what this build reads is refused and left untouched,
//   also when the rest of it does not parse here.
// - A save writes "<name>.tmp", flushes it to stable storage, then renames it over the
//   target: until the rename the old document stays whole, and a power loss cannot leave an
//   empty file behind.
//
//   auto loaded = persist::load<LauncherSettings>(layout.settings(), 1);
//   if (loaded && loaded->recovery.set_aside) note(loaded->recovery.moved_to);
//   persist::save(layout.settings(), settings, 1);
//
// A document type is a record of the JSON layer (see `tervane_json`) with a `std::uint32_t
// schema` member and a default value.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "tervane_json/json.hpp"

namespace tervane_core::storage::persist {

class PersistError {
 public:
  enum class Kind : std::uint8_t { Storage, Encode, Newer };

  // `text` is the file-system error's text (with the path where that helps the user).
  static PersistError storage(std::string text, std::error_code code = {});
  static PersistError encode(std::string message);
  static PersistError newer(std::uint32_t schema);

  Kind kind() const noexcept { return kind_; }
  [[nodiscard]] std::error_code code() const noexcept { return code_; }
  std::uint32_t schema() const noexcept { return schema_; }
  const std::string& message() const noexcept { return message_; }

 private:
  PersistError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_;
  std::string message_;
  std::error_code code_;
  std::uint32_t schema_ = 0;
};

// What a load did to an unreadable file.
struct Recovery {
  std::optional<std::filesystem::path> moved_to;
  bool set_aside = false;
};

template <class Document>
struct Loaded {
  Document document;
  Recovery recovery;
};

// Moves `file` to the first free "<name>.broken", "<name>.broken.1", ... and returns the new
// path.
[[nodiscard]] std::expected<std::filesystem::path, std::error_code> set_aside(const std::filesystem::path& file);

// The whole file as UTF-8 text; no value when it does not exist. Any other read failure,
// text that is not UTF-8 included, is `Storage`.
[[nodiscard]] std::expected<std::optional<std::string>, PersistError> read_text(const std::filesystem::path& file);

// Writes `text` to "<file>.tmp" (creating the parent folders), flushes it, renames it over
// `file` and flushes the folder.
[[nodiscard]] std::expected<void, PersistError> write_text(const std::filesystem::path& file, std::string_view text);

namespace detail {
// The `schema` number of a JSON object whose other members may be anything, or none.
std::optional<std::uint32_t> schema_of(std::string_view text);
}  // namespace detail

// A whole JSON document with a `schema` member.
template <class D>
concept Document = std::default_initializable<D> && requires(D d) {
  { d.schema } -> std::convertible_to<std::uint32_t>;
};

// Reads the document at `file`: its defaults when the file is missing, its defaults with the
// file set aside when it does not parse, `Newer` when its schema is above `highest_schema`.
template <Document D>
[[nodiscard]] std::expected<Loaded<D>, PersistError> load(const std::filesystem::path& file,
                                                          std::uint32_t highest_schema) {
  auto text = read_text(file);
  if (!text) return std::unexpected(text.error());
  if (!*text) return Loaded<D>{D{}, {}};

  auto parsed = tervane_json::read<D>(**text);
  if (!parsed) {
    // A newer launcher may write what this build cannot read; such a file is refused as newer
    // rather than moved aside, so the newer launcher still finds it where it left it.
    if (auto schema = detail::schema_of(**text); schema && *schema > highest_schema) {
      return std::unexpected(PersistError::newer(*schema));
    }
    // Why it did not parse is of no use to the user; the file itself is kept for inspection.
    auto moved = set_aside(file);
    if (!moved) return std::unexpected(PersistError::storage(moved.error().message(), moved.error()));
    return Loaded<D>{D{}, Recovery{std::move(*moved), true}};
  }
  if (parsed->schema > highest_schema) return std::unexpected(PersistError::newer(parsed->schema));
  return Loaded<D>{std::move(*parsed), {}};
}

// Stamps `schema` into the document and writes it whole, pretty-printed.
template <Document D>
[[nodiscard]] std::expected<void, PersistError> save(const std::filesystem::path& file, D& document,
                                                     std::uint32_t schema) {
  document.schema = schema;
  auto text = tervane_json::write_pretty(document);
  if (!text) return std::unexpected(PersistError::encode(text.error().message()));
  return write_text(file, *text);
}

}  // namespace tervane_core::storage::persist
