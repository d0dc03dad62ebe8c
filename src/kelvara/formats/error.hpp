#pragma once
// The one error of the schematic file operations. `message()` is the text people see:
//   Message       the text itself ("volume limit exceeded")
//   Io            "io error: {}"            (inflation, and every failure of the budgeted reader)
//   NbtIo         "NBT io error: {}"        (the tag writer)
//   NbtStructure  "NBT structure error: {}" (a required key missing or of the wrong kind)

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara::formats {

class FormatError {
 public:
  enum class Kind : std::uint8_t { Message, Io, NbtIo, NbtStructure };

  static FormatError from(std::string_view message) { return FormatError(Kind::Message, std::string(message)); }
  static FormatError io(std::string detail) { return FormatError(Kind::Io, std::move(detail)); }
  static FormatError nbt_io(std::string detail) { return FormatError(Kind::NbtIo, std::move(detail)); }
  static FormatError nbt_structure(std::string detail) { return FormatError(Kind::NbtStructure, std::move(detail)); }

  Kind kind() const { return kind_; }
  // The message, or the detail of the I/O and tag errors, without the prefix.
  const std::string& detail() const { return detail_; }
  std::string message() const;

  friend bool operator==(const FormatError&, const FormatError&) = default;

 private:
  FormatError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

}  // namespace kelvara::formats
