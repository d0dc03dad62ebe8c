// The searchable pick list that opens above a trigger key: a heading, a search field from 8
// choices, the matching choices as rows the caller draws, a text when nothing matches, and an
// optional action line at the foot. The list knows its choices only by index and one search
// text each; picking a row calls the caller's function and closes the list.
//
//   popover->apply(ChoiceList{.id = "navigation-instance", .items = texts, .pick = use, ...});
//   popover->open_above(trigger);
//
// The popover is a persistent `Qt::Popup` frame: its search field survives between applies and
// is emptied whenever it closes. UI thread only.
#pragma once

#include <QFrame>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tervane_ui::navigation {

// Lists with more choices than this get a search field.
inline constexpr std::size_t unsearched_most = 7;

// The indices, ascending, of the items that hold every word of the query (lower-cased with
// full Unicode case, split at White_Space) as a substring. A query without words matches all.
std::vector<std::size_t> matching(std::string_view query, std::span<const std::string> items);

struct ChoiceList {
  std::string id{};                       // stem of the element ids: "{}-popover", "{}-search", ...
  std::vector<std::string> items{};       // one search text per choice
  std::optional<std::size_t> selected{};  // the choice in effect, marked in its row
  std::string title{};
  std::string placeholder{};
  std::string empty{};                  // shown when nothing matches
  std::optional<std::string> manage{};  // the foot line's label; none without
  std::string manage_id{};
  std::function<void()> on_manage{};
  std::function<QWidget*(std::size_t)> row{};  // the content of one choice's row
  std::function<void(std::size_t)> pick{};
  float width = 240;
};

class ChoicePopover : public QFrame {
 public:
  explicit ChoicePopover(QWidget* parent = nullptr);

  // Takes the list of this frame; an open popover redraws its rows from it.
  void apply(ChoiceList list);
  const ChoiceList& list() const { return list_; }
  // Opens with the popover's bottom-right corner over the trigger's top-right corner.
  void open_above(QWidget* trigger);
  // Picks the choice, then closes.
  void choose(std::size_t index);

  // The search field, from 8 choices; null below.
  QLineEdit* search() const { return search_; }
  // The choices shown now, in order, and the one Enter would pick.
  const std::vector<std::size_t>& shown() const { return shown_; }
  std::optional<std::size_t> active() const;

 protected:
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void confirm();

  ChoiceList list_;
  std::vector<std::size_t> shown_;
  QLabel* heading_ = nullptr;
  QLineEdit* search_ = nullptr;
  QWidget* rows_ = nullptr;
  QVBoxLayout* rows_layout_ = nullptr;
  QLabel* empty_ = nullptr;
  QWidget* foot_box_ = nullptr;
  QWidget* foot_ = nullptr;
  QWidget* scroll_ = nullptr;
  QPointer<QWidget> trigger_;
};

}  // namespace tervane_ui::navigation
