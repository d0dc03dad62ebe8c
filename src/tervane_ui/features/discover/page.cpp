/*
 * Turns control changes into searches and filter loads, runs them as background jobs and writes
 * their answers into `state_`. Most control changes go through `change_query()`, which updates
 * query and preferences, redraws and then calls `search()`. Late answers are not cancelled but
 * recognised: a search by its generation number, a filter load by the source it asked for.
 * `state_changed()` announces each redraw, and `remembered` goes out when the preferences to be
 * saved differ. The typed text lives in `input_`, apart from the query, until a change picks it
 * up.
 */
#include "tervane_ui/features/discover/page.hpp"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/features/discover/page_job.hpp"
#include "tervane_ui/features/discover/queries.hpp"
#include "tervane_ui/features/discover/search.hpp"
#include "tervane_ui/photosensitivity.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::discover {
namespace {

constexpr std::string_view epilepsy = "epilepsy_triggers";

std::uint64_t now_seconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

bool holds(const std::vector<std::string>& list, std::string_view key) {
  return std::ranges::find(list, key) != list.end();
}

// Hiding needs the source to leave out given projects for the kind; a model without
// abilities allows it.
bool hiding_allowed(const model::FilterModel& filters, model::ProjectKind kind) {
  if (filters.abilities.empty()) return true;
  // Once the model lists abilities, a kind without an entry can't hide projects.
  const auto* own = filters.abilities_of(kind);
  return own && own->hide_projects;
}

}  // namespace

Discover::Discover(QObject* parent) : Feature(parent) {}

void Discover::state_changed() {
  // Comes before the signal, so that views drawn in answer to it already have the new marks.
  sync_details();
  ++redraws_;
  emit changed();
}

void Discover::refresh_installed() {
  ++installed_refreshed_;
  reload_installed();
}

void Discover::search(const DiscoverQuery& query) {
  // The first search needs the choices too, unless they are there already.
  if (!filters_asked_ && !state_.filters.loaded && !state_.filters.failed) load_filters();
  // Each search takes the next number. If search 5 starts while 4 is running, the answer to 4
  // finds 5 here and leaves the rows alone, whichever comes back first.
  const std::uint64_t stamp = ++search_generation_;
  // Gathered on the UI thread, because the job gets only the service and these inputs, not the
  // page.
  SearchInputs inputs{.query = query,
                      .provided = state_.provided(),
                      .model = state_.filters,
                      .hidden = {},
                      .hide = false,
                      .hidden_current = false,
                      .browse_game = state_.browse_game,
                      .kind = query.kind};
  const bool allowed = hiding_allowed(state_.filters, query.kind);
  // Modpacks become games of their own, so their hide choice is a preference and the projects to
  // hide are known from the state. Other kinds hide per query, and only while browsing for a game
  // that still has a card.
  if (query.kind == model::ProjectKind::modpack) {
    inputs.hide = state_.preferences.hide_installed_modpacks && allowed;
    inputs.hidden = state_.installed_projects();
    inputs.hidden_current = true;
  } else {
    inputs.hide = query.hide_installed && state_.browse_card() != nullptr && allowed;
    for (const auto& entry : state_.installed) inputs.hidden.push_back(entry.first);
    // The marks are loaded by another run; until they name this game, kind and source they are
    // read afresh.
    inputs.hidden_current = false;
  }
  // Without a worker the status stays as the caller left it; the new generation number is still
  // taken.
  if (!has_worker()) return;
  job([service = worker().service,
       inputs = std::move(inputs)]() mutable { return search_body(*service, std::move(inputs)); },
      [stamp, query](Discover& page, tervane_core::Result<tervane_core::content::SearchPage> answer) {
        if (stamp != page.search_generation_) return;  // a newer search owns the rows
        auto& state = page.state_;
        if (answer) {
          // Read once, so all rows of an answer are measured against the same moment.
          const auto now = now_seconds();
          state.rows.clear();
          state.rows.reserve(answer->hits.size());
          std::vector<std::pair<std::string, std::string>> summaries;
          summaries.reserve(answer->hits.size());
          for (const auto& hit : answer->hits) {
            state.rows.push_back(search_row(hit, now, query, state.filters));
            summaries.emplace_back(hit.id, hit.summary);
          }
          // The total is the number the source reports, not the number of rows received.
          state.status = {SearchStatus::Loaded{answer->total}};
          // Uses the stamp and source of this search, so a summary answer can be matched to these
          // rows. The rows are filled in before it is asked.
          page.request_summaries(stamp, query.source, std::move(summaries));
        } else if (answer.error().kind() == tervane_core::ServiceError::Kind::NoContentSource) {
          // Having no source is a state of its own, not an error. Both cases empty the rows, so
          // old results don't stay under the message.
          state.rows.clear();
          state.status = {SearchStatus::NoSource{}};
        } else {
          state.rows.clear();
          state.status = {SearchStatus::Failed{std::string(answer.error().message())}};
        }
        page.state_changed();
      });
}

