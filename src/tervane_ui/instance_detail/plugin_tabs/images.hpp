// Drawing a plug-in's view: `Paint` turns one `View` tree into widgets inside the plug-in pane,
// taking the page's prepared pictures and embedded views in walk order (an element before its
// children, children in order), and the walks that find a view's pictures, models and maps
// before it is drawn. The painter keeps nothing between drawings, so the same tree always binds
// the same pictures and embedded views to the same elements.
//
//   Paint paint{.plugin_id = id, .pictures = ready.pictures, ..., .act = act};
//   layout->addWidget(paint.view(ready.view));
//
// UI thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tervane_plugin_api/view.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/host_views.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/plugin_pages.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::instance_detail::plugin_tabs {

using ImageData = tervane_plugin_api::map::ImageData;
using ListItem = tervane_plugin_api::view::ListItem;

// Width of every table column after the first.
inline constexpr int table_column_width = 96;
// Longest side a picture is kept at: four times the largest box it is drawn in.
inline constexpr std::uint32_t picture_side = 480;

// Each picture the view declares, in walk order.
void collect_images(const View& view, std::vector<const ImageData*>& out);
// The name of each model element, in walk order (lists are not entered).
void collect_models(const View& view, std::vector<std::string>& out);
// Map elements, counting through sections and details.
std::size_t count_maps(const View& view);
// A picture as drawn: none unless both sides are non-zero and there are exactly 4 bytes a pixel.
PictureSlot render_image(const ImageData& image);

// A square box of `size` px, 6 px corners on the picture-box ground, the image fitted inside.
QWidget* picture_box(const PictureSlot& image, const kit::KitColors& colors, int size);

// What a key or row of the view does: the plug-in, the action, the key's label, whether to ask first.
using Act =
    std::function<void(const std::string& plugin, const std::string& action, const std::string& label, bool confirm)>;

struct Paint {
  std::string plugin_id;
  std::span<const PictureSlot> pictures;
  std::span<const std::shared_ptr<ModelView>> models;
  std::span<const std::shared_ptr<MapView>> maps;
  std::span<const std::shared_ptr<StudioView>> studios;
  kit::KitColors colors;
  Act act;

  std::size_t next_map = 0;
  std::size_t next_studio = 0;
  std::size_t next_model = 0;
  std::size_t next_table = 0;
  std::size_t element = 0;
  std::size_t next_picture = 0;

  QWidget* view(const View& view);
  QWidget* item(const ListItem& item);

 private:
  std::string number(std::string_view name);
  PictureSlot take_picture();
  QWidget* detail(const View::Detail& detail);
  QWidget* table(const View::Table& table);
};

}  // namespace tervane_ui::instance_detail::plugin_tabs
