// Exporting a game as a modpack from its page: the chosen files collected from the game folder,
// then a Modrinth pack whose recognised content files are listed by download address, or an
// instance zip for launchers of the MultiMC kind. The export runs under the game's exclusive
// lease as a task on the activity board, which can pause and cancel it through `token`.
//
//   auto done = export_modpack(service, "pack", spec, home / "Pack-1.0.mrpack", token);
//   if (done) toast(done->linked, done->bundled, done->offline);
//
// Blocks; run it on a worker thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/modpack/pack_export.hpp"
#include "tervane_transfer/cancel.hpp"

template <>
struct tervane_core::WrappedErrorKind<tervane_core::instances::modpack::export_hashing::ExportError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Export;
};

namespace tervane_core::launcher_service {

class LauncherService;

struct ExportOutcome {
  std::size_t linked = 0;   // files the index lists by download address
  std::size_t bundled = 0;  // files packed into the archive
  // The content source could not be asked, so every content file was packed.
  bool offline = false;
  bool operator==(const ExportOutcome&) const = default;
};

// `InstanceBusy` while the game runs or another operation holds it; `Export` for a failed collect,
// index or write; `Cancelled` when the board cancels it. The target is left as it was on failure.
[[nodiscard]] Result<ExportOutcome> export_modpack(LauncherService& service, std::string_view id,
                                                   const instances::modpack::pack_export::ExportSpec& spec,
                                                   const std::filesystem::path& target,
                                                   const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::launcher_service
