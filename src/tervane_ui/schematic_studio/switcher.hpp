// The file switcher of the studio window: a key showing the open file (thumbnail and name) that
// opens a popover with the schematic search and a list of every schematic of the game. The rows
// (name, folder, duplicate mark, lower-cased path) are built once per change of the file tree;
// typing only filters them, and the list paints only the rows in view, with thumbnails from the
// view's cache scaled once per picture.
//
//   auto* key = new SwitcherKey(view);   // the view outlives the key
//   key->open();                         // the popover below the key
//
// UI thread only.
#pragma once

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tervane_ui/schematic_studio/pane.hpp"

class QLineEdit;
class QListView;

namespace tervane_ui::kit {
class Popover;
}

namespace tervane_ui::schematic_studio {

class StudioView;

namespace switcher {

// The part of the path between the schematics folder and its last slash; for a path outside
// that folder, everything before its last slash.
std::string folder_of(std::string_view root, std::string_view path);

struct Choice {
  std::string path;
  std::string name;    // the last component, ".litematic" cut off in any case
  std::string folder;  // empty directly in the schematics folder
  std::optional<DuplicateMark> duplicate;
  bool current = false;
  friend bool operator==(const Choice&, const Choice&) = default;
};

// The files whose lower-cased path holds the trimmed, lower-cased query, in the tree's order.
std::vector<Choice> choices(const StudioView& view, std::string_view query);

}  // namespace switcher

// Every file of the tree, one row each; `refresh` rebuilds only when the paths or the duplicate
// groups moved (a file read alone repaints).
class SwitcherModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role : int {
    PathRole = Qt::UserRole + 1,
    NameRole,
    FolderRole,
    DuplicateRole,     // "≡2", empty without a mark
    DuplicateTipRole,  // "Same blocks as 2 other schematics"
    CurrentRole,
    ThumbnailRole,  // the cached picture, a null image without one
  };

  explicit SwitcherModel(const StudioView& view, QObject* parent = nullptr);
  void refresh();
  // Whether the row's lower-cased path holds the (already lower-cased) query.
  bool matches(int row, std::string_view needle) const;
  // Rows built so far, over every refresh: a measure of the cache.
  std::uint64_t rebuilds() const { return rebuilds_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Row {
    std::string path;
    std::string lowered;
    QString name;
    QString folder;
    std::optional<DuplicateMark> duplicate;
  };

  const StudioView& view_;
  std::vector<Row> rows_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> built_;  // files and groups generations
  std::uint64_t rebuilds_ = 0;
};

class SwitcherFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit SwitcherFilter(SwitcherModel& model, QObject* parent = nullptr);
  void set_query(std::string_view query);

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  SwitcherModel& model_;
  std::string needle_;
};

// One row: the 32 px thumbnail, the name over its folder, the duplicate badge at the right.
class SwitcherDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 44;
  static constexpr int kThumb = 32;

  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // The badge's box in a row's box.
  static QRect badge_box(const QRect& row, const QString& badge);
  // Pictures scaled so far: each picture once, whatever the scrolling.
  std::uint64_t scaled() const { return scaled_; }

 private:
  mutable std::unordered_map<qint64, QPixmap> scaled_cache_;
  mutable std::uint64_t scaled_ = 0;
};

// The trigger: the open file's thumbnail (28 px) and name, or "Choose a schematic".
class SwitcherKey : public QWidget {
  Q_OBJECT

 public:
  explicit SwitcherKey(StudioView& view, QWidget* parent = nullptr);

  void refresh();
  void open();
  // Picks a row of the shown list: opens its file unless it is the open one, then closes.
  void pick(int shown_row);
  QString label() const;
  kit::Popover* popover() const { return popover_; }
  QLineEdit* search() const { return search_; }
  QListView* list() const { return list_; }
  SwitcherModel& model() const { return *model_; }
  SwitcherFilter& filter() const { return *filter_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  StudioView& view_;
  SwitcherModel* model_ = nullptr;
  SwitcherFilter* filter_ = nullptr;
  kit::Popover* popover_ = nullptr;
  QLineEdit* search_ = nullptr;
  QListView* list_ = nullptr;
  bool hovered_ = false;
};

}  // namespace tervane_ui::schematic_studio
