// The Activity page as the user sees it. `page_view` and `row_view` turn the controller's
// state into plain descriptions (texts already worded, the intent of every key); `ActivityPage`
// draws them with the page kit: a header with the running count and "Clear finished", the
// category port tabs, the transfer readout, and one item per task that opens onto its files.
//
//   auto* page = new ActivityPage(activity, live_sender);   // follows `Activity::changed`
//
// Row widgets are kept by task id across redraws and rebuilt only when their row changed, so
// an opened row and the focus inside an unchanged one survive a refresh. The list fades in on
// the page's first showing and again whenever another category tab is chosen. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_ui/features/activity/activity_actions.hpp"
#include "tervane_ui/kit/item.hpp"
#include "tervane_ui/kit/meter.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/runtime/timers.hpp"

class QLabel;
class QVBoxLayout;

namespace tervane_ui::controls {
class PortTabs;
}

namespace tervane_ui::kit {
class Entrance;
}

namespace tervane_ui::features::activity {

inline constexpr std::size_t file_lines_shown = 8;

// What a key sends: a live request to the shell, or a view request back to the controller.
using Sends = std::variant<live::LiveIntent, ViewIntent>;

struct KeyView {
  std::string id;
  std::string label;
  Sends sends;
};

struct LineView {
  std::string text;
  kit::Tone tone = kit::Tone::Idle;
};

struct FileLineView {
  std::string id;
  std::string name;
  std::optional<std::string> attempt;  // the tag, from the second attempt on
  std::optional<std::string> host;
  std::optional<float> meter;  // received over total, when the total is known
  std::string amount;
  std::vector<LineView> switches;
};

struct DetailView {
  std::vector<FileLineView> files;
  std::vector<LineView> switches;  // of files not shown
  std::vector<std::string> notes;  // "more", "queued", retries
  std::optional<std::string> none;
  std::optional<std::string> technical;  // the switches' reasons, one per line
};

struct RowView {
  std::string status;
  kit::Tone tone = kit::Tone::Live;
  std::string title;
  std::optional<std::string> tag;
  std::optional<KeyView> lead;
  bool opened = false;
  std::optional<float> meter;
  bool paused = false;
  std::vector<std::string> readings;
  std::optional<std::string> technical;  // the failure, behind "Technical details"
  std::vector<KeyView> actions;
  std::optional<DetailView> detail;
};

struct PageView {
  std::string subtitle;
  bool clear_enabled = false;
  std::size_t tab = 0;  // clamped to the last tab
  std::optional<kit::TransferDisplaySpec> transfer;
  std::vector<const live::ActivityRow*> rows;  // of the chosen tab, in input order
  enum class Empty : std::uint8_t { None, Tab, All } empty = Empty::None;
};

PageView page_view(const ActivityInputs& inputs, std::size_t tab);
RowView row_view(const live::ActivityRow& row, std::size_t position, bool opened, bool game_known);
// "file: from -> to: reason", "-" for no new source.
std::vector<std::string> switch_reasons(const std::vector<tervane_core::activity::SourceSwitch>& switches);

// One task's place in the list: padded to the panel's sides, with a hairline under it unless it
// is the last.
class TaskSlot : public QWidget {
  Q_OBJECT

 public:
  TaskSlot(QWidget* row, const kit::Color& hairline);
  void set_rule_below(bool rule);
  bool rule_below() const { return rule_below_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  kit::Color hairline_;
  bool rule_below_ = false;
};

class ActivityPage : public QWidget {
 public:
  using LiveSender = std::function<void(live::LiveIntent)>;

  // `timers` drive the list's entrance (the program's when null).
  ActivityPage(Activity& activity, LiveSender live, runtime::Timers* timers = nullptr, QWidget* parent = nullptr);
  // Draws the controller's state now (also on every `Activity::changed`).
  void refresh();
  // Row widgets built since the page was made (tests see which rows were kept).
  std::uint64_t rows_built() const { return rows_built_; }
  // The list's entrance, replaced when the tab changes.
  const kit::Entrance* entrance() const { return entrance_; }

 private:
  // A drawn row and the parts a new reading changes in place.
  struct Kept {
    live::ActivityRow row;
    std::size_t position = 0;
    bool opened = false;
    bool known = false;
    std::string shape;  // everything but the meter and the reading texts
    TaskSlot* widget = nullptr;
    kit::RowMeter* meter = nullptr;
    std::vector<QLabel*> readings;
  };

  void send(const Sends& what);
  void build_row(const RowView& view, Kept& kept);
  void enter(std::size_t tab);

  QPointer<Activity> activity_;
  LiveSender live_;
  QVBoxLayout* top_ = nullptr;    // header, tabs, readout
  QVBoxLayout* rows_ = nullptr;   // the item list
  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;  // holds the entrance around `body_`
  kit::Entrance* entrance_ = nullptr;
  runtime::Timers* timers_ = nullptr;
  QWidget* header_ = nullptr;
  controls::PortTabs* tabs_ = nullptr;
  QWidget* transfer_ = nullptr;
  QWidget* empty_ = nullptr;
  std::map<std::string, Kept> kept_;
  std::uint64_t rows_built_ = 0;
  std::size_t last_tab_ = 0;
};

}  // namespace tervane_ui::features::activity
