// The studio window's inspector column: the tab strip (Materials, Info, History), the scroll
// area holding the current tab's body, and the Info tab (metadata, regions, entities, the
// duplicates section's place, technical details). What the rows say is computed here as plain
// values from the `StudioView`; the widgets show them and are refreshed once per change.
//
//   auto rows = inspector::metadata_rows(analysis.info, now_seconds);
//   inspector::operation_label("dedupe");   // "Keep one copy"
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_schematic/metadata.hpp"
#include "tervane_schematic/stats.hpp"

namespace tervane_block_assets {
struct BlockNames;
}
namespace tervane_ui::controls {
class PortTabs;
}
namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::schematic_studio {

class StudioView;
class MaterialsToolbar;
class MaterialDetail;

namespace inspector {

// 0.32 of the window's width less its 24 px of padding, at least 280 and at most 400 px.
int column_width(int window_width);

// The History tab's name of an operation kind; an unknown kind (any other case too) unchanged.
std::string operation_label(std::string_view kind);

// One label/value row of the inspector; `technical` is the text behind a details key after the value.
struct Fact {
  std::string id;
  std::string label;
  std::string value;
  std::optional<std::string> technical;
  friend bool operator==(const Fact&, const Fact&) = default;
};

// Name, author, description, created, modified; blank texts read "None", times relative to `now`
// (seconds since the Unix epoch).
std::vector<Fact> metadata_rows(const tervane_schematic::metadata::Info& info, std::uint64_t now);
// Empty for fewer than two regions: "12 × 5 × 9 · 431".
std::vector<Fact> region_rows(const tervane_schematic::stats::SchematicStats& stats);
std::vector<Fact> entity_rows(const tervane_schematic::stats::SchematicStats& stats,
                              const tervane_block_assets::BlockNames& names);
// Volume, block entities, data version, file, and the viewer's undrawn lists when it has any;
// empty until the open file is read.
std::vector<Fact> technical_rows(const StudioView& view);

// The seconds since the Unix epoch of the system clock, 0 before the epoch.
std::uint64_t now_seconds();

}  // namespace inspector

// Keeps wheel events while it has something to scroll, so the window behind it does not move.
class InspectorScroll : public QScrollArea {
 public:
  explicit InspectorScroll(QWidget* parent = nullptr);

 protected:
  void wheelEvent(QWheelEvent* event) override;
};

// Bodies that other parts of the studio build; unset ones show nothing (Materials shows the read
// state's placeholder in any case).
struct InspectorBodies {
  std::function<QWidget*(StudioView&)> materials;   // the materials body once the file is read
  std::function<QWidget*(StudioView&)> history;     // the History tab's body
  std::function<QWidget*(StudioView&)> duplicates;  // the Info tab's duplicates section
  std::function<QWidget*(StudioView&)> sources;     // the resource sources in the technical details
  std::function<void(StudioView&)> edit_metadata;   // the metadata key
  std::function<std::uint64_t()> now = inspector::now_seconds;
  // The replace dialog for one block kind or state (the detail's and the card's Replace… key).
  std::function<void(StudioView&, const std::string&)> replace_for;
};

class InspectorColumn : public QWidget {
  Q_OBJECT

 public:
  InspectorColumn(StudioView& view, InspectorBodies bodies, QWidget* parent = nullptr);

  void refresh();
  controls::PortTabs& tabs() const { return *tabs_; }
  InspectorScroll& scroll() const { return *scroll_; }
  QWidget* body() const { return body_; }
  // The Materials tab's own parts: kept across refreshes, so the grid keeps its place and the
  // search its focus.
  MaterialsToolbar* materials_toolbar() const { return materials_toolbar_; }
  MaterialDetail* detail() const { return detail_; }
  // The Info tab's metadata key; null on other tabs.
  key::KeyButton* edit_key() const;

 private:
  QWidget* build_body();
  QWidget* info_tab();
  QWidget* technical();

  StudioView& view_;
  InspectorBodies bodies_;
  controls::PortTabs* tabs_ = nullptr;
  QWidget* toolbar_ = nullptr;
  InspectorScroll* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  QPointer<QWidget> materials_;
  MaterialsToolbar* materials_toolbar_ = nullptr;
  MaterialDetail* detail_ = nullptr;
};

}  // namespace tervane_ui::schematic_studio
