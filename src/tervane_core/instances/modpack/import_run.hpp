// The modpack import run: a checked pack becomes a new game, built in a staging folder and
// published only when every override file and download is in place.
//
//   auto record = modpack::import_index({.archive = file, .cancel = token, .created = now,
//                                        .instances = instances, .layout = layout, .engine = engine,
//                                        .chain = chain, .trusted = curseforge::is_trusted_source},
//                                       index);
//
// A failure or a cancellation leaves nothing behind: the staging folder goes, and a record
// already created is removed again. The store lock is held only around single store calls.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::instances::modpack {

struct ImportRun {
  std::filesystem::path archive;  // read again for the override files
  tervane_transfer::CancellationToken cancel;
  std::uint64_t created = 0;  // seconds since the epoch
  Instances& instances;
  storage::Layout layout;
  const tervane_transfer::TransferEngine& engine;
  const tervane_transfer::SourceChain& chain;
  TrustRule trusted;
};

// Blocking; run it on a worker thread.
std::expected<InstanceRecord, ModpackError> import_index(const ImportRun& run, const PackIndex& index);

}  // namespace tervane_core::instances::modpack
