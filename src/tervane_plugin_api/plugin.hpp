// The plug-in contract: the plug-in object with its optional roles, the manifest a plug-in
// introduces itself with, two-language texts, permissions, setting declarations and values, the
// stored per-plug-in state, the one error every plug-in operation returns, and the host context
// through which a plug-in reaches settings, files, the network and the Discord presence.
//
//   class Analyzer final : public Plugin, public analysis::Analyzer {
//     Manifest manifest() const override { return {.id = "tervane.crash-analyzer", ...}; }
//     const analysis::Analyzer* analyzer() const override { return this; }
//     PluginResult<std::vector<Finding>> analyze(HostContext& host, const AnalysisInput& in) const override;
//   };
//
// A plug-in object is shared by the host and called from several threads at once; it keeps any
// mutable state of its own behind its own locks.
//
// Stored state JSON (settings.json, "plugins" by id): {"enabled": true|false|null, "values":
// {key: value}}, both members always written; a value is an object with one member naming its
// kind: {"Toggle": true}, {"Choice": "a"}, {"Text": "..."} or {"Number": 3}. Reading also takes
// a state as the array [enabled, values] and a state missing either member.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"
#include "tervane_plugin_api/network.hpp"

namespace tervane_plugin_api {
namespace content {
class ContentSource;
}
namespace map {
class BaseMapProvider;
class OverlayProvider;
}  // namespace map
namespace analysis {
class Analyzer;
}
namespace view {
class InstanceTab;
}
namespace launch {
class LaunchObserver;
struct DiscordActivity;
}  // namespace launch
}  // namespace tervane_plugin_api

namespace tervane_plugin_api::plugin {

using network::Bytes;

// The contract version every plug-in of this build is compiled against.
inline constexpr std::uint32_t api_version = 1;

// A text in both languages of the application; either may be empty.
struct Words {
  std::string zh;
  std::string en;

  // English for a tag starting with "en" (en, en-US, eng) when there is English text; the
  // Chinese text otherwise, even when empty.
  const std::string& get(std::string_view locale) const noexcept;
  bool operator==(const Words&) const = default;
};

enum class NativeCapability : std::uint8_t { Discord };

// What a plug-in may reach through the host.
struct Permission {
  // Reading below a folder of the game folder; an empty folder grants the whole game folder.
  struct ReadFiles {
    std::string folder;
    bool operator==(const ReadFiles&) const = default;
  };
  // Replacing files below a folder whose names match `names` ("*" stands for any run).
  struct WriteFiles {
    std::string folder;
    std::string names;
    bool operator==(const WriteFiles&) const = default;
  };
  // HTTP requests to exactly these host names.
  struct Network {
    std::vector<std::string> hosts;
    bool operator==(const Network&) const = default;
  };
  struct LaunchEvents {
    bool operator==(const LaunchEvents&) const = default;
  };
  struct Native {
    NativeCapability capability = NativeCapability::Discord;
    bool operator==(const Native&) const = default;
  };

  std::variant<ReadFiles, WriteFiles, Network, LaunchEvents, Native> value;
  bool operator==(const Permission&) const = default;
};

// Stored or effective setting values.
struct Toggle {
  bool value = false;
  bool operator==(const Toggle&) const = default;
};
struct Choice {
  std::string value;
  bool operator==(const Choice&) const = default;
};
struct Text {
  std::string value;
  bool operator==(const Text&) const = default;
};
struct Number {
  std::int64_t value = 0;
  bool operator==(const Number&) const = default;
};
using SettingValue = std::variant<Toggle, Choice, Text, Number>;

// The kind of a declared setting, with its constraints and its default (`initial`).
struct SettingKind {
  struct Toggle {
    bool initial = false;
    bool operator==(const Toggle&) const = default;
  };
  struct Choice {
    std::vector<std::string> options;  // allowed values, in display order
    std::string initial;
    bool operator==(const Choice&) const = default;
  };
  struct Text {
    std::string initial;
    // A key or password: typed and shown masked, and hidden from what leaves the application.
    bool secret = false;
    bool operator==(const Text&) const = default;
  };
  struct Number {
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::int64_t initial = 0;
    bool operator==(const Number&) const = default;
  };

  std::variant<Toggle, Choice, Text, Number> value;

  SettingValue default_value() const;
  // A value of the same kind within the constraints: a listed option (exact bytes), a number in
  // min..max inclusive; any toggle or text.
  bool accepts(const SettingValue& candidate) const;
  bool operator==(const SettingKind&) const = default;
};

struct SettingField {
  std::string key;  // non-empty, unique within the manifest
  Words label;
  Words help;
  SettingKind kind;
  bool operator==(const SettingField&) const = default;
};

struct Manifest {
  std::string id;  // dot-separated parts of a-z, 0-9 and "-"
  Words name;
  Words description;
  std::string version;
  std::vector<Permission> permissions;  // in declaration order
  std::vector<SettingField> settings;   // in declaration order
  std::uint32_t api_version = plugin::api_version;
  bool enabled_by_default = false;
  bool operator==(const Manifest&) const = default;
};

struct PluginState {
  // None: the user never switched the plug-in on or off.
  std::optional<bool> enabled;
  // May hold keys no longer declared and values that no longer fit; those read as defaults.
  std::map<std::string, SettingValue> values;
  bool operator==(const PluginState&) const = default;
};

// The error of every fallible plug-in or host-context operation.
class PluginError {
 public:
  enum class Kind : std::uint8_t { PermissionDenied, Invalid, Unavailable, NetworkFailure };

