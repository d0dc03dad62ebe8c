/*
 * Starts a game page's plug-in requests and hands each answer to the page. Tabs, views and models
 * follow one path: a core read runs on the worker, and its finish callback takes the outcome,
 * shapes it for the page and delivers it if the page still exists. Maps and studios instead get a
 * connection built straight away and passed on in a wrapper. Pages and windows are held as
 * QPointer, which turns null once the object is deleted, so a late answer finds no page rather
 * than a dangling one.
 */
#include "tervane_ui/features/game/plugins/requests.hpp"

#include <utility>

#include "tervane_ui/features/game/plugins/map_connection.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::game::plugins {

namespace {

namespace assets = tervane_core::worlds::schematic_assets;

// The role decides what the name is: a bundle is named by its version, the other kinds by their
// path. A kind that is not Bundle, Mod or Pack becomes Added, so a kind new to the core would land
// there without a compile error.
schematic_studio::ProvidedSource studio_source(const assets::ProvidedSource& source) {
  using Kind = assets::SourceRole::Kind;
  using Role = schematic_studio::ProvidedSource::Role;
  const Kind kind = source.role.kind;
  return schematic_studio::ProvidedSource{
      .role = kind == Kind::Bundle ? Role::Bundle
              : kind == Kind::Mod  ? Role::Mod
              : kind == Kind::Pack ? Role::Pack
                                   : Role::Added,
      .name = kind == Kind::Bundle ? source.role.version : source.role.path.string(),
      .missing = source.role.missing,
      .blocks = source.blocks,
      .assets = source.assets,
      .custom_models = source.custom_models,
      .enabled = source.active,
  };
}

}  // namespace

schematic_studio::PreviewResult studio_preview(tervane_core::Result<assets::ModelPreview> built) {
  if (!built) return std::unexpected(built.error().message());
  schematic_studio::ModelPreview preview;
  // The sources are read out of the plan before *built is moved into the shared model; the other
  // way round, this loop would walk a moved-from plan.
  for (const auto& source : built->plan.provided) preview.sources.push_back(studio_source(source));
  preview.model = std::make_shared<const assets::ModelPreview>(std::move(*built));
  return preview;
}

void plugin_tabs(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 const QPointer<QWidget>& window) {
  auto task = work.worker.spawn([reads = work.reads, id] { return reads->plugin_tabs(id); });
  task.when_finished([task, page, window]() mutable {
    auto outcome = task.take();
    // Stays empty unless both layers succeed. A read that throws leaves outcome without a value
    // and posts the toast; a read that returns an error gives an outcome whose inner result is
    // false, which passes in silence.
    std::vector<tervane_core::plugins::tabs::PluginTab> tabs;
    if (!outcome) {
      if (outcome.error().kind == runtime::JoinError::Kind::Panicked) {
        toast::post(toast::Toast::error(i18n::said("common-work-stopped"))
                        .technical(runtime::from_join(outcome.error()).message()));
      }
    } else if (*outcome) {
      tabs = std::move(**outcome);
    }
    if (page) page->plugin_tabs_arrived(std::move(tabs), window);
  });
}

void plugin_view(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 const std::string& plugin, const QPointer<QWidget>& window) {
  auto task = work.worker.spawn([reads = work.reads, id, plugin] { return reads->plugin_view(id, plugin); });
  task.when_finished([task, page, plugin, window]() mutable {
    auto answer = answer_of(task.take());
    if (page) page->plugin_view_arrived(plugin, std::move(answer), window);
  });
}

void plugin_model(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  const std::string& plugin, const std::string& model, std::uint64_t viewer) {
  auto task =
      work.worker.spawn([reads = work.reads, id, plugin, model] { return reads->plugin_model(id, plugin, model); });
  task.when_finished([task, page, viewer]() mutable {
    // Either layer can fail: a stopped job becomes the join error's text here, while an error the
    // core returned becomes text inside studio_preview.
    auto outcome = task.take();
    auto result = outcome ? studio_preview(std::move(*outcome))
                          : schematic_studio::PreviewResult(std::unexpected(runtime::from_join(outcome.error()).message()));
    if (page) page->plugin_model_arrived(viewer, std::move(result));
  });
}

void plugin_map(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                std::uint64_t map) {
  auto connection = map_connection(work, id);
  // A page that has gone lets the connection go here, which stops its back end.
  if (page) page->plugin_map_arrived(map, std::make_unique<MapEnd>(std::move(connection)));
}

void plugin_studio(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                   const std::string& plugin, const std::string& folder, std::uint64_t studio) {
  auto connection = studio_connection::connect(work.worker, id, plugin, folder);
  if (page) page->plugin_studio_arrived(studio, std::make_unique<StudioEnd>(std::move(connection)));
}

}  // namespace tervane_ui::features::game::plugins
