// The real views a game page embeds in its plug-in tabs: the schematic studio's catalogue and
// the world explorer's map, each over its own model, which the page connects to a back end when
// the controller hands one over; and the 3D-model key, whose dialog asks the page for its model.
//
//   page.use_host_views(real_views(work.worker, "pack"));
//
// UI thread only.
#pragma once

#include <string>

#include "tervane_ui/instance_detail/plugin_tabs/host_views.hpp"
#include "tervane_ui/runtime/worker.hpp"

namespace tervane_ui::schematic_studio {
class StudioView;
}
namespace tervane_ui::world_explorer {
class MapView;
}
namespace tervane_ui::model_view::modal {
class ModelView;
}

namespace tervane_ui::features::game::plugins {

instance_detail::plugin_tabs::HostViews real_views(runtime::Worker worker, std::string game);

// The model behind an embedded view made by `real_views`; null for any other view.
schematic_studio::StudioView* studio_model(instance_detail::plugin_tabs::StudioView& view);
model_view::modal::ModelView* model_model(instance_detail::plugin_tabs::ModelView& view);
world_explorer::MapView* map_model(instance_detail::plugin_tabs::MapView& view);

}  // namespace tervane_ui::features::game::plugins
