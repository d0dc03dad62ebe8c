// What the studio view and its back end say to each other: twenty commands one way, seventeen
// events back, over two bounded channels of 256 messages each. The back end answers every
// command with exactly one event; the view matches answers by content (file path, version
// name), never by arrival order. The variants' order is part of the format.
//
//   auto [commands, events] = Connection::make();   // what a back end hands a new view
//   commands.try_send(command::Read{"schematics/house.litematic"});
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_block_assets/catalog.hpp"
#include "tervane_core/worlds/schematic_ops/operations.hpp"
#include "tervane_core/worlds/schematic_ops/schemes.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_runtime/bounded_channel.hpp"

namespace tervane_ui::schematic_studio {

using tervane_core::worlds::schematic_ops::operations::KeptBackup;
using tervane_core::worlds::schematic_ops::operations::SchematicLogEntry;
using tervane_core::worlds::schematic_ops::schemes::ReplaceSchemes;
using tervane_plugin_api::plugin::FileInfo;
using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kChannelCapacity = 256;

// Why a write or a removal did not happen.
struct WriteFailure {
  enum class Kind : std::uint8_t { Blocked, Conflict, Failed };
  Kind kind = Kind::Failed;
  std::string text;  // only for Failed
  friend bool operator==(const WriteFailure&, const WriteFailure&) = default;
};

namespace command {
struct Files {};
struct Read {
  std::string file;
};
struct History {};
struct CanEdit {};
struct Restore {
  std::uint64_t entry = 0;
};
struct Backups {};
struct RestoreBackup {
  std::string backup;
};
struct Write {
  std::string file;
  std::shared_ptr<const Bytes> bytes;
  std::string operation;
  std::string summary;
  std::optional<FileInfo> expected;  // none: a new file
};
struct Remove {
  std::vector<std::pair<std::string, FileInfo>> files;
  std::string operation;  // "delete" or "dedupe"
  std::string summary;
};
struct Versions {};
struct GameVersion {};
struct Schemes {};
struct SaveSchemes {
  ReplaceSchemes schemes;
};
struct Catalogs {
  std::string version;
  std::int32_t data_version = 0;
};
struct AddPack {
  std::string path;
};
struct RemovePack {
  std::string path;
};
struct SetSource {
  std::string path;
  bool enabled = false;
};
struct SwapSources {
  std::string path;
  std::string neighbour;
};
struct Names {};
struct Thumbnail {
  std::string file;
  std::string key;  // the fingerprint's 64 lowercase hex digits
};
}  // namespace command

using Command = std::variant<command::Files, command::Read, command::History, command::CanEdit, command::Restore,
                             command::Backups, command::RestoreBackup, command::Write, command::Remove,
                             command::Versions, command::GameVersion, command::Schemes, command::SaveSchemes,
                             command::Catalogs, command::AddPack, command::RemovePack, command::SetSource,
                             command::SwapSources, command::Names, command::Thumbnail>;

template <class T>
using Answer = std::expected<T, std::string>;  // the error is the back end's sentence

using NameTables = std::map<std::string, std::map<std::string, std::string>>;  // language -> key -> text
using CatalogPair =
    std::pair<std::shared_ptr<const tervane_block_assets::BlockCatalog>,
              std::shared_ptr<const tervane_block_assets::BlockCatalog>>;  // target, the file's own (may be empty)

struct FileRead {
  Bytes bytes;
  FileInfo info;
};

namespace event {
struct Files {
  Answer<std::vector<std::string>> result;
};
struct Read {
  std::string file;
  Answer<FileRead> result;
};
struct History {
  Answer<std::vector<SchematicLogEntry>> result;
};
struct Backups {
  Answer<std::vector<KeptBackup>> result;
};
struct CanEdit {
  bool allowed = false;
};
struct Restored {
  Answer<SchematicLogEntry> result;
};
struct Applied {
  std::expected<SchematicLogEntry, WriteFailure> result;
  std::string file;
};
struct Removed {
  std::expected<std::vector<SchematicLogEntry>, WriteFailure> result;
};
struct Versions {
  Answer<std::vector<std::pair<std::string, std::uint32_t>>> result;
};
struct GameVersion {
  Answer<std::string> result;
};
struct Schemes {
  Answer<ReplaceSchemes> result;
};
struct Catalogs {
  Answer<CatalogPair> result;
  std::string version;
};
struct PackAdded {
  std::optional<std::string> error;
};
struct SourceSet {
  std::string path;
  bool enabled = false;
  Answer<void> result;
};
struct SourcesChanged {
  Answer<bool> result;  // true when the models are affected
};
struct Names {
  Answer<NameTables> result;
};
struct Thumbnail {
  Answer<Bytes> result;
  std::string file;
};
}  // namespace event

using Event = std::variant<event::Files, event::Read, event::History, event::Backups, event::CanEdit,
                           event::Restored, event::Applied, event::Removed, event::Versions, event::GameVersion,
                           event::Schemes, event::Catalogs, event::PackAdded, event::SourceSet,
                           event::SourcesChanged, event::Names, event::Thumbnail>;

using CommandChannel = tervane_runtime::BoundedChannel<Command>;
using EventChannel = tervane_runtime::BoundedChannel<Event>;

// What a back end hands a new view: the sending end of its commands and the receiving end of
// its events. The command channel closes when the view lets go of its last sender.
struct Connection {
  tervane_runtime::BoundedSender<Command> commands;
  std::shared_ptr<EventChannel> events;
};

// The back end's ends of a new connection.
struct BackEndEnds {
  std::shared_ptr<CommandChannel> commands;
  tervane_runtime::BoundedSender<Event> events;
};

// Both channels at `capacity`: the view's connection and the back end's ends.
std::pair<Connection, BackEndEnds> make_connection(std::size_t capacity = kChannelCapacity);

}  // namespace tervane_ui::schematic_studio
