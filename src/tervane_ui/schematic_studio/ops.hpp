// Deleting and keeping one copy of duplicates. Neither deletes anything: the files move to the
// launcher's backups through `StudioView::remove`, and the history can put them back.
// `duplicate_rows` is what the Info tab's "Duplicates" section shows; `DuplicatesSection` shows
// it; `ask_delete` and `ask_keep_only` open the confirmations in a window with an overlay root.
//
//   auto* section = new ops::DuplicatesSection(view);   // hides itself without groups
//   ops::ask_delete(window, view);                      // the header's "Delete…"
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_ui::schematic_studio {

class StudioView;

namespace ops {

struct DuplicateRow {
  std::string path;
  std::vector<std::string> others;  // the group without this file, in group order
  std::string name;
  std::size_t group = 0;  // counted from 1
  std::optional<std::string> reason;  // why its keep key is disabled
  bool open = false;                  // the open file: clicking the row does nothing
  friend bool operator==(const DuplicateRow&, const DuplicateRow&) = default;
};

// The section's rows; none without a duplicate group.
std::optional<std::vector<DuplicateRow>> duplicate_rows(const StudioView& view);

// The words of a confirmation.
struct Alert {
  std::string title;
  std::string body;
  std::string confirm;
  bool danger = false;
  friend bool operator==(const Alert&, const Alert&) = default;
};
Alert delete_alert(std::string_view path);
Alert keep_only_alert(std::string_view kept, std::size_t others);

// Confirm, then move. False when nothing opened (no open file, or the window has no overlay).
bool ask_delete(QWidget* window, StudioView& view);
bool ask_keep_only(QWidget* window, StudioView& view, const std::string& kept, std::vector<std::string> others);

// The "Duplicates" section: rows open their file, "Keep only this" asks to keep one copy.
class DuplicatesSection : public QWidget {
 public:
  explicit DuplicatesSection(StudioView& view, QWidget* parent = nullptr);
  // Rebuilds the rows when they changed; hidden without groups.
  void refresh();
  const std::vector<DuplicateRow>& rows() const { return rows_; }

 private:
  QPointer<StudioView> view_;
  std::vector<DuplicateRow> rows_;
  QWidget* body_ = nullptr;
};

}  // namespace ops
}  // namespace tervane_ui::schematic_studio
