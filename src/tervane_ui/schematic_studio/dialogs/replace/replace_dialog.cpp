/*
 * Keeps the rows of the replace dialog: the block each one replaces, the property chips that
 * narrow it and the target list it picks from. The constructor sets up the scopes, adds a row for
 * the first counted block and has a worker parse the file. User edits find their row by id and end
 * in edited(), which refreshes the preview. A new catalogue only marks the target lists stale;
 * settle_targets rebuilds them later and refreshes again if a row then took its wanted target.
 * shape_ rises when the layout of the rows changes, not on a plain choice of target or chip value.
 */
#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"

#include <algorithm>
#include <set>

#include "tervane_schematic/document.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/schematic_studio/words.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace {

// The studio's handle: forwards while the dialog lives.
class ReplaceDialog::Port final : public ReplacePort {
 public:
  explicit Port(ReplaceDialog* dialog) : dialog_(dialog) {}
  void preset(std::string block, std::vector<std::pair<std::string, std::string>> properties) override {
    if (dialog_) dialog_->preset(block, std::move(properties));
  }
  void preset_many(std::vector<std::string> blocks, std::map<std::string, std::string> suggestions) override {
    if (dialog_) dialog_->preset_many(blocks, suggestions);
  }
  void set_catalog(Answer<CatalogPair> catalog) override {
    if (dialog_) dialog_->set_catalog(std::move(catalog));
  }
  // A failed read gives true as well: false means that the catalogue is still loading or the
  // dialog is gone.
  bool has_catalog() const override { return dialog_ && !dialog_->catalog().loading(); }
  void set_schemes(ReplaceSchemes schemes) override {
    if (dialog_) dialog_->set_schemes(std::move(schemes));
  }

 private:
  // Turns null when the dialog is destroyed, so a port that a caller has locked and still holds
  // does nothing from then on.
  QPointer<ReplaceDialog> dialog_;
};

BlockChoice BlockChoice::make(const tervane_block_assets::BlockNames* names, const std::string& id) {
  return {id, std::make_shared<const std::string>(names ? words::block_name(*names, id) : id)};
}

bool BlockChoice::matches(std::string_view query) const {
  // An empty query is found at position 0 of the name, so it matches every block.
  const std::string key = tervane_text::unicode_lower(query);
  return tervane_text::unicode_lower(*name).find(key) != std::string::npos ||
         tervane_text::unicode_lower(id).find(key) != std::string::npos;
}

namespace {

std::string selection_label(const ScopeBox& box) {
  // Both corners belong to the box, so low 0 and high 3 give 4. Widening to 64 bits before the
  // subtraction keeps distant corners from overflowing.
  auto side = [](std::int32_t low, std::int32_t high) { return static_cast<std::int64_t>(high) - low + 1; };
  return i18n::current_loader().format("studio-replace-selection", {{"x", side(box.min.x, box.max.x)},
                                                                    {"y", side(box.min.y, box.max.y)},
                                                                    {"z", side(box.min.z, box.max.z)}});
}

}  // namespace

ReplaceDialog::ReplaceDialog(ReplaceSetup setup, runtime::Worker worker)
    : setup_(std::move(setup)), worker_(std::move(worker)), port_(std::make_shared<Port>(this)) {
  follow(*submission_);
  // All regions stays at index 0, the default of scope_. The selection, when there is one, comes
  // last and starts out chosen.
  scopes_.push_back({Within{}, i18n::said("studio-replace-all-regions")});
  // With a single region its entry would only repeat the one for all regions.
  if (setup_.regions.size() >= 2) {
    for (const auto& region : setup_.regions) scopes_.push_back({Within{Within::Kind::Region, region, {}}, region});
  }
  if (setup_.slice) {
    scopes_.push_back({Within{Within::Kind::Slice, {}, *setup_.slice}, i18n::said("studio-replace-scope-slice")});
  }
  if (setup_.selection) {
    scopes_.push_back({Within{Within::Kind::Selection, {}, *setup_.selection}, selection_label(*setup_.selection)});
    scope_ = scopes_.size() - 1;
  }
  recent_ = setup_.schemes.recent;
  schemes_ = setup_.schemes.schemes;

  // The file is parsed once; every count shares it.
  if (worker_.pool && setup_.opened.bytes) {
    // The task holds its own share of the bytes, so closing the dialog cannot free them during the
    // parse.
    auto task = worker_.spawn([bytes = setup_.opened.bytes]() -> std::expected<std::shared_ptr<const UniversalSchematic>, std::string> {
      auto loaded = tervane_schematic::document::load_litematic(*bytes);
      if (!loaded) return std::unexpected(loaded.error().message());
      return std::make_shared<const UniversalSchematic>(std::move(*loaded));
    });
    // The dialog may close before the parse ends, so the callback checks a QPointer and drops the
    // result if it is null.
    task.when_finished([task, self = QPointer<ReplaceDialog>(this)]() mutable {
      auto outcome = task.take();
      if (!self) return;
      // The outer result tells whether the task itself came through, the inner one whether the
      // file could be parsed. Each failure brings its own text.
      if (outcome && *outcome) {
        self->document_.state = std::move(**outcome);
      } else {
        self->document_.state =
            typename LoadState<UniversalSchematic>::Failed{outcome ? outcome->error() : runtime::from_join(outcome.error()).message()};
      }
      self->refresh();
    });
  } else {
    // With no task to end it, Loading would last forever, so the state goes straight to Failed.
    document_.state = LoadState<UniversalSchematic>::Failed{"no file"};
  }
  if (!setup_.counts.empty()) add_row(setup_.counts.front().name, std::nullopt);
}

