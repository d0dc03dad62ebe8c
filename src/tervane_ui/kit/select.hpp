// The searchable select: a field that shows the chosen item with a chevron and, when clicked (or
// on Space, Enter or Down), opens a list under it with a search field. Typing narrows the list
// to the items that contain the query (trimmed, compared in full lower case); Enter or a click
// chooses, which calls `confirm` with the item's index; Escape or a click outside closes it and
// keeps the choice.
//
//   auto* select = new SearchSelect({.id = "content-filter", .items = labels, .selected = 0,
//                                    .confirm = [&](std::size_t i) { use(i); }});
//   row->addWidget(labeled_search_select(text("instance-log-source-label"), select));
//
// UI thread only.
#pragma once

#include <QFrame>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;
class QListWidget;

namespace tervane_ui::kit {

// `selected` of a select with nothing chosen yet: the field shows `prompt`, muted.
inline constexpr std::size_t no_choice = static_cast<std::size_t>(-1);

struct SelectSpec {
  std::string id{};
  std::vector<std::string> items{};
  std::size_t selected = 0;
  std::string placeholder{};  // the search field's
  std::function<void(std::size_t)> confirm{};
  float width = 160;
  // Without a search field the list opens on its own, Up, Down and Enter moving in it.
  bool searchable = true;
  std::string prompt{};
  // A second text per item that the search matches too (a block's id beside its name), also
  // shown as the item's tooltip; empty entries, or none at all, add nothing.
  std::vector<std::string> also{};
  // The field grows with its row from `width` up instead of keeping it.
  bool stretch = false;
};

// The indices, ascending, of the items that contain the query; a blank query keeps all.
std::vector<std::size_t> select_matches(std::string_view query, std::span<const std::string> items);
// The same over two texts per item: an item matches when either contains the query.
std::vector<std::size_t> select_matches(std::string_view query, std::span<const std::string> items,
                                        std::span<const std::string> also);

class SearchSelect final : public QWidget {
 public:
  explicit SearchSelect(SelectSpec spec, QWidget* parent = nullptr);
  ~SearchSelect() override;
  SearchSelect(const SearchSelect&) = delete;
  SearchSelect& operator=(const SearchSelect&) = delete;

  // New items or choice; an open list is drawn again from them.
  void apply(SelectSpec spec);
  std::size_t selected() const { return spec_.selected; }
  const SelectSpec& spec() const { return spec_; }
  std::string current_text() const;

  void open();
  bool is_open() const;
  // Takes the item and tells `confirm`; the list closes.
  void choose(std::size_t index);

  // The open list's parts (made on first open).
  QLineEdit* search() const { return search_; }
  QListWidget* list() const { return list_; }
  const std::vector<std::size_t>& shown() const { return shown_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void make_popup();
  void refill();

  SelectSpec spec_;
  QPointer<QFrame> popup_;
  QLineEdit* search_ = nullptr;
  QListWidget* list_ = nullptr;
  std::vector<std::size_t> shown_;
  bool hovered_ = false;
};

// A caption in `muted` followed by the select at its own width.
QWidget* labeled_search_select(std::string_view label, SearchSelect* select);

}  // namespace tervane_ui::kit
