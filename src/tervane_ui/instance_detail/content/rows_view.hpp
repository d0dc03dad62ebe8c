// The rows of the content tab as one list view: a model of the shown files and a delegate that
// paints each row (checkbox, icon, title and version line, the version, switch, delete and more
// keys) and tells which part a point falls on. Only rows in sight are painted, so a search over
// a thousand files costs a model reset, not a thousand widgets.
//
// The pointer's hover, the press and the keyboard focus live in the view: the current row and its
// focused part follow a file by its key across refreshes. Left and Right move between a row's
// parts, Space or Enter uses the focused one. What a part does goes through `RowHooks`.
//
//   auto* rows = new ContentRows(colors, hooks);
//   rows->show_rows({.listing = listing, .shown = {0, 2}, .selection = {...}, ...});
//
// UI thread only.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/instance_detail/content/model.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/menu.hpp"

class QMenu;

namespace tervane_ui::instance_detail::content {

enum class RowPart : std::uint8_t { None, Select, Title, Version, Switch, Delete, More };

// What the row keys do. Each gets the row's entry; the tab checks the page is still there.
struct RowHooks {
  std::function<void(const ContentEntry&)> toggle;
  std::function<void(const ContentEntry&)> open_project;  // only for rows whose title opens one
  std::function<void(const ContentEntry&)> switch_version;
  std::function<void(const ContentEntry&)> set_enabled;  // to the other state
  std::function<void(const ContentEntry&)> remove;
  std::function<std::vector<kit::MenuEntry>(const ContentEntry&)> menu;
};

// One read of a kind's files, shared by the model and the painter until the next read.
struct RowListing {
  std::vector<ContentEntry> entries;
  std::uint8_t kind = 1;
};

struct RowsState {
  std::shared_ptr<const RowListing> listing;
  std::vector<std::size_t> shown;  // entries in row order
  std::string key_prefix;          // a row's key is the prefix and the file name
  std::set<std::string> selection;
  bool busy = false;
  bool identifying = false;
};

class ContentRowsModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void show(RowsState state);
  const RowsState& state() const { return state_; }
  const ContentEntry& entry(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  RowsState state_;
};

class ContentRows final : public QListView {
 public:
  ContentRows(const kit::KitColors& colors, RowHooks hooks, QWidget* parent = nullptr);
  ~ContentRows() override;

  void show_rows(const RowsState& state);
  const std::vector<std::string>& keys() const { return keys_; }
  ContentRowsModel& rows_model() { return model_; }

  // A part's box in the viewport, empty when the row has no such part (a local file's title).
  QRect part_rect(std::size_t row, RowPart part) const;
  std::pair<std::optional<std::size_t>, RowPart> part_at(QPoint point) const;
  // Whether a part reacts now: while the page is busy only the checkbox, title and menu do.
  bool usable(std::size_t row, RowPart part) const;

  // The row the keyboard is on, by key, and its focused part.
  std::optional<std::string> current_key() const;
  RowPart focused_part() const { return focused_part_; }
  void focus_part(std::size_t row, RowPart part);
  // The more menu last opened, while it is open.
  QMenu* open_menu() const { return menu_; }
  // Rows painted since the view was made.
  std::uint64_t painted_rows() const { return painted_; }
  void set_colors(const kit::KitColors& colors);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  class Painter;
  friend class Painter;
  struct Spot {
    std::optional<std::size_t> row;
    RowPart part = RowPart::None;
    bool operator==(const Spot&) const = default;
  };
  void activate(std::size_t row, RowPart part);
  void repaint_row(std::optional<std::size_t> row);
  std::vector<RowPart> parts_of(std::size_t row) const;
  // The focused part as the row has it: a row without that part shows its checkbox focused.
  RowPart shown_part(std::size_t row) const;

  ContentRowsModel model_;
  Painter* painter_ = nullptr;
  RowHooks hooks_;
  kit::KitColors colors_;
  std::vector<std::string> keys_;
  Spot hovered_;
  Spot pressed_;
  RowPart focused_part_ = RowPart::Select;
  bool keyboard_ = false;  // the focus came or moved by keys: its ring shows
  QPointer<QMenu> menu_;
  std::uint64_t painted_ = 0;
};

}  // namespace tervane_ui::instance_detail::content
