// The worlds facade's schematic previews: a plug-in's schematic drawn with the game's block
// assets (the bundle's base for its data version, the game's switched-on sources baked over it,
// the entity geometry), the block names the studio shows beside it, and stored thumbnails.
// Missing assets degrade the preview rather than fail it: the plan says why.
#include <fmt/format.h>

#include <algorithm>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_core/worlds/schematic_assets/data_version.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"
#include "tervane_core/worlds/schematic_assets/instance.hpp"
#include "tervane_core/worlds/schematic_assets/load.hpp"
#include "tervane_core/worlds/schematic_assets/local.hpp"
#include "tervane_core/worlds/schematic_assets/names.hpp"
#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_core/worlds/schematic_assets/provided.hpp"
#include "tervane_core/worlds/schematic_assets/rules.hpp"
#include "tervane_core/worlds/schematic_assets/switches.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/publish.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;
namespace sa = schematic_assets;
using tervane_transfer::CancellationToken;

namespace {

constexpr std::size_t max_thumbnail_key = 128;

std::unexpected<ServiceError> cancelled() { return std::unexpected(ServiceError::cancelled()); }

// Only hexadecimal digits pass, so no separator or dot from a key can reach the file name built
// from it. The empty check is needed because all_of is true for an empty range. A key of 128
// digits passes, one of 129 does not.
bool is_thumbnail_key(std::string_view key) {
  return !key.empty() && key.size() <= max_thumbnail_key && std::ranges::all_of(key, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Publishes the picture through a temporary of its own, so two calls drawing the same key at
// once never write into one file; the last rename wins.
void store_thumbnail(const fs::path& path, const std::vector<std::uint8_t>& png) {
  std::error_code failure;
  fs::create_directories(path.parent_path(), failure);
  if (failure) return;
  auto temporary = tervane_io::create_temporary_sibling(path);
  if (!temporary) return;
  // The file is published only after both the write and the close succeeded, since close can still
  // report a failed write. On every other way out the temporary is removed, and failure then just
  // takes remove's own error so that nothing is thrown.
  failure = temporary->file.write_all(png);
  if (!failure) failure = temporary->file.close();
  if (!failure && tervane_io::publish(temporary->path, path)) return;
  fs::remove(temporary->path, failure);
}

}  // namespace

// Works in stages: index, plan, base bundle, baked pack. Only cancellation is returned as an
// error. Each other failure ends the stages early and is left in the plan, so a caller has to look
// at plan.problem and baked, not just at the result.
Result<sa::PlannedAssets> Worlds::schematic_assets(const sa::InstanceAssets& assets,
                                                   std::optional<std::uint32_t> data_version,
                                                   const CancellationToken& token) {
  const sa::BundleStore store = sa::BundleStore::from_environment(parts_.layout.model_cache());
  const sa::LocalCache cache(parts_.layout.model_cache());
  sa::PlannedAssets out;
  auto index = bundle_index(store);
  if (token.is_cancelled()) return cancelled();
  if (index) {
    out.index = std::move(*index);
    out.plan = sa::rules::resolve(assets, data_version, &*out.index);
  } else {
    out.plan = sa::rules::resolve(assets, data_version, index.error());
  }
  const std::string* base = out.plan.base();
  const sa::BundleIndex* index_held = out.index ? &*out.index : nullptr;
  // version stays null when the plan names no base, when there is no index, or when the index does
  // not list that base. There is then nothing to bake, and the plan goes back as resolved.
  const sa::BundleVersion* version = base && index_held ? index_held->version(*base) : nullptr;
  if (version == nullptr) return out;

  const sa::BundleFile file = index_held->file_of(*version);
  if (auto present = bundle_file(version->id, store, file); !present) {
    // The plan made from the index promised sources that cannot be had, so it is resolved anew
    // from the reason and replaced as a whole. out.index stays set, but without a baked pack
    // model_switched does not go on to the entity geometry.
    out.plan = sa::rules::resolve(assets, data_version, present.error());
    return out;
  }
  if (token.is_cancelled()) return cancelled();

  struct Loaded {
    tervane_block_assets::BakedPack pack;
    std::vector<sa::ProvidedSource> rows;
  };
  auto loaded = on_blocking_pool([&]() -> std::optional<Loaded> {
    auto pack = sa::load::load(out.plan, cache, &store, file);
    if (!pack) return std::nullopt;
    // The rows are worked out from the pack, so this has to happen before the pack is moved into
    // the result below.
    auto rows = sa::provided(out.plan, *pack, assets, cache);
    return Loaded{std::move(*pack), std::move(rows)};
  });
  // Checked before the outcome is looked at, so a cancelled call answers with the cancellation and
  // not with LoadFailed.
  if (token.is_cancelled()) return cancelled();
  // A pack that cannot be loaded (a damaged source, a failed job) leaves the preview without
  // one; the reason itself is not shown.
  std::optional<Loaded> held = loaded ? std::move(*loaded) : std::nullopt;
  if (held) {
    out.plan.provided = std::move(held->rows);
    out.baked = std::move(held->pack);
  } else {
    // Only the problem is set here. The plan keeps its base and overlays, so the caller can still
    // tell which sources were meant to be drawn.
    out.plan.problem = sa::LoadFailed{};
  }
  return out;
}

// Finds the game, has the plug-in read the file, gathers the game's assets, then plans and bakes
// through schematic_assets and adds entity geometry last. An unknown game, a refused read, a
// failed asset job or cancellation is an error; missing block assets only show in the plan. A
// given switched list replaces the stored switches even when it is empty; nullopt means the stored
// ones are read.
Result<sa::ModelPreview> Worlds::model_switched(std::string_view id, std::string_view plugin, std::string_view file,
                                                std::optional<std::vector<fs::path>> switched,
                                                const CancellationToken& token) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  if (token.is_cancelled()) return cancelled();
  // Without a plug-in host no plug-in can be known, so the answer is worded as for an unknown one.
  if (!parts_.plugins) return std::unexpected(ServiceError(plugins::HostError{"unknown plugin " + std::string(plugin)}));
  // The plug-in's own confined read: a refusal is the call's answer, not a fault of the plug-in.
  auto bytes = parts_.plugins->read_model(plugin, parts_.layout.game(record->id), file);
  if (!bytes) return std::unexpected(ServiceError(plugins::HostError{std::move(bytes.error())}));
  if (token.is_cancelled()) return cancelled();
  // Read here because the bytes are moved into the preview further down. It may hold no value, and
  // resolve then has to choose the base without it.
  const auto data_version = sa::data_version(*bytes);

  const fs::path switches = parts_.layout.schematic_sources(record->id);
  auto assets = on_blocking_pool([&] {
    sa::InstanceAssets found = sa::instance_assets(parts_.layout, *record);
    found.switched_on = switched ? std::move(*switched) : sa::switched_on(switches, file);
    return found;
  });
  if (!assets) return std::unexpected(std::move(assets.error()));
  if (token.is_cancelled()) return cancelled();

  auto planned = schematic_assets(*assets, data_version, token);
  if (!planned) return std::unexpected(std::move(planned.error()));
  // Takes the plan and the pack out of planned but leaves its index in place, which the entity
  // step below still reads.
  sa::ModelPreview preview{std::move(*bytes), std::move(planned->plan), std::move(planned->baked), std::nullopt};

  // Entity geometry is a bonus: without it entities are drawn with fallback shapes.
  const std::optional<sa::BundleIndex>& index = planned->index;
  const auto entity_file = index ? index->entities_file() : std::nullopt;
  // All three are needed: a pack to draw with, a version named by the plan, and an index that
  // lists an entity file.
  if (preview.baked && preview.plan.entity_version && entity_file) {
    const sa::BundleStore store = sa::BundleStore::from_environment(parts_.layout.model_cache());
    const std::string& version = *preview.plan.entity_version;
    if (bundle_file(version, store, *entity_file)) {
      if (token.is_cancelled()) return cancelled();
      auto layers = on_blocking_pool([&] { return store.entity_layers(*entity_file, version); });
      // The first test is for the job itself, the second for the layers it may not have found.
      // Either way the preview simply goes without them.
      if (layers && *layers) preview.entities = std::move(**layers);
    }
  }
  // Keeps the plan and the preview in step: on return entity_version is set exactly when entities
  // are held, whichever step above gave up.
  if (!preview.entities) preview.plan.entity_version.reset();
  if (token.is_cancelled()) return cancelled();
  return preview;
}

// Tries the bundle's names first and the installed game's language files second. An unreachable
// index, an index without a names file, or a table that is absent or empty leads to the second
// source; a failed job or cancellation ends the call with an error.
Result<tervane_block_assets::BlockNames> Worlds::schematic_names(std::string_view id,
                                                                 const CancellationToken& token) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const sa::BundleStore store = sa::BundleStore::from_environment(parts_.layout.model_cache());
  auto index = bundle_index(store);
  if (token.is_cancelled()) return cancelled();
  const auto names_file_entry = index ? index->names_file() : std::nullopt;
  if (names_file_entry && names_file(store, *names_file_entry)) {
    auto table = on_blocking_pool([&] { return store.names(*names_file_entry); });
    if (!table) return std::unexpected(std::move(table.error()));
    if (token.is_cancelled()) return cancelled();
    if (*table && !(*table)->is_empty()) return std::move(**table);
  }
  // The installed game's own language files: its own client first, then the others.
  auto installed = on_blocking_pool([&] {
    const sa::InstanceAssets assets = sa::instance_assets(parts_.layout, *record);
    std::vector<sa::InstalledClient> clients;
    if (assets.own_client) clients.push_back(*assets.own_client);
    clients.insert(clients.end(), assets.clients.begin(), assets.clients.end());
    return sa::installed_names(clients, parts_.layout.assets());
  });
  if (!installed) return std::unexpected(std::move(installed.error()));
  if (token.is_cancelled()) return cancelled();
  return std::move(*installed);
}

