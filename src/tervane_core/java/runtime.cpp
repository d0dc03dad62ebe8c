/*
 * Recognises a Java installation from its files alone. An inspection turns the "release" text into
 * a key/value map, needs a JAVA_VERSION with a readable major number and a regular file at
 * bin/java or bin/java.exe, then fills in the optional fields. The lookup from a given path runs
 * that inspection on up to three candidate folders and takes the first success. The path
 * comparisons share one split into components, which works on the text: symbolic links and ".."
 * are not resolved.
 */
#include "tervane_core/java/runtime.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/quiet.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::java {

namespace fs = std::filesystem;

namespace {

// The root (as "/") and the names of a path, without empty and "." parts.
std::vector<std::string> components(const fs::path& path) {
  std::vector<std::string> parts;
  const std::string& text = path.native();
  if (!text.empty() && text.front() == '/') parts.emplace_back("/");
  std::size_t at = 0;
  // The bound includes the end of the text, so a trailing slash gives one last empty part, which
  // is dropped. "/a//b/./c/" becomes "/", "a", "b", "c".
  while (at <= text.size()) {
    auto slash = text.find('/', at);
    if (slash == std::string::npos) slash = text.size();
    auto part = std::string_view(text).substr(at, slash - at);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    at = slash + 1;
  }
  return parts;
}

// A real "release" is a few KB; a larger one is no Java's.
constexpr std::size_t release_size_limit = 1024 * 1024;

// Missing, unreadable (a folder or a FIFO named "release") or too large: no text.
std::optional<std::string> read_text(const fs::path& path) {
  auto read = tervane_io::read_small_file(path, release_size_limit);
  if (!read) return std::nullopt;
  return std::move(*read);
}

// key=value lines; a later key replaces an earlier one.
std::map<std::string, std::string> release_values(std::string_view text) {
  std::map<std::string, std::string> values;
  while (!text.empty()) {
    auto newline = text.find('\n');
    auto line = text.substr(0, newline);
    // Without a newline this was the last line. Adding 1 to npos would wrap to 0 and give the same
    // text again, so the loop would not end.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (newline != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = tervane_text::trim(line);
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line, so a value may contain more of them.
    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    auto key = tervane_text::trim(line.substr(0, equals));
    auto value = tervane_text::trim(line.substr(equals + 1));
    // The size test keeps a lone quote from counting as a pair, where size - 2 would wrap around.
    if (value.size() > 1 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    values[std::string(key)] = std::string(value);
  }
  return values;
}

std::uint32_t le16(const unsigned char* at) { return at[0] | (at[1] << 8); }
std::uint32_t le32(const unsigned char* at) {
  // Each byte is widened to unsigned before its shift; as a promoted int, a top byte of 0x80 or
  // more would reach the sign bit.
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// The architecture an executable was built for, from its PE, ELF or 64-bit Mach-O header.
std::optional<std::string> header_architecture(const fs::path& executable) {
  std::ifstream in(executable, std::ios::binary);
  if (!in) return std::nullopt;
  std::array<unsigned char, 1024> bytes{};
  in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  // Files shorter than 1024 bytes put the stream in a failed state, yet gcount still tells how
  // much arrived, so the checks below use the size and not the stream.
  const auto size = static_cast<std::size_t>(in.gcount());
  if (size < 4) return std::nullopt;
  const unsigned char* b = bytes.data();
  if (b[0] == 'M' && b[1] == 'Z') {
    if (size < 64) return std::nullopt;
    // Held in 64 bits so that adding 6 (signature and machine field) cannot wrap. With 200 bytes
    // read, offset 128 ends at 134 and fits, while 198 ends at 204 and is refused.
    const std::uint64_t offset = le32(b + 60);
    if (offset + 6 > size) return std::nullopt;
    if (b[offset] != 'P' || b[offset + 1] != 'E' || b[offset + 2] != 0 || b[offset + 3] != 0) return std::nullopt;
    switch (le16(b + offset + 4)) {
      case 0xAA64: return "aarch64";
      case 0x8664: return "x86_64";
      case 0x014C: return "x86";
      default: return std::nullopt;
    }
  }
  if (b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F') {
    // Byte 5 is the ELF byte order, where 1 means little-endian; le16 would read the machine field
    // of a big-endian file swapped. That field fills bytes 18 and 19, hence at least 20 bytes.
    if (size < 6 || b[5] != 1 || size < 20) return std::nullopt;
    switch (le16(b + 18)) {
      case 183: return "aarch64";
      case 62: return "x86_64";
      case 3: return "x86";
      default: return std::nullopt;
    }
  }
  if (b[0] == 0xCF && b[1] == 0xFA && b[2] == 0xED && b[3] == 0xFE) {
    if (size < 8) return std::nullopt;
    switch (le32(b + 4)) {
      case 0x100000C: return "aarch64";
      case 0x1000007: return "x86_64";
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> parse_major(std::string_view version) {
  auto text = tervane_text::trim(version);
  // Old numbering puts the major version second: "1.8.0_392" becomes "8.0_392" and gives 8. A
  // plain "1" or "10" has no "1." in front and stays whole.
  if (text.size() >= 2 && text.starts_with("1.")) text.remove_prefix(2);
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  std::uint32_t major = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + digits, major);
  // A number past 32 bits, such as 4294967296, is refused here instead of being cut down.
  if (error != std::errc() || end != text.data() + digits) return std::nullopt;
  return major;
}

std::optional<JavaRuntime> JavaRuntime::inspect(const fs::path& home) {
  auto text = read_text(home / "release");
  // The whole text is checked before parsing, so one invalid byte in an unrelated value also
  // rejects the home.
  if (!text || !tervane_text::is_valid_utf8(*text)) return std::nullopt;
  auto values = release_values(*text);
  auto version = values.find("JAVA_VERSION");
  if (version == values.end()) return std::nullopt;
  auto major = parse_major(version->second);
  if (!major) return std::nullopt;

  JavaRuntime runtime;
  runtime.home = home;
  if (tervane_io::quiet::regular_file(home / "bin" / "java"))
    runtime.java = home / "bin" / "java";
  else if (tervane_io::quiet::regular_file(home / "bin" / "java.exe"))
    runtime.java = home / "bin" / "java.exe";
  else
    return std::nullopt;
  runtime.version = version->second;
  runtime.major = *major;
  if (auto vendor = values.find("IMPLEMENTOR"); vendor != values.end()) {
    std::string name(tervane_text::trim(vendor->second));
    if (name == "Oracle Corporation")
      runtime.implementor = "Oracle";
    else if (name == "Azul Systems, Inc.")
      runtime.implementor = "Azul";
    else if (!name.empty() && name != "N/A")
      runtime.implementor = std::move(name);
  }
  // The presence of the key decides, not its value; the header is read only when the key is
  // absent.
  if (auto arch = values.find("OS_ARCH"); arch != values.end())
    runtime.architecture = arch->second;
  else
    runtime.architecture = header_architecture(runtime.java);
  return runtime;
}

std::optional<JavaRuntime> JavaRuntime::at(const fs::path& path) {
  auto parts = components(path);
  const bool absolute = !parts.empty() && parts.front() == "/";
  const std::size_t names = parts.size() - (absolute ? 1 : 0);
  // "/a/b" has the ancestors "/a" and "/"; a relative "a/b" has only "a".
  if (names >= (absolute ? 2u : 3u)) {
    fs::path grandparent;
    // Leaves off the last two parts, so "/opt/jdk/bin/java" tries "/opt/jdk". This candidate comes
    // first: if both it and the path itself are Java homes, the outer one wins.
    for (std::size_t i = 0; i + 2 < parts.size(); ++i) grandparent /= parts[i];
    if (auto runtime = inspect(grandparent)) return runtime;
  }
  if (auto runtime = inspect(path)) return runtime;
  return inspect(path / "Contents" / "Home");
}

bool JavaRuntime::is_native(const tervane_minecraft::HostProfile& host) const {
  return !architecture || host.architecture.matches_name(*architecture);
}

bool JavaRuntime::installed_under(const fs::path& folder) const {
  auto inner = components(home);
  auto outer = components(folder);
  // The size test must come first, because std::equal reads as many parts of inner as outer has. A
  // home equal to the folder counts as under it.
  return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

bool rosetta_missing(const tervane_minecraft::HostProfile& host) {
  using tervane_minecraft::MachineArchitecture;
  using tervane_minecraft::PlatformFamily;
  if (host.family.kind() != PlatformFamily::Kind::Osx || host.architecture.kind() != MachineArchitecture::Kind::Arm64)
    return false;
  // This looks at the machine running the code, whatever machine the host profile describes.
  return !tervane_io::quiet::regular_file("/Library/Apple/usr/libexec/oah/libRosettaRuntime");
}

bool same_path(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

// A parent sorts before its children. "/a/b" comes before "/a-b", though as plain text '-' would
// sort before '/'.
bool path_less(const fs::path& a, const fs::path& b) { return components(a) < components(b); }

}  // namespace tervane_core::java