void Discover::reload_filters() {
  if (filters_asked_) load_filters();
}

void Discover::load_filters() {
  ++filters_loaded_;
  if (!has_worker()) return;
  // Set only once a worker exists; a load tried without one leaves the next search free to ask
  // again.
  filters_asked_ = true;
  std::string requested = state_.query.source;
  job([service = worker().service,
       requested]() -> tervane_core::Result<FilterBundle> { return filter_body(*service, requested); },
      [requested](Discover& page, tervane_core::Result<FilterBundle> answer) {
        auto& state = page.state_;
        if (!answer) {
          state.filters = model::FilterModel::failure(std::string(answer.error().message()));
          page.state_changed();
          return;
        }
        // The source list is taken even if the user has switched source meanwhile. The filters
        // below belong to the requested source and are dropped in that case.
        state.sources = std::move(answer->sources);
        if (state.query.source != requested) {  // the user chose another source meanwhile
          page.state_changed();
          return;
        }
        // The answer may settle on another source than the one asked for; the query follows it
        // before its filters are stored.
        if (answer->chosen != state.query.source) state.query.source = answer->chosen;
        if (answer->filters) {
          state.filters = model::FilterModel::from_core(*answer->filters);
        } else if (answer->filters.error().kind() == tervane_core::ServiceError::Kind::NoContentSource) {
          // No text here: there is no error to show, only no source to ask.
          state.filters = model::FilterModel::failure(std::nullopt);
        } else {
          state.filters = model::FilterModel::failure(std::string(answer->filters.error().message()));
        }
        page.state_changed();
        // Searches again when the answer changed something, now with the filters above in place.
        // The new generation makes the earlier search stale.
        if (answer->changed) page.search(state.query);
      });
}

void Discover::change_query(const DiscoverChange& change, QWidget* window) {
  // Opening or closing the advanced part is only a remembered choice: it redraws and is saved, but
  // starts no search.
  if (const auto* open = std::get_if<DiscoverChange::AdvancedOpen>(&change.value)) {
    auto next = state_.preferences;
    next.advanced_open = open->open;
    if (next == state_.preferences) return;
    state_.preferences = next;
    state_changed();
    emit remembered(state_.preferences);
    return;
  }
  DiscoverQuery typed = state_.query;
  // Text typed but not yet searched joins any other change. Without controls the query keeps its
  // own text.
  if (input_) typed.text = *input_;
  const auto before = state_.preferences;
  auto preferences = before;
  bool source_changed = false;
  bool kind_changed = false;
  // For modpacks `search()` reads this choice from the preferences, not from the query. The kind
  // tested is the one before the change.
  if (std::holds_alternative<DiscoverChange::HideInstalled>(change.value) &&
      typed.kind == model::ProjectKind::modpack) {
    preferences.hide_installed_modpacks = std::get<DiscoverChange::HideInstalled>(change.value).hide;
  }
  if (const auto* source = std::get_if<DiscoverChange::Source>(&change.value)) {
    preferences.source = source->id;
    // Choosing the current source again is no change, so filters and marks stay.
    source_changed = source->id != typed.source;
  }
  if (const auto* kind = std::get_if<DiscoverChange::Kind>(&change.value)) kind_changed = kind->kind != typed.kind;
  auto next = model::apply(typed, change);
  preferences.advanced_exclusions = merge_advanced(preferences.advanced_exclusions, next.exclusions, next.kind);
  // Has to be worked out before `state_.query` is replaced below. The note opens only if this
  // change adds the exclusion: not if the old query or the remembered exclusions had it already,
  // and not after it was dismissed for good.
  const bool warn = holds(next.exclusions, epilepsy) && !holds(state_.query.exclusions, epilepsy) &&
                    !holds(before.advanced_exclusions, epilepsy) && !before.photosensitivity_warning_dismissed;
  state_.query = next;
  state_.status = {SearchStatus::Searching{}};
  state_.preferences = preferences;
  // Filters and marks belong to the old source and would be wrong for the new one.
  if (source_changed) {
    state_.filters = {};
    state_.installed.clear();
  }
  // Redraws before any work starts, so the page shows Searching at once.
  state_changed();
  // `search()` loads filters only if they were never asked for, so a new source has to ask here.
  if (source_changed) load_filters();
  if (kind_changed) {
    // Safe to empty only now, since the typed text was read into the query at the top.
    reset_controls();
    reload_installed();
  }
  if (preferences != before) emit remembered(preferences);
  search(next);
  if (warn) {
    // Counted without a window too, although the note itself needs one.
    ++warnings_opened_;
    if (window) {
      photosensitivity::warn(
          [page = QPointer<Discover>(this)] {
            if (page) page->dismiss_photosensitivity_warning();
          },
          window);
    }
  }
}

