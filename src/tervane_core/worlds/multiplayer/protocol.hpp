// The network protocol number a game version speaks, announced in a server ping. Versions up to
// 18w47a come from a built-in table (the legacy numbering before 1.7 included); newer ones from
// "version.json" inside the game's client jar.
//
//   auto protocol = protocol_version("1.12.2", layout.versions());   // {340, legacy = false}
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tervane_core::worlds::multiplayer {

struct ProtocolVersion {
  std::uint32_t number = 0;
  // The numbering of the game before 1.7: the ping uses the legacy exchange.
  bool legacy = false;

  bool operator==(const ProtocolVersion&) const = default;
};

// The built-in rows, built once on first use (from any thread), then only read.
class OldProtocolVersions {
 public:
  // Exact, case-sensitive names.
  std::optional<ProtocolVersion> find(std::string_view game_version) const;
  std::size_t size() const { return rows().size(); }

 private:
  const std::unordered_map<std::string, ProtocolVersion>& rows() const;
};

extern const OldProtocolVersions OLD_PROTOCOL_VERSIONS;

// The table's row, else the client jar's "protocolVersion" ("<versions>/<v>/<v>.jar"); none
// when neither knows the version. Blocking: reads the jar.
std::optional<ProtocolVersion> protocol_version(std::string_view game_version, const std::filesystem::path& versions);

}  // namespace tervane_core::worlds::multiplayer
