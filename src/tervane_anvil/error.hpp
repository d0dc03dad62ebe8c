#pragma once
// The error of the region and chunk readers. It carries what went wrong for the caller to map to
// its own words; `message()` is a plain English rendering for logs and diagnostics.

#include <cstdint>
#include <string>

namespace tervane_anvil {

class Error {
 public:
  enum class Kind : std::uint8_t { Read, Corrupt, UnknownCompression, Decode, LegacyFormat };

  // A failure reported by the caller's `Source`, with its text.
  static Error read(std::string text) { return Error(Kind::Read, std::move(text)); }
  // One of the fixed texts of this library, such as "chunk is too large".
  static Error corrupt(std::string text) { return Error(Kind::Corrupt, std::move(text)); }
  static Error unknown_compression(std::uint8_t kind) {
    Error e(Kind::UnknownCompression, {});
    e.compression_ = kind;
    return e;
  }
  // A decompressor's own text, or the display text of a tag-format error.
  static Error decode(std::string text) { return Error(Kind::Decode, std::move(text)); }
  static Error legacy_format(std::int32_t data_version) {
    Error e(Kind::LegacyFormat, {});
    e.data_version_ = data_version;
    return e;
  }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  std::uint8_t compression() const { return compression_; }
  std::int32_t data_version() const { return data_version_; }
  std::string message() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  Error(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
  std::uint8_t compression_ = 0;
  std::int32_t data_version_ = 0;
};

}  // namespace tervane_anvil
