// The locked writes of a game's page: snapshots and backups, installing and repairing its
// files, its Java, its missing folder, a version or loader change, copying and deleting it; its
// worlds, server list and screenshots; and its export as a modpack. `write` picks the library or launch operation for the request; the
// operation takes the game's lease itself (exclusive, or beside the running game where the
// write allows it) and releases it on every path. The answer is the message id with its
// arguments and the sections the page reads again; the page words it in its language.
//
//   auto done = game_page::write(service, "pack", write_request::RestoreSnapshot{.snapshot = id}, token);
//   if (done) toast(done->message, done->arguments);   // "instance-snapshot-restored"
//
// Blocks; run it on a worker thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/modpack/pack_export.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_core::game_page {

// The parts of the page a write asks to read again, numbered as the page numbers its sections.
enum class Reload : std::uint8_t {
  Mods = 1,
  ResourcePacks = 2,
  Shaders = 3,
  Worlds = 4,
  Servers = 5,
  Screenshots = 6,
  Snapshots = 7,
  Problems = 9,
  Java = 14
};

namespace write_request {
// Labels are already worded by the page: the core stores them as they are.
struct BackupGameTo { std::filesystem::path target; };
struct BackupWorld {
  std::string world;
  std::string label;
};
struct CreateSnapshot {
  std::string label;
  std::optional<std::string> world;  // none: the whole game
};
struct RestoreSnapshot { std::string snapshot; };
struct DeleteSnapshot { std::string snapshot; };
struct InstallFiles {};
struct InstallJava { std::optional<std::uint32_t> major; };
struct RepairFiles {};
struct MakeGameFolder {};
struct ChangeRuntime {
  std::string game_version;
  std::optional<std::string> loader_version;
  instances::Loader loader = instances::Loader::Vanilla;
};
struct CopyGame {
  std::string name;
  bool include_worlds = false;
};
struct DeleteGame {};
// Content writes. `kind` is the content kind's number (1 mods, 2 resource packs, 3 shaders).
struct SetContentEnabled {
  std::vector<std::string> files;
  bool enable = false;
  std::uint8_t kind = 1;
};
struct DeleteContent {
  std::vector<std::string> files;
  std::uint8_t kind = 1;
};
struct ContentVersion {
  std::string file;  // the installed file's name on disk
  std::string source;
  std::string project;
  std::string version;
};
struct SwitchVersion {
  ContentVersion to;
  std::uint8_t kind = 1;
};
struct UpdateContent {
  std::vector<ContentVersion> items;
  std::uint8_t kind = 1;
};
struct AddPendingFiles { std::vector<std::filesystem::path> paths; };
struct AddContentFiles {
  std::vector<std::filesystem::path> paths;
  std::uint8_t kind = 1;
};

// Worlds, servers and screenshots. World and screenshot names must be one plain name.
struct CopyWorld { std::string world; };
struct ExportWorldTo {
  std::string world;
  std::filesystem::path target;
};
struct ImportWorldFrom { std::filesystem::path archive; };
struct DeleteWorld { std::string world; };
// With a position and the entry as shown the entry there is replaced; otherwise it is added.
struct SaveServer {
  std::optional<std::uint64_t> at;
  worlds::multiplayer::ServerEntry entry;
  std::optional<worlds::multiplayer::ServerEntry> before;
};
struct DeleteServer {
  worlds::multiplayer::ServerEntry entry;  // as shown: the list must still hold it there
  std::uint64_t at = 0;
};
struct MoveServer {
  worlds::multiplayer::ServerEntry entry;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};
struct DeleteScreenshot { std::string file; };
struct ExportPackTo {
  instances::modpack::pack_export::ExportSpec spec;
  std::filesystem::path target;
};
}  // namespace write_request

using WriteRequest =
    std::variant<write_request::BackupGameTo, write_request::BackupWorld, write_request::CreateSnapshot,
                 write_request::RestoreSnapshot, write_request::DeleteSnapshot, write_request::InstallFiles,
                 write_request::InstallJava, write_request::RepairFiles, write_request::MakeGameFolder,
                 write_request::ChangeRuntime, write_request::CopyGame, write_request::DeleteGame,
                 write_request::SetContentEnabled, write_request::DeleteContent, write_request::SwitchVersion,
                 write_request::UpdateContent, write_request::AddPendingFiles, write_request::AddContentFiles,
                 write_request::CopyWorld, write_request::ExportWorldTo, write_request::ImportWorldFrom,
                 write_request::DeleteWorld, write_request::SaveServer, write_request::DeleteServer,
                 write_request::MoveServer, write_request::DeleteScreenshot, write_request::ExportPackTo>;

using WriteArgument = std::variant<std::int64_t, std::string>;
using WriteArguments = std::vector<std::pair<std::string, WriteArgument>>;

struct Written {
  std::string message;  // message id
  WriteArguments arguments;
  std::vector<Reload> sections;
  // The stored record after a version or loader change, which the message names.
  std::optional<instances::InstanceRecord> record;
};

// One line of a failure that names files: "file: " when `file` is set, then the worded
// `message` (when set) and `text`, joined by ": " when both are there.
struct FailureLine {
  std::string file;
  std::string message;  // message id; empty: `text` alone
  WriteArguments arguments;
  std::string text;
};

// A failure worded by the write itself. `partial`: some of the changes went through, and
// `sections` still name what to read again. `lines`, joined by line breaks, are the `detail`
// argument of `message`, or the whole text when `message` is empty.
struct WordedFailure {
  std::string message;  // message id
  WriteArguments arguments;
  bool partial = false;
  std::vector<Reload> sections;
  std::vector<FailureLine> lines{};
};
using WriteFailure = std::variant<ServiceError, WordedFailure>;

// True for a name the page may hand a write: exactly one entry inside its folder.
bool is_one_name(std::string_view name) noexcept;

[[nodiscard]] std::expected<Written, WriteFailure> write(launcher_service::LauncherService& service,
                                                         std::string_view id, WriteRequest request,
                                                         const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::game_page