ReplaceDialog::~ReplaceDialog() {
  // Asks a count that is still running to stop, without waiting for it.
  if (running_stop_) running_stop_->store(true);
  // The QPointer is already null if the footer went with its window, and deleting null does
  // nothing.
  delete footer_.data();
}

std::weak_ptr<ReplacePort> ReplaceDialog::port() const { return port_; }

Row* ReplaceDialog::row_by_id(std::uint64_t id) {
  // The result points into rows_, so it is good only until a row is added or erased.
  auto found = std::ranges::find(rows_, id, &Row::id);
  return found == rows_.end() ? nullptr : &*found;
}

std::optional<std::size_t> ReplaceDialog::index_of(std::uint64_t id) const {
  auto found = std::ranges::find(rows_, id, &Row::id);
  if (found == rows_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - rows_.begin());
}

void ReplaceDialog::add_row(const std::string& source, const std::optional<Properties>& properties) {
  Row row;
  row.id = next_row_id_++;
  for (const auto& block : setup_.counts) {
    row.sources.push_back(BlockChoice::make(setup_.names.get(), block.name));
    // Keeps the first match. A source that the schematic lacks leaves the row without one, and
    // set_chips then finds no chips for it.
    if (!row.source && block.name == source) row.source = row.sources.size() - 1;
  }
  for (const auto& id : targets()) row.targets.push_back(BlockChoice::make(setup_.names.get(), id));
  // An empty but present property list still turns the switch off; only nullopt means any
  // properties.
  row.any_properties = !properties.has_value();
  rows_.push_back(std::move(row));
  ++shape_;
  // Must come after the push_back, since set_chips addresses the row by its index and drops the
  // chips for an index past the end.
  set_chips(rows_.size() - 1, source, properties.value_or(Properties{}));
}

void ReplaceDialog::set_chips(std::size_t row, const std::string& block, const Properties& presets) {
  std::vector<Chip> chips;
  auto found = std::ranges::find(setup_.counts, block, &tervane_schematic::stats::BlockCount::name);
  if (found != setup_.counts.end()) {
    // Gathers the distinct values of each key over all counted states of the block, so a chip
    // offers just what the schematic contains.
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    for (const auto& state : found->states) {
      for (const auto& [key, value] : state.properties) {
        auto property = std::ranges::find(seen, key, &std::pair<std::string, std::vector<std::string>>::first);
        if (property == seen.end()) {
          seen.emplace_back(key, std::vector<std::string>{});
          // emplace_back may move the storage, so the iterator is taken again before its use
          // below.
          property = seen.end() - 1;
        }
        if (std::ranges::find(property->second, value) == property->second.end()) property->second.push_back(value);
      }
    }
    std::ranges::stable_sort(seen, {}, &std::pair<std::string, std::vector<std::string>>::first);
    for (auto& [key, values] : seen) {
      // The values sort as text, so "10" comes before "2".
      std::ranges::sort(values);
      Chip chip{key, {}};
      chip.pick.options.push_back(i18n::said("studio-replace-any"));
      chip.pick.options.insert(chip.pick.options.end(), values.begin(), values.end());
      auto preset = std::ranges::find(presets, key, &std::pair<std::string, std::string>::first);
      if (preset != presets.end()) {
        // The search skips the first option, so a preset can only match a real value. With Any,
        // east, north, south, the preset "north" gives 2; a value not listed leaves 0, Any.
        auto at = std::find(chip.pick.options.begin() + 1, chip.pick.options.end(), preset->second);
        if (at != chip.pick.options.end()) chip.pick.chosen = static_cast<std::size_t>(at - chip.pick.options.begin());
      }
      chips.push_back(std::move(chip));
    }
  }
  if (row >= rows_.size()) return;
  rows_[row].chips = std::move(chips);
  ++shape_;
}

std::vector<std::string> ReplaceDialog::targets() const {
  std::vector<std::string> candidates;
  // While the catalogue loads, or after it failed, the schematic's own blocks stand in for it.
  if (auto catalog = catalog_.ready()) {
    for (const auto& [id, properties] : catalog->blocks()) candidates.push_back(id);
  } else {
    for (const auto& block : setup_.counts) candidates.push_back(block.name);
  }
  std::ranges::sort(candidates);
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<std::string> out;
  for (const auto& name : recent_) {
    // The binary search needs candidates sorted, and erasing one entry keeps that order. A recent
    // name that is not offered, or comes a second time, is no longer found and is skipped.
    auto at = std::ranges::lower_bound(candidates, name);
    if (at == candidates.end() || *at != name) continue;
    out.push_back(name);
    candidates.erase(at);
  }
  out.insert(out.end(), std::make_move_iterator(candidates.begin()), std::make_move_iterator(candidates.end()));
  return out;
}

