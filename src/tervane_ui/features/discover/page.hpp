// The Discover page's controller: its state, searches and filter loads run in the background
// with only the newest answer shown, every control change turned into a new query, the browse
// context locked to one game, and the remembered choices.
//
//   discover.set_worker(worker);
//   discover.shown();                                   // the first showing searches once
//   discover.change_query({DiscoverChange::Kind{ProjectKind::shader}}, window);
//   connect(&discover, &Discover::remembered, ...);     // the wiring saves the preferences
//
// Stale answers are recognised where they arrive (a generation compared on the UI thread),
// never by cancelling. Without a worker nothing is searched. UI thread only.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/features/discover/model/query.hpp"
#include "tervane_ui/features/discover/state.hpp"
#include "tervane_ui/features/feature.hpp"

class QWidget;

namespace tervane_ui::features::discover {

using model::DiscoverChange;
using model::DiscoverQuery;

class Discover final : public Feature {
  Q_OBJECT

 public:
  explicit Discover(QObject* parent = nullptr);

  const DiscoverState& state() const { return state_; }
  // Replaces the whole state and redraws (tests, benchmarks and the review tool's scenes).
  void replace_state(DiscoverState state);
  std::uint64_t search_generation() const { return search_generation_; }

  // --- searching (runs a job; only the newest search's answer is applied) ---
  void search(const DiscoverQuery& query);
  // Applies the change to the query (the typed text included) and searches; `window` hosts
  // the photosensitivity note when the change turns that exclusion on.
  void change_query(const DiscoverChange& change, QWidget* window = nullptr);
  void load_filters();
  void handle(const DiscoverIntent& intent);

  // --- the search input (none until the page made its controls) ---
  void ensure_controls();
  bool has_controls() const { return input_.has_value(); }
  // A text change of the input: clearing it searches at once, typing does not.
  void type_text(std::string text, QWidget* window = nullptr);
  // Enter in the input: the typed text from the first page.
  void press_enter(QWidget* window = nullptr) { change_query({DiscoverChange::Page{0}}, window); }
  bool text_was_cleared() const;
  const std::optional<std::string>& input_text() const { return input_; }

  // --- the views' small remembered values; every one redraws ---
  const ViewMemory& view_memory() const { return view_memory_; }
  void remember_view(std::uint8_t key, std::uint32_t value);
  void redraw() { state_changed(); }

  // --- live inputs from the shell; false (and no redraw) when nothing changed ---
  bool set_inputs(std::vector<live::LibraryCard> cards, std::optional<std::string> current_game, bool translate);

  // --- browse context and remembered choices ---
  void browse_for(const std::string& game, model::ProjectKind kind);
  void leave_browse_context();
  // Deferred to after the current event; searches once when nothing was asked yet.
  void shown();
  void apply_preferences(tervane_core::settings::DiscoverPreferences preferences);
  const tervane_core::settings::DiscoverPreferences& preferences() const { return state_.preferences; }
  void remember(const std::function<void(tervane_core::settings::DiscoverPreferences&)>& change);
  // Replaces the whole record (announced when it differs).
  void remember(tervane_core::settings::DiscoverPreferences preferences);
  // The photosensitivity note's "don't show again".
  void dismiss_photosensitivity_warning();

  // The live feed's nudges: the current game changed (the installed marks are stale), the
  // installed marks may be out of date. The counters tell what the shell asked.
  void forget_installed() { ++installed_forgotten_; }
  void refresh_installed();
  int times_left() const { return left_; }
  int times_shown() const { return shown_; }
  int installed_forgotten() const { return installed_forgotten_; }
  int installed_refreshed() const { return installed_refreshed_; }
  int filters_loaded() const { return filters_loaded_; }
  // Reloads of the installed marks, asked or after a job.
  std::uint64_t installed_reloads() const { return installed_reloads_; }
  std::uint64_t redraws() const { return redraws_; }
  std::uint64_t warnings_opened() const { return warnings_opened_; }
  std::uint64_t controls_resets() const { return controls_resets_; }

 signals:
  void remembered(const tervane_core::settings::DiscoverPreferences& preferences);
  void lists_changed();
  // The page asks to be drawn again.
  void changed();

 private:
  // Runs core work without toasts; after the apply step the installed marks are reloaded.
  template <class Work, class Apply>
  void job(Work work, Apply apply);
  void state_changed();
  void reload_installed();
  void reset_controls();

  DiscoverState state_;
  ViewMemory view_memory_;
  std::uint64_t search_generation_ = 0;
  std::optional<std::string> input_;
  int left_ = 0;
  int shown_ = 0;
  int installed_forgotten_ = 0;
  int installed_refreshed_ = 0;
  int filters_loaded_ = 0;
  std::uint64_t installed_reloads_ = 0;
  std::uint64_t redraws_ = 0;
  std::uint64_t warnings_opened_ = 0;
  std::uint64_t controls_resets_ = 0;
};

}  // namespace tervane_ui::features::discover
