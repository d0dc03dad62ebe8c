/*
 * Turns a plug-in's answer into the page that the pane draws from. An error and a missing view
 * become plain states; for a view, the declared pictures, models and maps are collected in walk
 * order and one prepared entry is stored for each. `Paint` later pairs entries with elements by
 * position alone, so the walks here and the painter's must agree. Each embedded view gets
 * callbacks that turn its requests into intents tagged with what the page needs to route the
 * reply.
 */
#include "tervane_ui/instance_detail/plugin_tabs/plugin_pages.hpp"

#include <utility>

#include "tervane_ui/instance_detail/plugin_tabs/images.hpp"

namespace tervane_ui::instance_detail::plugin_tabs {

// The result points into `view`, so it lasts only as long as that view is neither moved nor
// changed. A studio deeper in the tree gives null.
const std::string* top_studio_folder(const View& view) {
  const auto* studio = std::get_if<View::Schematics>(&view.value);
  return studio == nullptr ? nullptr : &studio->folder;
}

PluginPage build_page(const std::string& plugin_id, ViewAnswer answer, const HostViews& views, const IntentSink& sink) {
  if (!answer) return PluginPage{PluginPage::Failed{std::move(answer.error())}};
  if (!answer->has_value()) return PluginPage{PluginPage::Empty{}};
  // The view is moved into the page first, so that everything collected below points into the
  // page's own copy and not into `answer`.
  PluginPage::Ready ready{.pictures = {}, .models = {}, .maps = {}, .studios = {}, .view = std::move(*answer).value()};
  const View& view = ready.view;

  std::vector<const ImageData*> images;
  collect_images(view, images);
  ready.pictures.reserve(images.size());
  // A picture that fails to decode still adds its null slot; leaving it out would shift every
  // later picture to the wrong element.
  for (const ImageData* image : images) ready.pictures.push_back(render_image(*image));

  std::vector<std::string> names;
  collect_models(view, names);
  for (const std::string& name : names) {
    // `sink`, `plugin_id` and `name` are captured by value, since the request comes after this
    // function has returned. The viewer's number goes along so the preview can find its way back
    // to it.
    ready.models.push_back(views.model(name, ModelCallbacks{.request = [sink, plugin_id, name](std::uint64_t viewer) {
                                         sink(intent::PluginModel{.tab = plugin_id, .model = name, .serial = viewer});
                                       }}));
  }

  const std::size_t maps = count_maps(view);
  for (std::size_t i = 0; i < maps; ++i) {
    ready.maps.push_back(views.map(MapCallbacks{
        .connect = [sink](std::uint64_t map) { sink(intent::PluginMap{.serial = map}); },
        .pop_out = [sink](MapHandoff handoff) { sink(intent::PopOutMap{.handoff = std::move(handoff)}); },
    }));
  }

  // Only a studio at the top is embedded; one deeper draws as an empty element.
  if (const std::string* folder = top_studio_folder(view)) {
    // The lambdas capture `at` by value, which copies the string. They need the copy because
    // `folder` points into `ready`, which is moved away at the end.
    const std::string& at = *folder;
    ready.studios.push_back(
        views.studio(at, StudioCallbacks{
                             .connect =
                                 [sink, plugin_id, at](std::uint64_t studio) {
                                   sink(intent::PluginStudio{.plugin = plugin_id, .folder = at, .serial = studio});
                                 },
                             .model =
                                 [sink, plugin_id](const std::string& model, std::uint64_t viewer) {
                                   sink(intent::PluginModel{.tab = plugin_id, .model = model, .serial = viewer});
                                 },
                             .file_action =
                                 [sink, plugin_id](const StudioAction& action) {
                                   // Exporting a.litematic sends the action "export:a.litematic";
                                   // any other kind sends "reveal:" and the file.
                                   const char* verb = action.kind == StudioAction::Kind::Export ? "export:" : "reveal:";
                                   sink(intent::PluginAction{.tab = plugin_id, .action = verb + action.file});
                                 },
                             .own_window =
                                 [sink, plugin_id, at](const std::optional<std::string>& file) {
                                   sink(intent::OpenStudioWindow{.plugin = plugin_id, .folder = at, .select = file});
                                 },
                         }));
  }
  // Ends the use of `view`, `images` and `folder`, all of which refer into `ready`.
  return PluginPage{std::move(ready)};
}

void release(PluginPage&& page) {
  // Pictures are shared with the widgets that draw them, which go with the next drawing; embedded
  // views end with their last handle, and a view's back end with the view.
  [[maybe_unused]] const PluginPage gone = std::move(page);
}

}  // namespace tervane_ui::instance_detail::plugin_tabs
