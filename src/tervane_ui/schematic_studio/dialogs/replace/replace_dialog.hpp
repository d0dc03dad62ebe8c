// The replace dialog: rows that each turn one block of the open schematic (all of its states, or
// those with chosen property values) into another block, within all regions, one region, the
// viewer's slice or its selection. While the user edits, the rows are counted in the background
// on the file as read; the commit hands the mapping to the studio's write path. Rows can be kept
// as named schemes, shared by every schematic of every game, and the targets of a commit go to
// the front of the recently used ones.
//
//   std::weak_ptr<ReplacePort> port = replace::show(window, worker, std::move(setup));
//
// The dialog is a plain model: the view and the footer only show it and call its edits. At most
// one count runs and one waits; a newer edit stops the running count and takes the waiting
// place, so typing over a large schematic never piles counts up. UI thread only.
#pragma once

#include <QPointer>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kelvara/universal_schematic.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/runtime/worker.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/dialogs/form.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace {

using Properties = std::vector<std::pair<std::string, std::string>>;
using SchemeRow = tervane_core::worlds::schematic_ops::schemes::SchemeRow;
using tervane_block_assets::BlockCatalog;
using tervane_schematic::replace::Mapping;
using tervane_schematic::replace::MappingRow;
using tervane_schematic::replace::ScopeBox;
using kelvara::universal_schematic::UniversalSchematic;

// A block offered by a select: its id and its display name (the id when it has none).
struct BlockChoice {
  std::string id;
  std::shared_ptr<const std::string> name;

  static BlockChoice make(const tervane_block_assets::BlockNames* names, const std::string& id);
  // The query in lower case within the display name, else within the id.
  bool matches(std::string_view query) const;
};

// A property's choice: "Any" first, then the values seen, ascending.
struct Pick {
  std::vector<std::string> options;
  std::size_t chosen = 0;  // 0: Any
  bool searchable() const { return options.size() > 8; }
};

struct Chip {
  std::string key;
  Pick pick;
};

struct Row {
  std::uint64_t id = 0;  // stable, so an event finds its row after rows before it went
  std::vector<Chip> chips;
  std::optional<std::string> wanted_target;  // taken once the target choices hold it
  std::vector<BlockChoice> sources;
  std::optional<std::size_t> source;
  std::vector<BlockChoice> targets;
  std::optional<std::size_t> target;
  bool any_properties = true;

  const std::string* source_id() const { return source && *source < sources.size() ? &sources[*source].id : nullptr; }
  const std::string* target_id() const { return target && *target < targets.size() ? &targets[*target].id : nullptr; }
};

struct Within {
  enum class Kind : std::uint8_t { All, Region, Slice, Selection };
  Kind kind = Kind::All;
  std::string region;
  ScopeBox box{};
};

struct ScopeEntry {
  Within within;
  std::string label;
};

struct Waiting {};
struct Counting {};
struct Counted {
  std::vector<std::uint64_t> per_row;
  std::uint64_t total = 0;
};
using Preview = std::variant<Waiting, Counting, Counted>;

template <class T>
struct LoadState {
  struct Loading {};
  struct Failed {
    std::string text;
  };
  std::variant<Loading, std::shared_ptr<const T>, Failed> state;

  bool loading() const { return std::holds_alternative<Loading>(state); }
  std::shared_ptr<const T> ready() const {
    const auto* value = std::get_if<std::shared_ptr<const T>>(&state);
    return value ? *value : nullptr;
  }
  bool failed() const { return std::holds_alternative<Failed>(state); }
};

class ReplaceDialog final : public form::DialogForm {
 public:
  ReplaceDialog(ReplaceSetup setup, runtime::Worker worker);
  ~ReplaceDialog() override;
  ReplaceDialog(const ReplaceDialog&) = delete;
  ReplaceDialog& operator=(const ReplaceDialog&) = delete;

  // What `show` hands the studio; it expires with the dialog.
  std::weak_ptr<ReplacePort> port() const;

  // The form (form.cpp).
  std::shared_ptr<Submission> submission() const override { return submission_; }
  bool ready() const override;
  std::string commit_label() const override;
  QWidget* footer_start(QWidget* window) override;
  int width() const override { return form::wide_width; }
  void commit(QWidget* window) override;
  QWidget* make_view(QWidget* window) override;

  // Rows, chips, targets and the catalogue (replace_dialog.cpp). `add_row` does not refresh.
  void add_row(const std::string& source, const std::optional<Properties>& properties);
  void set_chips(std::size_t row, const std::string& block, const Properties& presets);
  std::vector<std::string> targets() const;
  // True when some row took its wanted target.
  bool refill_targets();
  void set_catalog(Answer<CatalogPair> result);
  // Rebuilds stale target lists (what a render does first).
  void settle_targets();

