// The resource sources the 3D view draws with: the texts of a source row, the section's layout
// (the sources in use with their ↑/↓ neighbours, then the ones switched off), and the "Resource
// sources" section of the Info tab's technical details. Changing sources goes through
// `StudioView` (`switch_source`, `swap_sources`, `remove_pack`, `pick_pack`, `open_pack_path`).
//
//   auto [name, detail] = sources::source_words(source);   // "pack.zip", "3 blocks · 2 models not drawn"
//   auto layout = sources::layout(*view.sources());
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_ui/schematic_studio/viewer.hpp"

namespace tervane_ui::schematic_studio {

class StudioView;

namespace sources {

// A row's neighbours among the switched-on sources: what ↑ and ↓ swap it with.
struct Around {
  std::optional<std::string> above;
  std::optional<std::string> below;
  friend bool operator==(const Around&, const Around&) = default;
};

struct Row {
  std::size_t index = 0;  // into the view's sources
  std::optional<Around> around;
  friend bool operator==(const Row&, const Row&) = default;
};

struct Layout {
  std::vector<Row> in_use;       // the bundle and every switched-on source that exists
  std::vector<std::size_t> off;  // switched off, or an added pack that is gone
  bool order_note = false;       // two or more switched-on sources can be reordered
  friend bool operator==(const Layout&, const Layout&) = default;
};

// The path of a mod, pack or added pack; none for the bundle.
std::optional<std::string> path_of(const ProvidedSource& source);
// Whether two paths name the same file, component by component.
bool same_path(std::string_view a, std::string_view b);

// (name, detail): "1.21.4 · downloaded bundle" or the path's last component; the block count,
// else the resource file count, or "File not found", then the models not drawn.
std::pair<std::string, std::string> source_words(const ProvidedSource& source);

Layout layout(const std::vector<ProvidedSource>& sources);

// The section's line instead of rows: "studio-sources-loading", "studio-sources-none" or
// "studio-sources-pick" as a message id; none when there are rows.
std::optional<std::string_view> placeholder(const StudioView& view);

// The "Resource sources" section with its Add… menu; follows the view by itself.
class SourcesSection : public QWidget {
 public:
  explicit SourcesSection(StudioView& view, QWidget* parent = nullptr);
  void refresh();

 private:
  QWidget* build();

  QPointer<StudioView> view_;
  std::optional<std::vector<ProvidedSource>> shown_;
  bool had_viewer_ = false;
  QWidget* body_ = nullptr;
};

}  // namespace sources
}  // namespace tervane_ui::schematic_studio
