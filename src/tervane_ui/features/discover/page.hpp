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
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/features/discover/install.hpp"
#include "tervane_ui/features/discover/model/query.hpp"
#include "tervane_ui/features/discover/project_detail/project_detail_view.hpp"
#include "tervane_ui/features/discover/state.hpp"
#include "tervane_ui/features/feature.hpp"

class QWidget;

namespace tervane_ui::platform {
class FilePanels;
}

namespace tervane_ui::features::discover {

// The game, kind and source the installed marks were last asked for.
struct InstalledKey {
  std::string game;
  model::ProjectKind kind = model::ProjectKind::mod;
  std::string source;
  bool operator==(const InstalledKey&) const = default;
};

using model::DiscoverChange;
using model::DiscoverQuery;

// An opened project as the shell shows it and keeps it in its history; the view lives as long
// as one of these holds it.
struct OpenedProject {
  std::string source;
  std::string project_id;
  std::shared_ptr<project_detail::ProjectDetailView> view;
  model::ProjectKind kind = model::ProjectKind::mod;
  bool operator==(const OpenedProject&) const = default;
};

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
  // The plug-ins changed: filter choices the page has asked for are asked again. Until the page
  // first needs them (its first show or search) nothing is asked, so start-up sends no request.
  void reload_filters();
  // `window` hosts the dependency prompt of a mod's install.
  void handle(const DiscoverIntent& intent, QWidget* window = nullptr);

  // --- installs, updates and saved versions ---
  // A modpack becomes a new game; anything else goes into the current game, a mod after its
  // dependency check (and the prompt when the check reports anything).
  void install(model::ProjectKind kind, std::string source, std::string project, std::string title,
               std::optional<std::string> version, QWidget* window);
  void run_install(InstallRequest request, std::string game_name, std::string title);
  void update_installed(model::ProjectKind kind, std::string source, std::string project, std::string title,
                        std::string file_name, std::string version);
  // Asks for the destination with the save panel, then downloads the version's file there.
  void save_version_as(std::string source, std::string project, std::string version, const std::string& file_name,
                       std::string title);
  // The save panel; none: the system's.
  void set_file_panels(platform::FilePanels* panels) { panels_ = panels; }

  // --- opened projects (open.cpp) ---
  // Every call makes a new view and loads its detail in the background; without a worker the
  // view stays loading. The page keeps the view only weakly.
  OpenedProject open_project(model::ProjectKind kind, const std::string& source, const std::string& project);
  // The current game as detail views install into it; none when it left the library.
  std::optional<project_detail::InstallTarget> detail_target() const;
  void retarget_details();
  // What a view asked, with the kind it was opened with.
  void handle_detail(const project_detail::DetailIntent& intent, const std::string& source, const std::string& project,
                     model::ProjectKind kind, QWidget* window);
  // The views opened and not yet pruned, with their project ids, in opening order.
  const std::vector<std::pair<std::weak_ptr<project_detail::ProjectDetailView>, std::string>>& details() const {
    return details_;
  }
  // The view the shell draws now (it sets this on every draw).
  void set_shown_detail(const project_detail::ProjectDetailView* view) { shown_detail_ = view; }
  const project_detail::ProjectDetailView* shown_detail() const { return shown_detail_; }

  // --- translations (translation.cpp); the core decides whether anything is translated ---
  // One request for these (project id, summary) pairs; the answer fills the rows only while
  // `generation` is still the current search's and translation was not switched off since.
  // Nothing is sent for an empty list.
  void request_summaries(std::uint64_t generation, const std::string& source,
                         std::vector<std::pair<std::string, std::string>> items);
  // The rows of the query's source.
  void request_shown_summaries();
  // The view's summary, when it has a query (translation on, loaded).
  void request_detail_summary(const std::shared_ptr<project_detail::ProjectDetailView>& view);
  void request_detail_summaries();
  // The body a view asked for, answered to that view alone. While it runs a watch checks every
  // 600 ms (on the worker's timers) that the view is still shown and waiting, and otherwise
  // stops the work and frees the view's key.
  void translate_body(const project_detail::DetailIntent::Translate& ask,
                      const std::weak_ptr<project_detail::ProjectDetailView>& asking);
  std::uint64_t summary_requests() const { return summary_requests_; }
  std::uint64_t detail_summary_requests() const { return detail_summary_requests_; }
  std::uint64_t body_requests() const { return body_requests_; }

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
  void forget_installed() {
    ++installed_forgotten_;
    installed_key_.reset();
  }
  void refresh_installed();
  int times_left() const { return left_; }
  int times_shown() const { return shown_; }
  int installed_forgotten() const { return installed_forgotten_; }
  int installed_refreshed() const { return installed_refreshed_; }
  int filters_loaded() const { return filters_loaded_; }
  // Reloads of the installed marks, asked or after a job.
  std::uint64_t installed_reloads() const { return installed_reloads_; }
  // Look-ups of the installed marks started, and dependency checks started.
  std::uint64_t installed_lookups() const { return installed_lookups_; }
  std::uint64_t dependency_checks() const { return dependency_checks_; }
  const std::optional<InstalledKey>& installed_key() const { return installed_key_; }
  std::uint64_t redraws() const { return redraws_; }
  std::uint64_t warnings_opened() const { return warnings_opened_; }
  std::uint64_t controls_resets() const { return controls_resets_; }

 signals:
  void remembered(const tervane_core::settings::DiscoverPreferences& preferences);
  void lists_changed();
  // The page asks to be drawn again.
  void changed();
  // A result card opened a project: the shell shows it.
  void opened(const tervane_ui::features::discover::OpenedProject& project);

 private:
  // Runs core work; after the apply step the installed marks are reloaded. With `notify` the
  // page announces `lists_changed` at every busy tick and once after the apply step.
  template <class Work, class Apply>
  void job(Work work, Apply apply, std::optional<toast::Toast> start = std::nullopt, bool notify = false);
  void state_changed();
  void reload_installed();
  void reset_controls();
  // Drops the views that are gone and hands the live ones the page's marks, tags and switch.
  void sync_details();

  DiscoverState state_;
  ViewMemory view_memory_;
  std::uint64_t search_generation_ = 0;
  std::optional<std::string> input_;
  int left_ = 0;
  int shown_ = 0;
  int installed_forgotten_ = 0;
  int installed_refreshed_ = 0;
  int filters_loaded_ = 0;
  bool filters_asked_ = false;
  std::uint64_t installed_reloads_ = 0;
  std::uint64_t redraws_ = 0;
  std::uint64_t warnings_opened_ = 0;
  std::uint64_t controls_resets_ = 0;
  std::uint64_t installed_lookups_ = 0;
  std::uint64_t dependency_checks_ = 0;
  std::uint64_t summary_requests_ = 0;
  std::uint64_t detail_summary_requests_ = 0;
  std::uint64_t body_requests_ = 0;
  // Counts the switches of translation from on to off: a summary asked before one is dropped.
  std::uint64_t translation_offs_ = 0;
  std::optional<InstalledKey> installed_key_;
  platform::FilePanels* panels_ = nullptr;
  std::vector<std::pair<std::weak_ptr<project_detail::ProjectDetailView>, std::string>> details_;
  const project_detail::ProjectDetailView* shown_detail_ = nullptr;
};

}  // namespace tervane_ui::features::discover