  // The user's edits, each clearing the current scheme and refreshing. Rows by their id.
  void choose_source(std::uint64_t row, std::size_t index);
  void choose_target(std::uint64_t row, std::size_t index);
  void choose_chip(std::uint64_t row, std::size_t chip, std::size_t option);
  void toggle_any(std::uint64_t row);
  void remove_row(std::uint64_t row);
  void add_row_key();
  void choose_scope(std::size_t index);

  // Plans and the counting preview (schemes.cpp).
  std::optional<std::pair<MappingRow, SchemeRow>> row_plan(const Row& row) const;
  std::optional<Mapping> plan() const;
  void refresh();

  // Schemes (schemes.cpp).
  std::optional<std::vector<SchemeRow>> scheme_rows() const;
  void save_scheme();
  void apply_scheme(const std::string& name);
  void preset(const std::string& block, Properties properties);
  void preset_many(const std::vector<std::string>& blocks, const std::map<std::string, std::string>& targets);
  void set_schemes(ReplaceSchemes schemes);
  std::vector<kit::MenuEntry> scheme_entries();
  void set_name_text(std::string text);
  void set_naming_open(bool open);

  // State, for the view and the tests.
  const std::string& path() const { return setup_.opened.file; }
  const std::vector<tervane_schematic::stats::BlockCount>& blocks() const { return setup_.counts; }
  const std::vector<std::string>& recent() const { return recent_; }
  const std::map<std::string, std::vector<SchemeRow>>& schemes() const { return schemes_; }
  const std::vector<Row>& rows() const { return rows_; }
  const std::vector<ScopeEntry>& scopes() const { return scopes_; }
  std::size_t scope() const { return scope_; }
  bool has_scope_select() const { return scopes_.size() >= 2; }
  const std::optional<std::string>& current_scheme() const { return current_scheme_; }
  const LoadState<UniversalSchematic>& document() const { return document_; }
  const LoadState<BlockCatalog>& catalog() const { return catalog_; }
  const Preview& preview() const { return preview_; }
  std::uint64_t generation() const { return generation_; }
  const std::string& name_text() const { return name_text_; }
  bool naming_open() const { return naming_open_; }
  bool targets_stale() const { return targets_stale_; }
  bool busy() const { return form::busy(*submission_); }
  const std::shared_ptr<const tervane_block_assets::BlockNames>& names() const { return setup_.names; }
  // Raised whenever rows, chips or choice lists change: the view then lays its rows out anew.
  std::uint64_t shape() const { return shape_; }
  // Counts started so far, and the most that ever ran at once.
  std::size_t counts_started() const { return counts_started_; }
  std::size_t most_counts_at_once() const { return most_at_once_; }

 private:
  struct CountJob {
    std::shared_ptr<const UniversalSchematic> schematic;
    Mapping mapping;
    std::shared_ptr<const BlockCatalog> catalog;
    std::uint64_t generation = 0;
  };
  class Port;

  Row* row_by_id(std::uint64_t id);
  std::optional<std::size_t> index_of(std::uint64_t id) const;
  // Clears the current scheme and refreshes: what every user edit ends with.
  void edited();
  void start_count(CountJob job);
  void count_done(std::uint64_t generation, std::optional<tervane_schematic::replace::MappingCount> count);
  void remove_all_rows();

  ReplaceSetup setup_;
  runtime::Worker worker_;
  std::shared_ptr<Submission> submission_ = std::make_shared<Submission>();
  std::shared_ptr<Port> port_;
  std::vector<std::string> recent_;
  std::map<std::string, std::vector<SchemeRow>> schemes_;
  std::vector<Row> rows_;
  std::vector<ScopeEntry> scopes_;
  std::optional<std::string> current_scheme_;
  LoadState<UniversalSchematic> document_;
  LoadState<BlockCatalog> catalog_;
  Preview preview_ = Waiting{};
  std::string name_text_;
  std::size_t scope_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t next_row_id_ = 1;
  std::uint64_t shape_ = 0;
  bool naming_open_ = false;
  bool targets_stale_ = false;
  // The count that runs (its stop flag) and the one that waits for it.
  std::shared_ptr<std::atomic<bool>> running_stop_;
  std::optional<CountJob> waiting_;
  std::size_t counts_started_ = 0;
  std::size_t running_ = 0;
  std::size_t most_at_once_ = 0;
  QPointer<QWidget> footer_;
};

// The block-state text form: "id" or "id[key=value,…]".
std::string state_text(const std::string& block, const std::vector<tervane_core::worlds::schematic_ops::schemes::PropertyPair>& properties);
// The file as the replaced message names it: the last part of the path without ".litematic".
std::string file_text(std::string_view path);

// Makes the dialog and shows it titled "studio-replace-title"; the port expires when it closes.
std::weak_ptr<ReplacePort> show(QWidget* window, runtime::Worker worker, ReplaceSetup setup);

}  // namespace tervane_ui::schematic_studio::dialogs::replace