bool ReplaceDialog::refill_targets() {
  std::vector<BlockChoice> list;
  for (const auto& id : targets()) list.push_back(BlockChoice::make(setup_.names.get(), id));
  bool took_wanted = false;
  for (auto& row : rows_) {
    std::optional<std::string> keep;
    // The choice is carried over by id, since the same index can mean another block in the new
    // list. A wanted target counts only for a row without a choice.
    if (const auto* current = row.target_id()) {
      keep = *current;
    } else if (row.wanted_target && std::ranges::find(list, *row.wanted_target, &BlockChoice::id) != list.end()) {
      keep = row.wanted_target;
      took_wanted = true;
    }
    row.targets = list;
    row.target.reset();
    if (keep) {
      auto at = std::ranges::find(row.targets, *keep, &BlockChoice::id);
      if (at != row.targets.end()) row.target = static_cast<std::size_t>(at - row.targets.begin());
    }
  }
  ++shape_;
  return took_wanted;
}

void ReplaceDialog::settle_targets() {
  // The flag is cleared before anything is announced, so a render that calls back in here returns
  // at once instead of looping.
  if (!std::exchange(targets_stale_, false)) return;
  // A wanted target that was taken changes what the rows replace, so it needs a new count;
  // otherwise a redraw is enough.
  if (refill_targets()) {
    refresh();
  } else {
    emit changed();
  }
}

void ReplaceDialog::set_catalog(Answer<CatalogPair> result) {
  // The first catalogue of the pair wins and the second is the fallback. With neither, the state
  // is Failed with no text.
  if (result && (result->first || result->second)) {
    catalog_.state = result->first ? result->first : result->second;
  } else {
    catalog_.state = LoadState<BlockCatalog>::Failed{result ? std::string() : result.error()};
  }
  targets_stale_ = true;
  refresh();
}

void ReplaceDialog::edited() {
  current_scheme_.reset();
  refresh();
}

void ReplaceDialog::choose_source(std::uint64_t id, std::size_t index) {
  auto at = index_of(id);
  if (!at || index >= rows_[*at].sources.size()) return;
  rows_[*at].source = index;
  // The old chips belong to the former block, so they are rebuilt with every pick on Any; the
  // any-properties switch stays as it was.
  set_chips(*at, rows_[*at].sources[index].id, {});
  edited();
}

void ReplaceDialog::choose_target(std::uint64_t id, std::size_t index) {
  Row* row = row_by_id(id);
  if (!row) return;
  if (index < row->targets.size()) row->target = index;
  edited();
}

void ReplaceDialog::choose_chip(std::uint64_t id, std::size_t chip, std::size_t option) {
  Row* row = row_by_id(id);
  if (!row || chip >= row->chips.size() || option >= row->chips[chip].pick.options.size()) return;
  row->chips[chip].pick.chosen = option;
  edited();
}

void ReplaceDialog::toggle_any(std::uint64_t id) {
  Row* row = row_by_id(id);
  if (!row) return;
  row->any_properties = !row->any_properties;
  // The picks are kept; the shape rises because the chips appear or vanish with the switch.
  ++shape_;
  edited();
}

void ReplaceDialog::remove_row(std::uint64_t id) {
  auto at = index_of(id);
  // The user cannot remove the last row.
  if (!at || rows_.size() < 2) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*at));
  ++shape_;
  edited();
}

void ReplaceDialog::add_row_key() {
  if (setup_.counts.empty() || busy()) return;
  std::set<std::string> used;
  for (const auto& row : rows_) {
    if (const auto* source = row.source_id()) used.insert(*source);
  }
  // Falls back to the first counted block when every block already has a row. With stairs and
  // stone in use, the next block in count order is taken.
  std::string source = setup_.counts.front().name;
  for (const auto& block : setup_.counts) {
    if (!used.contains(block.name)) {
      source = block.name;
      break;
    }
  }
  add_row(source, std::nullopt);
  edited();
}

void ReplaceDialog::choose_scope(std::size_t index) {
  if (index >= scopes_.size()) return;
  scope_ = index;
  edited();
}

void ReplaceDialog::remove_all_rows() {
  // Ids are not handed out anew afterwards, so a late event for a cleared row finds nothing. The
  // caller must refresh.
  rows_.clear();
  ++shape_;
}

std::string state_text(const std::string& block,
                       const std::vector<tervane_core::worlds::schematic_ops::schemes::PropertyPair>& properties) {
  // No empty brackets for a plain block; facing=north and half=top give
  // "id[facing=north,half=top]", in the order passed in.
  if (properties.empty()) return block;
  std::string out = block + "[";
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (i > 0) out += ",";
    out += properties[i].name + "=" + properties[i].value;
  }
  return out + "]";
}

}  // namespace tervane_ui::schematic_studio::dialogs::replace
