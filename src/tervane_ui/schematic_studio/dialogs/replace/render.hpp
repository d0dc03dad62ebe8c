// The replace dialog's body: its rows, the "Add a row" key, the catalogue note, the scope field
// and the counting note. It lays the rows out anew when the dialog's shape changes and otherwise
// updates what it shows in place, so an open list is not torn down by an arriving count.
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"

class QLabel;
class QVBoxLayout;

namespace tervane_ui::controls {
class Fader;
}
namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::kit {
class SearchSelect;
}

namespace tervane_ui::schematic_studio::dialogs::replace {

class ReplaceView final : public QWidget {
 public:
  explicit ReplaceView(ReplaceDialog* dialog);

  // The parts of one row, in row order.
  struct RowParts {
    std::uint64_t id = 0;
    kit::SearchSelect* source = nullptr;
    kit::SearchSelect* target = nullptr;
    controls::Fader* any = nullptr;
    std::vector<kit::SearchSelect*> chips;
    QWidget* chip_box = nullptr;
    QLabel* count = nullptr;
    key::KeyButton* remove = nullptr;
  };
  const std::vector<RowParts>& row_parts() const { return parts_; }
  key::KeyButton* add_key() const { return add_; }
  QLabel* catalog_note() const { return catalog_note_; }
  QLabel* preview_note() const { return preview_note_; }
  QWidget* scope_field() const { return scope_field_; }
  kit::SearchSelect* scope_select() const { return scope_select_; }

  // Follows the dialog: rebuilds rows after a change of shape, then updates in place.
  void sync();

 private:
  void build_rows();
  QWidget* row_view(std::size_t index, const Row& row);
  void update_rows();

  QPointer<ReplaceDialog> dialog_;
  QVBoxLayout* rows_layout_ = nullptr;
  QWidget* rows_box_ = nullptr;
  key::KeyButton* add_ = nullptr;
  QLabel* catalog_note_ = nullptr;
  QWidget* scope_field_ = nullptr;
  kit::SearchSelect* scope_select_ = nullptr;
  QLabel* preview_note_ = nullptr;
  std::vector<RowParts> parts_;
  std::uint64_t built_shape_ = 0;
  bool built_ = false;
  bool syncing_ = false;
};

}  // namespace tervane_ui::schematic_studio::dialogs::replace
