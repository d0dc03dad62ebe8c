// The page of one plug-in tab: what the plug-in answered (an error, nothing, or a view) and,
// for a view, what drawing it needs prepared: the decoded pictures by slot and the embedded
// map, model and studio views in walk order. A page is built once per view answer; drawing it
// only indexes into it (`Paint`).
//
//   PluginPage page = build_page("tervane.maps", answer, views, sink);
//   release(std::move(page));                 // pictures and embedded views go with it
//
// UI thread only.
#pragma once

#include <QImage>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_plugin_api/view.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/host_views.hpp"

namespace tervane_ui::instance_detail::plugin_tabs {

using View = tervane_plugin_api::view::View;
// The plug-in's error text, no view, or the view.
using ViewAnswer = std::expected<std::optional<View>, std::string>;
// A decoded picture, or none when it could not be decoded.
using PictureSlot = std::shared_ptr<const QImage>;

struct PluginPage {
  struct Empty {};
  struct Failed {
    std::string text;
  };
  struct Ready {
    std::vector<PictureSlot> pictures;
    std::vector<std::shared_ptr<ModelView>> models;
    std::vector<std::shared_ptr<MapView>> maps;
    std::vector<std::shared_ptr<StudioView>> studios;  // one when the view is a studio
    View view;
  };
  std::variant<Empty, Failed, Ready> state;

  const Ready* ready() const { return std::get_if<Ready>(&state); }
  Ready* ready() { return std::get_if<Ready>(&state); }
};

// Where the embedded views' requests go: the page's intent callback.
using IntentSink = std::function<void(InstanceIntent intent)>;

// The studio folder of a view whose top element is a studio.
const std::string* top_studio_folder(const View& view);

PluginPage build_page(const std::string& plugin_id, ViewAnswer answer, const HostViews& views, const IntentSink& sink);

// Frees a page: its pictures and, unless held elsewhere, its embedded views and their back ends.
void release(PluginPage&& page);

}  // namespace tervane_ui::instance_detail::plugin_tabs
