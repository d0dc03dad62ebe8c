// Plans, the counting preview and the saved schemes of the replace dialog.
#include <algorithm>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace {

namespace rp = tervane_schematic::replace;
using tervane_core::worlds::schematic_ops::schemes::PropertyPair;

// Turns the dialog's rows into a countable mapping and into storable schemes, and rebuilds rows
// from schemes or presets. One row conversion yields both forms, so what is counted and what is
// saved agree. Changes to the rows end in a refresh, which makes a new generation and either
// starts a count on the worker or parks it behind the running one. The result comes back to the
// dialog, is shown only if its generation is still current, and then releases the parked job.
std::optional<std::pair<MappingRow, SchemeRow>> ReplaceDialog::row_plan(const Row& row) const {
  const std::string* source = row.source_id();
  const std::string* target = row.target_id();
  if (!source || !target) return std::nullopt;
  SchemeRow scheme{*source, {}, *target};
  MappingRow mapping{{*source, {}}, *target, {}};
  if (!row.any_properties) {
    for (const auto& chip : row.chips) {
      // Option 0 is the Any entry and adds no condition. With options Any, bottom, top, a choice
      // of 2 requires top, while 0 lets both halves match.
      if (chip.pick.chosen == 0 || chip.pick.chosen >= chip.pick.options.size()) continue;
      const std::string& value = chip.pick.options[chip.pick.chosen];
      scheme.properties.push_back({chip.key, value});
      mapping.source.properties.emplace_back(chip.key, rp::PropertyMatch(value));
    }
  }
  return std::pair{std::move(mapping), std::move(scheme)};
}

std::optional<Mapping> ReplaceDialog::plan() const {
  if (rows_.empty()) return std::nullopt;
  Mapping mapping;
  for (const auto& row : rows_) {
    auto planned = row_plan(row);
    // One row without a source or target voids the whole plan, so a partly filled dialog is never
    // counted as if that row were absent.
    if (!planned) return std::nullopt;
    mapping.rows.push_back(std::move(planned->first));
  }
  // An index past the list leaves the mapping's default scope, the same result as the All case.
  if (scope_ < scopes_.size()) {
    const Within& within = scopes_[scope_].within;
    switch (within.kind) {
      case Within::Kind::All: break;
      case Within::Kind::Region: mapping.scope = rp::ScopeNamed{within.region}; break;
      case Within::Kind::Slice:
      case Within::Kind::Selection: mapping.scope = within.box; break;
    }
  }
  return mapping;
}

void ReplaceDialog::refresh() {
  // Raised even when no plan follows, so a count still running for the old rows can't overwrite
  // the Waiting state set below.
  ++generation_;
  // A newer count is wanted: the running one gives up, the waiting one is replaced.
  if (running_stop_) running_stop_->store(true);
  waiting_.reset();
  form::clear(*submission_);
  auto mapping = plan();
  auto schematic = document_.ready();
  if (!schematic || !mapping) {
    preview_ = Waiting{};
  } else {
    CountJob job{std::move(schematic), std::move(*mapping), catalog_.ready(), generation_};
    // Only the newest request waits: if generation 5 is running and 6, 7 and 8 arrive, 8 alone is
    // counted next.
    if (running_ > 0) {
      waiting_ = std::move(job);
    } else {
      start_count(std::move(job));
    }
    preview_ = Counting{};
  }
  emit changed();
}

void ReplaceDialog::start_count(CountJob job) {
  if (!worker_.pool) return;
  // The flag is shared with the worker's closure, so it outlives the dialog if the dialog closes
  // during a count.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  running_stop_ = stop;
  ++running_;
  ++counts_started_;
  most_at_once_ = std::max(most_at_once_, running_);
  // Copied out first, because the job is moved into the closure on the next statement.
  const std::uint64_t generation = job.generation;
  auto task = worker_.spawn([job = std::move(job), stop] {
    return rp::mapping_count(*job.schematic, job.mapping, job.catalog.get(), *stop);
  });
  task.when_finished([task, generation, self = QPointer<ReplaceDialog>(this)]() mutable {
    auto outcome = task.take();
    // The dialog may be gone by the time the task finishes; the guarded pointer is then null and
    // the result is dropped.
    if (!self) return;
    std::optional<rp::MappingCount> count;
    // A failed task leaves the count empty but is still reported, as that call frees the running
    // slot and starts the waiting job.
    if (outcome) count = std::move(*outcome);
    self->count_done(generation, std::move(count));
  });
}

void ReplaceDialog::count_done(std::uint64_t generation, std::optional<rp::MappingCount> count) {
  running_ = running_ > 0 ? running_ - 1 : 0;
  running_stop_.reset();
  // A count that was stopped or outdated changes nothing on screen; the newer refresh has already
  // set the preview.
  if (count && generation == generation_) {
    preview_ = Counted{std::move(count->per_row), count->total};
    emit changed();
  }
  if (waiting_ && running_ == 0) {
    // Moved out and cleared before starting, so the same job can't be started twice.
    CountJob next = std::move(*waiting_);
    waiting_.reset();
    start_count(std::move(next));
  }
}

// Gives the storable half of each row under the same all-or-nothing rule as the plan; the scope is
// not part of a scheme.
std::optional<std::vector<SchemeRow>> ReplaceDialog::scheme_rows() const {
  std::vector<SchemeRow> out;
  for (const auto& row : rows_) {
    auto planned = row_plan(row);
    if (!planned) return std::nullopt;
    out.push_back(std::move(planned->second));
  }
  return out;
}

