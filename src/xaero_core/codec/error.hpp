#pragma once
// The error of the Xaero region reader. It has no sentence of its own: the world explorer maps
// `UnsupportedVersion` to its "unsupported" message and every other kind to "unreadable".

#include <cstdint>
#include <string>

namespace xaero_core::codec {

inline constexpr std::uint64_t kMaxRegionData = 64u * 1024 * 1024;

struct CodecError {
  enum class Kind : std::uint8_t { Empty, TruncatedHeader, UnsupportedVersion, Container, TooLarge };

  Kind kind = Kind::Empty;
  // UnsupportedVersion
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::string hint;
  // Container: the zip reader's or the read failure's own words
  std::string message;
  // TooLarge
  std::uint64_t size = 0;
  std::uint64_t limit = 0;

  static CodecError empty() { return of(Kind::Empty); }
  static CodecError truncated_header() { return of(Kind::TruncatedHeader); }
  static CodecError unsupported_version(std::uint16_t major, std::uint16_t minor) {
    CodecError e = of(Kind::UnsupportedVersion);
    e.major = major;
    e.minor = minor;
    e.hint = "; update Tervanex to read this file";
    return e;
  }
  static CodecError container(std::string message) {
    CodecError e = of(Kind::Container);
    e.message = std::move(message);
    return e;
  }
  static CodecError too_large(std::uint64_t size) {
    CodecError e = of(Kind::TooLarge);
    e.size = size;
    e.limit = kMaxRegionData;
    return e;
  }

  friend bool operator==(const CodecError&, const CodecError&) = default;

 private:
  static CodecError of(Kind kind) {
    CodecError e;
    e.kind = kind;
    return e;
  }
};

}  // namespace xaero_core::codec