  static PluginError permission_denied() { return PluginError(Kind::PermissionDenied, {}); }
  static PluginError invalid(std::string message) { return PluginError(Kind::Invalid, std::move(message)); }
  static PluginError unavailable(std::string message) { return PluginError(Kind::Unavailable, std::move(message)); }
  static PluginError network_failure(std::string message) {
    return PluginError(Kind::NetworkFailure, std::move(message));
  }

  Kind kind() const noexcept { return kind_; }
  bool is(Kind kind) const noexcept { return kind_ == kind; }
  // "permission denied", or the message of the other kinds.
  std::string to_string() const;
  const std::string& message() const noexcept { return message_; }
  bool operator==(const PluginError&) const = default;

 private:
  PluginError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  Kind kind_;
  std::string message_;
};

template <class T = void>
using PluginResult = std::expected<T, PluginError>;

// A file's size and modification time (milliseconds since the Unix epoch).
// JSON: {"len": n, "modified_ms": n}, also read from [len, modified_ms].
struct FileStat {
  std::uint64_t len = 0;
  std::int64_t modified_ms = 0;
  bool operator==(const FileStat&) const = default;
};

// What a writer saw of a file; handed back to `write_file` to prove it is unchanged.
struct FileInfo {
  std::string sha256;  // 64 lowercase hex digits
  std::uint64_t len = 0;
  std::int64_t modified_ms = 0;
  bool operator==(const FileInfo&) const = default;
};

struct DirEntry {
  std::string name;
  bool is_dir = false;
  bool operator==(const DirEntry&) const = default;
};

struct DirPage {
  std::vector<DirEntry> entries;
  std::optional<std::string> next;  // the cursor of the following page
  bool operator==(const DirPage&) const = default;
};

struct FileRead {
  Bytes bytes;
  FileInfo info;
};

// What the host gives one plug-in call. Every operation blocks; paths are relative to the game
// folder of the call. File, write, network and presence operations answer PermissionDenied when
// the call has no such access or the target lies outside the plug-in's permissions.
class HostContext {
 public:
  virtual ~HostContext() = default;

  virtual std::string locale() const = 0;
  // Whether the caller asked the call to stop; look between steps of long work.
  virtual bool cancelled() const = 0;
  virtual std::optional<std::uint64_t> launch_id() const = 0;
  virtual std::uint64_t settings_revision() const = 0;
  // Shows `activity` in Discord; null clears it.
  virtual PluginResult<> discord_activity(const launch::DiscordActivity* activity) = 0;
  // The effective value of a declared setting; none for an undeclared key.
  virtual std::optional<SettingValue> setting(std::string_view key) const = 0;
  virtual PluginResult<Bytes> read_file(std::string_view path) = 0;
  virtual PluginResult<std::vector<std::string>> list_files(std::string_view folder) = 0;
  virtual PluginResult<std::optional<FileStat>> file_stat(std::string_view path) = 0;
  virtual PluginResult<Bytes> read_range(std::string_view path, std::uint64_t offset, std::uint64_t length) = 0;
  virtual PluginResult<DirPage> list_dir(std::string_view folder, std::optional<std::string> cursor,
                                         std::uint32_t page_size) = 0;
  virtual PluginResult<FileRead> read_file_info(std::string_view path) = 0;
  // Replaces or creates the file only when it is still the version `expected` describes (none:
  // the file must not exist), keeping a backup of the version it replaces.
  virtual PluginResult<> write_file(std::string_view path, const Bytes& bytes,
                                    const std::optional<FileInfo>& expected) = 0;
  virtual PluginResult<network::FetchResponse> fetch(std::string_view url) = 0;
  virtual PluginResult<network::FetchResponse> request(const network::FetchRequest& request) = 0;
};

// The plug-in object. A role is offered by overriding its accessor to return the object itself
// (or another object that lives as long as it); the accessors are cheap and side-effect free.
class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual const map::BaseMapProvider* base_map_provider() const { return nullptr; }
  virtual const map::OverlayProvider* overlay_provider() const { return nullptr; }
  // A fresh value on every call.
  virtual Manifest manifest() const = 0;
  virtual const analysis::Analyzer* analyzer() const { return nullptr; }
  virtual const view::InstanceTab* instance_tab() const { return nullptr; }
  virtual const content::ContentSource* content_source() const { return nullptr; }
  virtual const launch::LaunchObserver* launch_observer() const { return nullptr; }
};

void json_read(tervane_json::Tag<SettingValue>, tervane_json::Reader& in, SettingValue& out);
void json_write(tervane_json::Writer& out, const SettingValue& value);
tervane_json::Record<PluginState> json_record(tervane_json::Tag<PluginState>);
tervane_json::Record<FileStat> json_record(tervane_json::Tag<FileStat>);

}  // namespace tervane_plugin_api::plugin