void Discover::handle(const DiscoverIntent& intent, QWidget* window) {
  if (const auto* install = std::get_if<DiscoverIntent::Install>(&intent.value)) {
    // `this->` is needed because the local `install` hides the method of that name.
    this->install(install->kind, install->source, install->project, install->title, install->version, window);
  } else if (const auto* update = std::get_if<DiscoverIntent::Update>(&intent.value)) {
    update_installed(update->kind, update->source, update->project, update->title, update->file_name, update->version);
  } else if (std::holds_alternative<DiscoverIntent::SearchAgain>(intent.value)) {
    // Repeats the stored query; text typed since then is not taken in.
    search(state_.query);
  } else if (const auto* copy = std::get_if<DiscoverIntent::CopyLink>(&intent.value)) {
    toast::copy_text(copy->link);
    toast::post(toast::Toast::info(copy->message));
  } else if (const auto* open = std::get_if<DiscoverIntent::Open>(&intent.value)) {
    // The page keeps only a weak handle, so the view lives on only if a receiver of the signal
    // keeps the project.
    emit opened(open_project(open->kind, open->source, open->project));
  }
}

void Discover::replace_state(DiscoverState state) {
  // The search generation stays the same, so a search still running can write its answer over the
  // new state.
  state_ = std::move(state);
  state_changed();
}

void Discover::remember_view(std::uint8_t key, std::uint32_t value) {
  view_memory_[key] = value;
  state_changed();
}

void Discover::ensure_controls() {
  // An empty text, unlike none, means that the controls exist. Text already typed is kept.
  if (!input_) input_ = std::string();
}

void Discover::reset_controls() {
  // Without controls there is nothing to reset, and the counter stays as it is.
  if (!input_) return;
  input_ = std::string();
  ++controls_resets_;
}

void Discover::type_text(std::string text, QWidget* window) {
  ensure_controls();
  input_ = std::move(text);
  // Tested after the new text is stored. With a query for "sod", emptying the input searches at
  // once; emptying it again does nothing, as the query's text is empty by then.
  if (text_was_cleared()) change_query({DiscoverChange::Page{0}}, window);
}

bool Discover::text_was_cleared() const { return input_ && input_->empty() && !state_.query.text.empty(); }

