// The searchable version picker: a key that shows the chosen version (or the placeholder) and,
// when pressed, a popup with a search field, the "show all versions" switch when offered, and
// the versions in a `QListView` over a filter model, so hundreds of versions cost one list, not
// one widget each. Loading and failure show in the popup in place of the list, failure with a
// retry key.
//
//   auto* picker = new VersionPicker;
//   picker->on_pick = [&](const std::string& v) { form.pick_game_version(v); };
//   picker->show_state(form.game_picker());          // after every change of the form
//
// The listing rule is `listed` (version_choices.hpp). UI thread only.
#pragma once

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "tervane_ui/features/new_game/version_choices.hpp"

class QLabel;
class QLineEdit;
class QListView;
class QFrame;

namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::controls {
class Checkbox;
}

namespace tervane_ui::features::new_game {

// The choices as list rows: the version as display text, the tag beside it.
class ChoiceRows final : public QAbstractListModel {
 public:
  static constexpr int tag_role = Qt::UserRole + 1;

  void set(std::vector<Choice> choices);
  const std::vector<Choice>& choices() const { return choices_; }
  const std::string& lowered(int row) const { return lowered_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<Choice> choices_;
  std::vector<std::string> lowered_;  // kept so a keystroke lowers nothing
};

// The listing rule over `ChoiceRows`.
class ChoiceFilter final : public QSortFilterProxyModel {
 public:
  void set_rule(std::string_view typed, bool show_all);

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  std::string needle_;
  bool show_all_ = false;
};

class VersionPicker final : public QWidget {
 public:
  explicit VersionPicker(QWidget* parent = nullptr);

  // Shows the state; the list is replaced only when the choices changed.
  void show_state(const PickerState& state);

  std::function<void(const std::string& version)> on_pick;
  std::function<void()> on_retry;

  void open_popup();
  void close_popup();
  bool popup_open() const;
  // The search text as typed; the list follows at once.
  void set_search(const QString& typed);
  void set_show_all(bool on);

  key::KeyButton* key() const { return key_; }
  QListView* list() const { return list_; }
  ChoiceFilter* filter() const { return filter_; }
  // The popup's line instead of the list: loading, the failure, or no match; hidden otherwise.
  QLabel* notice() const { return notice_; }
  // "Technical details" of a failure with a text of its own; hidden otherwise.
  key::KeyButton* technical() const { return technical_; }

 private:
  void refilter();
  void update_notice();

  PickerState state_;
  bool show_all_ = false;
  key::KeyButton* key_ = nullptr;
  QFrame* popup_ = nullptr;
  QLineEdit* search_ = nullptr;
  controls::Checkbox* all_ = nullptr;
  QLabel* notice_ = nullptr;
  key::KeyButton* retry_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  QListView* list_ = nullptr;
  ChoiceRows* rows_ = nullptr;
  ChoiceFilter* filter_ = nullptr;
};

}  // namespace tervane_ui::features::new_game
