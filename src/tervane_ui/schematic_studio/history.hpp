// The History tab: the game's change log newest first, each change with its backup and a
// Restore key, the backups the log does not know, and the confirmation before a restore.
// `history::tab` works out what the tab shows from the view at a moment; `HistoryTab` shows it
// and follows the view.
//
//   auto* tab = new history::HistoryTab(view, clock, inspector::operation_label);
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/schematic_studio/messages.hpp"
#include "tervane_ui/schematic_studio/writes.hpp"

namespace tervane_ui::schematic_studio {

class StudioView;

namespace history {

// Bytes below 1024 as "1023 B", above in KB, MB or GB with one decimal ("1.5 KB").
std::string size_words(std::uint64_t bytes);

// The backups no log entry names, in the backups' order.
std::vector<KeptBackup> loose(const std::vector<KeptBackup>& backups, const std::vector<SchematicLogEntry>& entries);

// The text shown for an operation id; the inspector's labels in the window.
using OperationLabel = std::function<std::string(std::string_view operation)>;
// Seconds since the Unix epoch.
using Clock = std::function<std::uint64_t()>;
std::uint64_t system_seconds();

struct Row {
  std::string id;      // "studio-history7", "studio-history-loose0"
  std::string key_id;  // "studio-restore7", "studio-restore-loose0"
  std::string title;
  std::string detail;
  std::optional<std::string> note;  // the backup line of a log row
  std::optional<std::string> refusal;
  bool disabled = false;
  std::string name;  // the file's display name, for the confirmation
  RestoreTarget target;
  friend bool operator==(const Row&, const Row&) = default;
};

struct Tab {
  enum class State : std::uint8_t { Loading, Failed, Empty, Ready };
  State state = State::Loading;
  std::string line;                      // Loading, Failed, Empty: the muted line
  std::optional<std::string> technical;  // Failed
  std::string summary;
  std::optional<bool> this_file;  // the filter when a file is open: "This schematic" chosen
  std::vector<Row> rows;
  std::optional<std::string> none_here;
  std::optional<std::string> loose_title;
  std::vector<Row> loose_rows;
  friend bool operator==(const Tab&, const Tab&) = default;
};

Tab tab(const StudioView& view, std::uint64_t now, const OperationLabel& label);

// The body of the restore confirmation.
std::string restore_body(const RestoreTarget& target);
bool ask_restore(QWidget* window, StudioView& view, const std::string& name, const RestoreTarget& target);

class HistoryTab : public QWidget {
 public:
  // Without a label the operation ids are shown as they are.
  HistoryTab(StudioView& view, Clock clock = system_seconds, OperationLabel label = {}, QWidget* parent = nullptr);
  void refresh();
  const Tab& shown() const { return shown_; }

 private:
  QWidget* build_row(const Row& row);

  QPointer<StudioView> view_;
  Clock clock_;
  OperationLabel label_;
  Tab shown_;
  QWidget* body_ = nullptr;
};

}  // namespace history
}  // namespace tervane_ui::schematic_studio