bool Discover::set_inputs(std::vector<live::LibraryCard> cards, std::optional<std::string> current_game,
                          bool translate) {
  if (cards == state_.cards && current_game == state_.current_game && translate == state_.translate) return false;
  // These comparisons, and the install target, must be taken before the new values overwrite the
  // old ones.
  const bool game_changed = current_game != state_.current_game;
  const auto target_before = detail_target();
  const bool switched_off = state_.translate && !translate;
  const bool switched_on = !state_.translate && translate;
  state_.cards = std::move(cards);
  state_.current_game = std::move(current_game);
  state_.translate = translate;
  if (switched_off) {
    // Requests still running carry the older count, so their answers are dropped instead of
    // filling the rows again.
    ++translation_offs_;
    for (auto& row : state_.rows) row.summary_translation.reset();
  }
  if (game_changed) {
    // The marks name the old game's files: until the new game's answer they show nothing.
    state_.installed.clear();
    // Browsing is tied to one game. If it was for game A and the current game becomes B, the tie
    // ends and the same query runs again without it.
    if (state_.browse_game && state_.browse_game != state_.current_game) {
      state_.browse_game.reset();
      search(state_.query);
    }
    reload_installed();
  }
  // Compared by result, because a change of the cards alone can also change or remove the target.
  if (detail_target() != target_before) retarget_details();
  state_changed();  // the views take the new switch first, so their queries carry its generation
  if (switched_on) {
    request_shown_summaries();
    request_detail_summaries();
  }
  return true;
}

void Discover::browse_for(const std::string& game, model::ProjectKind kind) {
  state_.browse_game = game;
  // Starts over from the remembered choices; filters and text of the previous query don't carry
  // over to the game.
  state_.query = fresh_query(kind, state_.preferences);
  state_.rows.clear();
  state_.status = {SearchStatus::Searching{}};
  if (input_) {
    // A new query starts with an empty input, and `change_query` reads the input.
    input_ = std::string();
    ++controls_resets_;
  }
  // Goes through the common path for its redraw and search. The query already holds the new kind,
  // so no kind change is seen there.
  change_query({DiscoverChange::Page{0}});
}

void Discover::leave_browse_context() {
  // Counts each call, even when there was no game to leave.
  ++left_;
  if (!state_.browse_game) return;
  state_.browse_game.reset();
  state_.query = fresh_query(model::ProjectKind::modpack, state_.preferences);
  state_.rows.clear();
  // Idle rather than Searching: nothing is asked now, and the next `shown()` starts the search.
  state_.status = {SearchStatus::Idle{}};
  // The fresh query has no text: the next change must not search with the old one.
  reset_controls();
  state_changed();
}

void Discover::shown() {
  ++shown_;
  QMetaObject::invokeMethod(
      this,
      [page = QPointer<Discover>(this)] {
        // Tested when the queued call runs, not when it is posted. If the page is shown twice in a
        // row, the first call sets Searching and the second one stops here.
        if (!page || !page->state_.status.is<SearchStatus::Idle>()) return;
        page->state_.status = {SearchStatus::Searching{}};
        page->state_changed();
        // Asked first, so that with a worker the search below doesn't load the filters a second
        // time.
        page->load_filters();
        page->search(page->state_.query);
      },
      Qt::QueuedConnection);
}

void Discover::apply_preferences(tervane_core::settings::DiscoverPreferences preferences) {
  // The query follows the preferences only until the first search; after that the user's current
  // one is left alone. `remembered` is not emitted, as the record comes from the caller.
  if (state_.status.is<SearchStatus::Idle>()) state_.query = fresh_query(state_.query.kind, preferences);
  state_.preferences = std::move(preferences);
  state_changed();
}

void Discover::remember(const std::function<void(tervane_core::settings::DiscoverPreferences&)>& change) {
  // Works on a copy, so the other overload can compare it with the current record and stay silent
  // if nothing differs.
  auto next = state_.preferences;
  change(next);
  remember(std::move(next));
}

void Discover::remember(tervane_core::settings::DiscoverPreferences preferences) {
  if (preferences == state_.preferences) return;
  state_.preferences = std::move(preferences);
  state_changed();
  emit remembered(state_.preferences);
}

void Discover::dismiss_photosensitivity_warning() {
  // `change_query()` checks this flag before it opens the note. A second dismissal changes nothing
  // and so isn't announced.
  remember([](tervane_core::settings::DiscoverPreferences& preferences) {
    preferences.photosensitivity_warning_dismissed = true;
  });
}

}  // namespace tervane_ui::features::discover