// Checks the key, looks for a stored picture, and only without one builds the preview through
// model_switched, calls render and stores the result. The key is checked before anything else
// because it becomes part of a path.
Result<std::vector<std::uint8_t>> Worlds::schematic_thumbnail(std::string_view id, std::string_view plugin,
                                                              std::string_view file, std::string_view key,
                                                              const RenderThumbnail& render,
                                                              const CancellationToken& token) {
  if (!is_thumbnail_key(key)) return std::unexpected(ServiceError::install_failed("not a thumbnail key: " + std::string(key)));
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  if (token.is_cancelled()) return cancelled();

  struct Stored {
    std::vector<fs::path> switched;
    fs::path path;
    std::optional<std::vector<std::uint8_t>> png;
  };
  const fs::path switches = parts_.layout.schematic_sources(record->id);
  const fs::path thumbnails = parts_.layout.model_cache() / "thumbnails";
  auto stored = on_blocking_pool([&] {
    Stored out;
    // These switches are read once and later handed to model_switched. Picture and file name thus
    // rest on the same choice, even if a switch is changed while the picture is being drawn.
    out.switched = sa::switched_on(switches, file);
    const sa::InstanceAssets assets = sa::instance_assets(parts_.layout, *record);
    // The look names the sources drawn with, so a change of sources or of their files draws anew.
    std::vector<fs::path> drawn;
    // Walking the arranged list rather than the switches passes the sources to look in the game's
    // order and drops switched paths the game has no source for.
    for (const fs::path& source : assets.arranged) {
      if (std::ranges::any_of(out.switched, [&](const fs::path& on) { return sa::detail::same_path(on, source); }))
        drawn.push_back(source);
    }
    // With key "cd" and an empty look the name is "cd-1.png".
    out.path = thumbnails / fmt::format("{}{}-{}.png", key, sa::look(drawn), 1);
    if (auto bytes = tervane_io::read_whole_file(out.path); bytes && *bytes)
      out.png.emplace((*bytes)->begin(), (*bytes)->end());
    return out;
  });
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (token.is_cancelled()) return cancelled();
  if (auto& png = stored->png) return std::move(*png);

  auto preview = model_switched(id, plugin, file, stored->switched, token);
  if (!preview) return std::unexpected(std::move(preview.error()));
  // Carries a refusal by render as a plain value, which keeps it apart from a failure of the pool
  // job that ran it.
  struct Drawn {
    std::vector<std::uint8_t> png;
    std::optional<std::string> refusal;
  };
  auto rendered = on_blocking_pool([&] {
    Drawn out;
    if (auto drawn = render(*preview)) {
      out.png = std::move(*drawn);
    } else {
      out.refusal = std::move(drawn.error());
    }
    return out;
  });
  if (!rendered) return std::unexpected(std::move(rendered.error()));
  // Has to come before the storing below, so that a picture finished after cancellation is neither
  // kept nor returned.
  if (token.is_cancelled()) return cancelled();
  if (auto& refusal = rendered->refusal) return std::unexpected(ServiceError::install_failed(std::move(*refusal)));
  // A thumbnail that cannot be stored is drawn again next time; the caller still gets it.
  (void)on_blocking_pool([&] {
    // The job reads the picture through a reference, so it may be moved out to the caller only
    // after this job has ended.
    store_thumbnail(stored->path, rendered->png);
    return true;
  });
  return std::move(rendered->png);
}

}  // namespace tervane_core::worlds
