// A game page's plug-in requests: its tabs, one tab's view, a model an embedded view asks for,
// and the back ends of an embedded map or studio. The core reads run on the worker pool and
// reach the page on the UI thread, or nowhere when the page has gone meanwhile; a back end
// handed to a page that has gone stops at once.
//
//   plugin_view(work, "pack", page, "tervane.litematica");   // returns at once
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/host_views.hpp"
#include "tervane_ui/schematic_studio/messages.hpp"
#include "tervane_ui/world_explorer/messages.hpp"

namespace tervane_ui::features::game::plugins {

// A back end's view end as the page's embedded views take it: the embedded view unwraps the
// kind it is.
struct MapEnd final : instance_detail::plugin_tabs::Connection {
  explicit MapEnd(world_explorer::Connection c) : connection(std::move(c)) {}
  world_explorer::Connection connection;
};
struct StudioEnd final : instance_detail::plugin_tabs::Connection {
  explicit StudioEnd(schematic_studio::Connection c) : connection(std::move(c)) {}
  schematic_studio::Connection connection;
};

// The core's preview as the studio's viewer takes it.
schematic_studio::PreviewResult studio_preview(tervane_core::Result<tervane_core::worlds::schematic_assets::ModelPreview> built);

// A failed listing gives the page no tabs; a listing that stopped unexpectedly also tells the
// user, whether or not the page is still there.
void plugin_tabs(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 const QPointer<QWidget>& window);
void plugin_view(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 const std::string& plugin, const QPointer<QWidget>& window);
void plugin_model(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  const std::string& plugin, const std::string& model, std::uint64_t viewer);
void plugin_map(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                std::uint64_t map);
void plugin_studio(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                   const std::string& plugin, const std::string& folder, std::uint64_t studio);

}  // namespace tervane_ui::features::game::plugins