void ReplaceDialog::save_scheme() {
  const std::string name(tervane_text::trim(name_text_));
  auto rows = scheme_rows();
  // An unfinished row or a name of blanks alone saves nothing and leaves the naming popover as it
  // was.
  if (!rows || name.empty()) return;
  schemes_[name] = std::move(*rows);
  current_scheme_ = name;
  naming_open_ = false;
  // The callback is optional and receives the full set of schemes with the recent targets, not
  // just the one saved.
  if (setup_.save_schemes) setup_.save_schemes(ReplaceSchemes{schemes_, recent_});
  emit changed();
}

void ReplaceDialog::apply_scheme(const std::string& name) {
  auto found = schemes_.find(name);
  if (found == schemes_.end()) return;
  const std::vector<SchemeRow> stored = found->second;  // a copy: rows are rebuilt below
  remove_all_rows();
  for (const auto& scheme : stored) {
    Properties properties;
    for (const auto& pair : scheme.properties) properties.emplace_back(pair.name, pair.value);
    add_row(scheme.source, properties.empty() ? std::nullopt : std::optional(properties));
    Row& row = rows_.back();
    // A stored value this schematic lacks stays required: left on Any, the row would match every
    // state of its block instead of none.
    for (const auto& [key, value] : properties) {
      auto chip = std::ranges::find(row.chips, key, &Chip::key);
      if (chip == row.chips.end()) {
        // Inserted at its sorted place among the keys; the returned iterator is used since
        // insertion invalidates the old one.
        chip = row.chips.insert(std::ranges::upper_bound(row.chips, key, {}, &Chip::key),
                                Chip{key, {{i18n::said("studio-replace-any")}, 0}});
      }
      auto& options = chip->pick.options;
      if (chip->pick.chosen != 0 && options[chip->pick.chosen] == value) continue;
      // Searching and inserting start after Any, which keeps index 0. Putting middle into Any,
      // bottom, top places it at index 2, and that becomes the choice.
      auto at = std::find(options.begin() + 1, options.end(), value);
      if (at == options.end()) at = options.insert(std::upper_bound(options.begin() + 1, options.end(), value), value);
      chip->pick.chosen = static_cast<std::size_t>(at - options.begin());
    }
    auto target = std::ranges::find(row.targets, scheme.target, &BlockChoice::id);
    // A stored target that the row doesn't offer leaves the row without one, so there is no plan
    // until the user picks a target.
    row.target = target == row.targets.end() ? std::nullopt
                                             : std::optional(static_cast<std::size_t>(target - row.targets.begin()));
    if (!row.source) {
      // Not in this schematic: shown all the same, matching nothing.
      row.sources = {BlockChoice::make(setup_.names.get(), scheme.source)};
      row.source = 0;
    }
  }
  current_scheme_ = name;
  refresh();
}

void ReplaceDialog::preset(const std::string& block, Properties properties) {
  // Checked before any row is removed: a block absent from the schematic leaves the present rows
  // untouched.
  if (std::ranges::find(setup_.counts, block, &tervane_schematic::stats::BlockCount::name) == setup_.counts.end()) {
    return;
  }
  remove_all_rows();
  add_row(block, properties.empty() ? std::nullopt : std::optional(std::move(properties)));
  refresh();
}

void ReplaceDialog::preset_many(const std::vector<std::string>& blocks,
                                const std::map<std::string, std::string>& targets) {
  std::vector<std::string> kept;
  for (const auto& id : blocks) {
    if (std::ranges::find(setup_.counts, id, &tervane_schematic::stats::BlockCount::name) != setup_.counts.end()) {
      kept.push_back(id);
    }
  }
  // Unknown blocks are dropped one by one, but if none remain the existing rows stay. A block
  // listed twice gets two rows.
  if (kept.empty()) return;
  remove_all_rows();
  for (const auto& id : kept) {
    add_row(id, std::nullopt);
    auto wanted = targets.find(id);
    // The wish is recorded on each row before the target lists are refilled, and the refresh comes
    // last so that it plans from the finished rows.
    rows_.back().wanted_target = wanted == targets.end() ? std::nullopt : std::optional(wanted->second);
  }
  refill_targets();
  refresh();
}

void ReplaceDialog::set_schemes(ReplaceSchemes schemes) {
  recent_ = std::move(schemes.recent);
  schemes_ = std::move(schemes.schemes);
  // The target lists are only marked stale here; rows and the running count are left alone.
  targets_stale_ = true;
  emit changed();
}

std::vector<kit::MenuEntry> ReplaceDialog::scheme_entries() {
  std::vector<kit::MenuEntry> entries;
  for (const auto& [name, rows] : schemes_) {
    // The entry holds a copy of the name and a guarded pointer, so choosing it after the dialog
    // has closed or the scheme has gone does nothing.
    entries.emplace_back(name, [self = QPointer<ReplaceDialog>(this), name] {
      if (self) self->apply_scheme(name);
    });
  }
  return entries;
}

void ReplaceDialog::set_name_text(std::string text) { name_text_ = std::move(text); }

void ReplaceDialog::set_naming_open(bool open) {
  // Setting the state it already has emits no signal, so listeners aren't woken for nothing.
  if (naming_open_ == open) return;
  naming_open_ = open;
  emit changed();
}

}  // namespace tervane_ui::schematic_studio::dialogs::replace
