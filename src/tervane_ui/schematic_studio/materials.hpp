// The inspector's Materials tab: the block kinds of the open schematic (or of the viewer's
// selection box or slice layer) as a grid of icon tiles with their counts, the block search and
// the "Only incompatible" switch over it, and the detail of the chosen kind below the column's
// scroll area. The lists keep their order through the filters: count descending, ties by id.
// What the tab shows is computed here as plain values (tests read them); the widgets only show
// them. The grid is one list view over a model, so 2,000 kinds cost 2,000 rows, not widgets.
//
//   auto scoped = materials::scope(view);                           // whole file, selection or layer
//   auto shown = materials::filtered(scoped.list, materials::query_of(view.blocks_text()),
//                                    materials::missing_of(view), view.only_missing(), *view.names());
//
// UI thread only.
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_schematic/stats.hpp"
#include "tervane_ui/schematic_studio/viewer.hpp"

class QLabel;
class QLineEdit;

namespace tervane_ui::controls {
class Fader;
}
namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::schematic_studio {

class StudioView;
class PlainLine;

namespace materials {

inline constexpr int kTile = 60;
inline constexpr int kTileGap = 4;
inline constexpr std::uint32_t kIconAsk = 96;  // the size block icons are drawn at

struct Material {
  std::string id;
  std::uint64_t count = 0;
  friend bool operator==(const Material&, const Material&) = default;
};

// The search as typed, trimmed and lower-cased.
QString query_of(std::string_view text);

struct Scope {
  enum class Kind : std::uint8_t { Whole, Selection, Layer };
  Kind kind = Kind::Whole;
  std::string line;  // the scope line without its clear key; empty for the whole schematic
  std::vector<Material> list;
  friend bool operator==(const Scope&, const Scope&) = default;
};
// The whole schematic's kinds, or the viewer's selection box or shown layer. Empty without an
// analysis.
Scope scope(const StudioView& view);

// The compatibility report's missing ids when it was made for the open file; else none.
std::vector<std::string> missing_of(const StudioView& view);

// Whether a kind stays under the search: its id or its display name, both lower-cased, holds it.
bool matches(const QString& lowered_id, const QString& lowered_name, const QString& query);

// The list through the "Only incompatible" filter (in force only with a non-empty missing list)
// and the search, order kept.
std::vector<Material> filtered(const std::vector<Material>& list, const QString& query,
                               const std::vector<std::string>& missing, bool only_missing,
                               const tervane_block_assets::BlockNames& names);

// The message id of the line shown when no tile remains.
std::string_view empty_line(bool had_entries, bool scoped);

// "12 kinds · 431" for the toolbar.
std::string summary(const tervane_schematic::stats::SchematicStats& stats);
// "Oak Planks · 130 · 2 stacks + 2"
std::string tile_tip(const tervane_block_assets::BlockNames& names, const std::string& id, std::uint64_t count);

// The icon well's side: size + 2 × max(round(size / 8), 2).
int well_side(int size);

// A drawn frame as a picture; none when its pixels are fewer than its size needs.
std::optional<QImage> icon_image(const IconFrame& frame);

// The most common state of each kind as the viewer's icon drawing takes it.
std::vector<std::string> icon_states(const tervane_schematic::stats::SchematicStats& stats);

// The detail's texts of one kind: "130 blocks · 2 stacks + 2" and one chip per state.
struct Detail {
  std::string id;
  std::string name;
  std::string count_line;
  std::vector<std::string> states;
  bool undrawable = false;
  friend bool operator==(const Detail&, const Detail&) = default;
};
// Only on the Materials tab with a chosen kind that the whole schematic lists.
std::optional<Detail> detail(const StudioView& view);

// The header's "3 block types have no model": only once the viewer has loaded and lacks some.
std::optional<std::string> undrawable_text(const StudioView& view);

}  // namespace materials

// The grid's rows: the materials with their lower-cased id and name, rebuilt only when the list,
// the names or the missing list changed.
class MaterialsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kIdRole = Qt::UserRole + 1;
  static constexpr int kCountRole = Qt::UserRole + 2;
  static constexpr int kMissingRole = Qt::UserRole + 3;

  struct Row {
    materials::Material material;
    QString id;
    QString name;
    QString lowered_id;
    QString lowered_name;
    QString tip;
    bool missing = false;
  };

  explicit MaterialsModel(QObject* parent = nullptr);
  // False when nothing changed and the rows were kept.
  bool set(const std::vector<materials::Material>& list, const std::vector<std::string>& missing,
           const tervane_block_assets::BlockNames& names, const std::string& missing_version);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  std::size_t rebuilds() const { return rebuilds_; }

 private:
  std::vector<materials::Material> list_;
  std::vector<std::string> missing_;
  const tervane_block_assets::BlockNames* names_ = nullptr;
  std::uint32_t language_ = 0;
  std::vector<Row> rows_;
  std::size_t rebuilds_ = 0;
};

class MaterialsFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit MaterialsFilter(MaterialsModel& model, QObject* parent = nullptr);
  void set_query(const QString& query);
  void set_only_missing(bool only);

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  MaterialsModel& model_;
  QString query_;
  bool only_missing_ = false;
};

// The tiles: a list view in icon mode as tall as its rows (the inspector's column scrolls), each
// tile drawn by the delegate.
class MaterialsGrid : public QListView {
  Q_OBJECT

 public:
  MaterialsGrid(StudioView& view, QWidget* parent = nullptr);
  void fit();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void hover(const QModelIndex& index);

  StudioView& view_;
  std::optional<std::string> hovered_;
};

// The tab's body: the scope line with its clear key, the switch, and the grid or its line.
class MaterialsBody : public QWidget {
  Q_OBJECT

 public:
  explicit MaterialsBody(StudioView& view, QWidget* parent = nullptr);
  void refresh();
  MaterialsModel& model() const { return *model_; }
  MaterialsFilter& filter() const { return *filter_; }
  MaterialsGrid& grid() const { return *grid_; }
  QWidget* scope_row() const { return scope_row_; }
  PlainLine* scope_line() const { return scope_line_; }
  controls::Fader* only_missing() const { return fader_; }
  QLabel* empty() const { return empty_; }

 private:
  StudioView& view_;
  QWidget* scope_row_ = nullptr;
  PlainLine* scope_line_ = nullptr;
  controls::Fader* fader_ = nullptr;
  MaterialsModel* model_ = nullptr;
  MaterialsFilter* filter_ = nullptr;
  MaterialsGrid* grid_ = nullptr;
  QLabel* empty_ = nullptr;
};

// Above the column's scroll area on the Materials tab: the block search and the summary line.
class MaterialsToolbar : public QWidget {
  Q_OBJECT

 public:
  explicit MaterialsToolbar(StudioView& view, QWidget* parent = nullptr);
  void refresh();
  QLineEdit* search() const { return search_; }
  PlainLine* summary() const { return summary_; }

 private:
  StudioView& view_;
  QLineEdit* search_ = nullptr;
  PlainLine* summary_ = nullptr;
};

// The chosen kind's detail below the column's scroll area; hidden when there is none to show.
class MaterialDetail : public QWidget {
  Q_OBJECT

 public:
  MaterialDetail(StudioView& view, std::function<void(StudioView&, const std::string&)> replace,
                 QWidget* parent = nullptr);
  void refresh();
  const std::optional<materials::Detail>& shown() const { return shown_; }

 private:
  StudioView& view_;
  std::function<void(StudioView&, const std::string&)> replace_;
  std::optional<materials::Detail> shown_;
  QWidget* content_ = nullptr;
};

// The header's tag of block kinds the viewer cannot draw; a click opens the Info tab's technical
// details, which list them.
class UndrawableTag : public QWidget {
  Q_OBJECT

 public:
  explicit UndrawableTag(StudioView& view, QWidget* parent = nullptr);
  void refresh();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  StudioView& view_;
  QWidget* tag_ = nullptr;
  std::string shown_;
};

// A block kind's icon in its recessed well: the cached picture, or the empty well.
QWidget* block_icon(const StudioView& view, const std::string& id, int size);

}  // namespace tervane_ui::schematic_studio
