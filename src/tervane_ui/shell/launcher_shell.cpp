/*
 * Joins the launcher's features, pages and bottom bar into one widget and carries events between
 * them. A feature that changes something asks for the lists to be read again; they come back in
 * live_model_, and live_changed hands them to the features and redraws. What the user picks goes
 * out as a live intent or to the launch feature. redraw chooses the visible page from the
 * navigation's location, fills Home when it is the one showing, and refreshes the bar. with_worker
 * must come before follow_launcher, which does nothing without a pool and a service.
 */
#include "tervane_ui/shell/launcher_shell.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_ui/features/accounts/view.hpp"
#include "tervane_ui/features/discover/project_detail/detail_page.hpp"
#include "tervane_ui/features/discover/discover_view.hpp"
#include "tervane_ui/features/activity/view.hpp"
#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/event.hpp"
#include "tervane_ui/features/settings/view.hpp"
#include "tervane_ui/home/sections.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/instance_detail/panels/overview.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/navigation/bar.hpp"
#include "tervane_ui/placeholders/placeholders.hpp"
#include "tervane_ui/live/home.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/shell/feed/context.hpp"
#include "tervane_ui/shell/feed/feed.hpp"
#include "tervane_ui/shell/feed/lists.hpp"
#include "tervane_ui/shell/render.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell {
namespace {

// The key's text as the shortcut table names it; empty for keys the shell never handles.
std::string key_text(const QKeyEvent& event) {
  // Keys are matched by code because Ctrl can turn event.text() into a control character; Ctrl
  // with the left bracket, for example, may arrive as the escape character.
  switch (event.key()) {
    case Qt::Key_BracketLeft:
      return "[";
    case Qt::Key_BracketRight:
      return "]";
    case Qt::Key_Comma:
      return ",";
    case Qt::Key_Escape:
      return "escape";
    default:
      break;
  }
  // Qt numbers the digit keys in a row, so Key_5 minus Key_0 is 5 and gives "5", whatever text the
  // modifiers produce.
  if (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9) return std::string(1, char('0' + (event.key() - Qt::Key_0)));
  return event.text().toStdString();
}

// A route's stand-by page: its placeholder in a column that fills the area, centred, with room
// at the top and above the veil.
QWidget* placeholder_column(Route route) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  const int side = static_cast<int>(kit::rem(2.0f));
  // The larger bottom margin lifts the centre: in a column 700 px tall the free area runs from 34
  // to 604, so its middle is at 319, not 350.
  layout->setContentsMargins(side, 34, side, 96);
  layout->addStretch(1);
  layout->addWidget(placeholders::render(route), 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return column;
}

}  // namespace

// What the bar is given to show, its callbacks aside, with the look and language it is shown in.
struct LauncherShell::BarShown {
  Route route = Route::Home;
  std::uint32_t activity = 0;
  std::string title;
  bool can_back = false;
  bool can_forward = false;
  std::optional<std::pair<std::string, bool>> update;  // the version, whether a game runs
  std::optional<std::vector<navigation::AccountChoice>> accounts;
  std::optional<std::vector<navigation::InstanceChoice>> games;
  std::optional<navigation::InstanceChoice> current_game;
  // The look and the language belong to the comparison as well. A theme or language change makes
  // the bar lay itself out again even when its lists are the same.
  theme::spec::Body tokens;
  theme::tokens::ComponentTheme theme;
  std::uint32_t texts = 0;
  // Compares every member, so a field added here takes part by itself, provided the constructor
  // below fills it.
  bool operator==(const BarShown&) const = default;

  explicit BarShown(const navigation::BarSpec& spec)
      : route(spec.route),
        activity(spec.activity.count),
        title(spec.leading.title),
        can_back(spec.leading.can_back),
        can_forward(spec.leading.can_forward),
        tokens(kit::body()),
        theme(kit::context().component),
        texts(i18n::generation()) {
    // Copies the values and leaves the restart callback behind, since std::function objects cannot
    // be compared with each other. The accounts and games below are treated the same way, and stay
    // empty while their lists are not loaded.
    if (spec.leading.update) update.emplace(spec.leading.update->version, spec.leading.update->game_running);
    if (spec.account) accounts = spec.account->choices;
    if (spec.instance) {
      games = spec.instance->choices;
      current_game = spec.instance->current;
    }
  }
};

// Builds the features first, then wires their events, then makes the widgets, because pages and
// bar read from the features. The closing redraw needs the page stack, the veil, the bar and
// bar_shown_ to exist.
LauncherShell::LauncherShell(QWidget* parent)
    : QWidget(parent),
      discover_(std::make_unique<features::discover::Discover>()),
      new_game_(std::make_unique<features::new_game::NewGame>()),
      library_(std::make_unique<features::library::Library>()),
      activity_(std::make_unique<features::activity::Activity>()),
      settings_(std::make_unique<features::settings::Settings>()),
      accounts_(std::make_unique<features::accounts::Accounts>()),
      game_(std::make_unique<features::game::Game>()),
      launch_(std::make_unique<features::launch::Launch>()) {
  setObjectName(QStringLiteral("tervane-shell"));
  setFocusPolicy(Qt::StrongFocus);
  // Its page background is opaque in every look: what lies under it is not painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPointer<LauncherShell> weak(this);
  // The hooks hold a plain this because navigation_ is a member of the shell and goes away with
  // it.
  navigation_ = Navigation(Navigation::Hooks{
      .reload_lists = [this] { reload_lists(); },
      .load_settings = [this] { settings_->load(); },
      .leave_discover = [this] { discover_->leave_browse_context(); },
      .discover_shown = [this] { discover_->shown(); },
      .redraw = [this] { redraw(); },
  });
  accounts_->on_event([weak](const features::accounts::AccountsEvent& event) {
    if (!weak) return;
    using Kind = features::accounts::AccountsEvent::Kind;
    switch (event.kind) {
      case Kind::ListChanged:
        weak->reload_lists();
        return;
      case Kind::Redraw:
        weak->redraw();
        return;
      case Kind::ContinueLaunch:
        // After the accounts' own update has ended, in the window the form was opened in.
        QMetaObject::invokeMethod(
            weak,
            [weak, window = event.window, game = event.game] {
              // Tested when the queued call runs, not when it was posted: the shell or the window
              // may have gone in between, and then nothing is launched.
              if (weak && window) weak->continue_asked(game, window);
            },
            Qt::QueuedConnection);
        return;
    }
  });
  // Qt drops this connection when the shell is destroyed, as the shell is its context object, so a
  // plain this is enough.
  connect(launch_.get(), &features::launch::Launch::event, this,
          [this](const features::launch::LaunchEvent& event) { on_launch_event(event); });
  // Not a Qt connection, so nothing ends it by itself. The returned handle is kept for the
  // destructor to unobserve.
  toast_watch_ = toast::posted().observe([weak] {
    if (weak) weak->flush_toasts_later();
  });
  connect(activity_.get(), &features::activity::Activity::event, this, [this](features::activity::ActivityEvent event) {
    if (event == features::activity::ActivityEvent::ListsChanged) {
      reload_lists();
    } else {
      installed_changed();
    }
  });

  // A Java download tells the lists while it runs and once more at its end.
  settings_->on_event = [weak](const features::settings::SettingsEvent& event) {
    if (!weak) return;
    using Event = features::settings::SettingsEvent;
    if (std::holds_alternative<Event::ListsChanged>(event.value)) {
      weak->reload_lists();
    } else if (const auto* changed = std::get_if<Event::PluginsChanged>(&event.value)) {
      std::vector<std::string> enabled;
      for (const auto& plugin : changed->plugins) {
        // Just the ids of plug-ins with the Enabled status go on to the game pages; of three
        // plug-ins with one enabled, one id is passed.
        if (plugin.status.kind == tervane_core::plugins::PluginStatus::Kind::Enabled) {
          enabled.push_back(plugin.manifest.id);
        }
      }
      weak->plugins_changed(enabled);
    } else if (weak->settings_events_) {
      // Events the shell does not deal with itself go to the application's callback, and are
      // dropped while none is set.
      weak->settings_events_(event);
    }
  };

  // Every library write ends with a changed event; the lists come back through `live_changed`.
  connect(library_.get(), &features::library::Library::changed, this, [weak] {
    if (weak) weak->reload_lists();
  });

  // A game made by the new-game controller opens and becomes the current game.
  connect(new_game_.get(), &features::new_game::NewGame::made, this,
          [weak](const std::string& game, const QPointer<QWidget>& window) {
            if (!weak) return;
            // The window the game was made in may be closed by now; the page then opens for the
            // shell's own window.
            weak->open_game(game, std::nullopt, window ? window.data() : weak->window());
            weak->choose_current(game);
          });
  // A new game's files finished (or failed) downloading: its installed mark may have changed.
  connect(new_game_.get(), &features::new_game::NewGame::downloaded, this, [weak](const std::string&) {
    if (weak) weak->reload_lists();
  });

  // A game page's write changed the library; a deleted game leaves the history and its page.
  connect(game_.get(), &features::game::Game::lists_changed, this, [weak] {
    if (weak) weak->reload_lists();
  });
  // Discover's installs, updates and saves: the lists are read again while they run and after.
  connect(discover_.get(), &features::discover::Discover::lists_changed, this, [weak] {
    if (weak) weak->reload_lists();
  });
  connect(discover_.get(), &features::discover::Discover::opened, this,
          [weak](const features::discover::OpenedProject& project) {
            if (weak) weak->show_project(project);
          });
  connect(game_.get(), &features::game::Game::game_gone, this, [weak](const std::string& game) {
    if (weak) weak->forget_instance(game);
  });

  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);
  timers_ = &runtime::default_timers();
  home_page_ = new home_page::HomePage;
  pages_->addWidget(home_page_);
  // Home is entered as its route's page here, so page_for finds it and does not fall through to a
  // placeholder.
  route_pages_[static_cast<std::size_t>(Route::Home)] = home_page_;
  veil_ = new render::Veil(this);
  auto spec = bar_spec();
  // Recorded before the spec is moved into the bar. refresh_bar compares against this object
  // without a null test, so it has to exist before the first redraw.
  bar_shown_ = std::make_unique<BarShown>(spec);
  bar_ = new navigation::Bar(std::move(spec), this);
  redraw();
}

// The toast list belongs to the application and outlives a shell, so the observer has to be taken
// off it.
LauncherShell::~LauncherShell() { toast::posted().unobserve(toast_watch_); }

// Gives each feature and the current-game choice a copy, then moves the worker into worker_. The
// move comes last because it empties the source.
LauncherShell& LauncherShell::with_worker(runtime::Worker worker) {
  for (features::Feature* feature : std::initializer_list<features::Feature*>{
           discover_.get(), new_game_.get(), library_.get(), activity_.get(), settings_.get(), accounts_.get(),
           game_.get(), launch_.get()}) {
    feature->set_worker(worker);
  }
  current_.set_worker(worker);
  worker_ = std::move(worker);
  return *this;
}

// Pages look up live_ when the user clicks, but the library and the settings hold callbacks of
// their own. All three are set together so that they agree after a later call as well.
LauncherShell& LauncherShell::with_live(LiveCallback application) {
  live_ = Router{QPointer<LauncherShell>(this), std::move(application)};
  library_->on_live = live_;
  settings_->on_live = live_;
  return *this;
}

// Receives the settings events that the constructor's handler does not use up: list and plug-in
// changes never get here.
LauncherShell& LauncherShell::with_settings_events(
    std::function<void(const features::settings::SettingsEvent&)> application) {
  settings_events_ = std::move(application);
  return *this;
}

// Reaches the pages that exist now. One built later is given the enabled plug-ins in open_game.
void LauncherShell::plugins_changed(const std::vector<std::string>& enabled) {
  // The held pages are the shown one and those the history can bring back.
  for (const auto& [game, page] : game_pages_) page->view().plugins_changed(enabled);
}

// Saves the choice on the worker and returns at once. current_game_ is not touched here; it
// changes when follow_context delivers the new context, so a failed save leaves the display as it
// was.
void LauncherShell::choose_current(const std::string& game) {
  if (!current_.has_worker()) return;
  current_.save(game, [](CurrentChoices::Written written) {
    // There are three outcomes: a value that holds success ends here, a value that holds an error
    // shows that error's text, and no value at all means the work stopped before it finished.
    if (written && *written) return;
    auto failure = toast::Toast::error(std::string(i18n::text("library-current-save-failed")));
    // Toasts go to the application's list, so they show even when this shell has gone.
    toast::post(written ? std::move(failure).technical(written->error().message())
                        : std::move(failure).technical(i18n::text("common-work-stopped")));
  });
}

void LauncherShell::choose_account(const std::string& key) {
  if (!worker_.pool || !worker_.service) return;
  // The settings lock is taken inside the task, so the user interface thread never waits for it.
  // The task holds its own reference to the service and does not need the shell.
  auto task = worker_.spawn([service = worker_.service, key]() -> tervane_core::Result<void> {
    auto settings = service->settings()->lock();
    if (auto selected = settings->select_account(key); !selected) {
      return std::unexpected(tervane_core::ServiceError(std::move(selected.error())));
    }
    return {};
  });
  runtime::answer<tervane_core::Result<void>>(
      std::move(task), nullptr, [](std::optional<tervane_core::Result<void>> selected) {
        if (!selected || *selected) return;  // a broken task has posted its own toast
        toast::post(toast::Toast::error(std::string(i18n::text("account-switch-failed")))
                        .technical(selected->error().message()));
      });
}

namespace {

// The home page words a game's problems as the game page's overview does.
live::ProblemWording overview_words(const tervane_core::diagnostics::problems::Problem& problem) {
  namespace overview = instance_detail::panels::overview;
  auto [title, detail] = overview::problem_text(problem);
  // The remedy names its label by text key. It becomes words here, in the language in use when the
  // problem is worded.
  const auto remedy = overview::problem_action(problem);
  return {.title = std::move(title),
          .help = std::move(detail),
          .action = home::presentation::AttentionAction{.action = remedy.action,
                                                        .label = std::string(i18n::text(remedy.label))}};
}

}  // namespace

// Starts the flow of data from the service into the shell. Without a pool and a service it does
// nothing.
void LauncherShell::follow_launcher() {
  if (!worker_.pool || !worker_.service) return;
  auto built = std::make_shared<feed::Feed>(worker_, this);
  // Set while the feed can still be changed; from here on it is shared as const. A wording
  // supplied to the shell takes precedence over overview_words.
  built->word_problem = word_problem_ ? word_problem_ : overview_words;
  std::shared_ptr<const feed::Feed> made = std::move(built);
  // Stored before the first reload, because reload_lists, refresh and installed_changed do their
  // work through feed_ and skip it while it is null.
  feed_ = made;
  feed::context::follow(made);
  feed::lists::reload(*made);
}

void LauncherShell::reload_lists() {
  // Counts the requests, including those made while there is no feed to read from.
  ++list_reloads_;
  if (feed_) feed::lists::reload(*feed_);
}

void LauncherShell::refresh() {
  reload_lists();
  if (feed_) feed::context::recheck(*feed_);
}

void LauncherShell::installed_changed() {
  if (feed_) feed::lists::installed_changed(*feed_);
}

// Passes live_model_ to the features before redrawing, so the pages and the bar are drawn from the
// same state the features have.
void LauncherShell::live_changed() {
  library_->set_inputs(features::library::LibraryInputs{
      .cards = live_model_.library,
      .collections = live_model_.collections,
      .presets = live_model_.presets,
      .game_settings = live_model_.game_settings,
      .presets_failure = live_model_.presets_error,
      .loaded = live_model_.library_loaded,
  });
  features::activity::ActivityInputs inputs;
  // Left unset when the speed is not to be shown, which keeps "no figure" apart from a speed of
  // zero.
  if (live_model_.speed_shown) inputs.speed = live_model_.speed;
  inputs.speed_sample = live_model_.speed_sample;
  inputs.connections = live_model_.connections_open;
  inputs.connection_limit = live_model_.connections_size;
  inputs.rows = live_model_.activity;
  for (const auto& card : live_model_.library) inputs.known_games.insert(card.id);
  activity_->set_inputs(std::move(inputs));
  // A game page's long work (a copy) shows its progress in the page's busy editor.
  for (const auto& [game, page] : game_pages_) {
    // Stays empty when no row fits, and that is passed on too, so a finished job clears the page's
    // progress.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> progress;
    for (const auto& row : live_model_.activity) {
      // Takes the first running row of this game whose progress is counted in bytes. Rows that
      // count something else are passed over.
      if (row.running_id && row.instance_id == game && row.progress && row.in_bytes) {
        progress = row.progress;
        break;
      }
    }
    page->view().set_work_progress(progress);
  }
  accounts_->set_inputs({.accounts = live_model_.accounts, .loaded = live_model_.accounts_loaded});
  sync_discover();
  redraw();
}

// The library and the current game arrive separately, through live_changed and follow_context.
// Both call this, so whichever comes last gives Discover a matching pair.
void LauncherShell::sync_discover() {
  // Discover knows a current game only while it is in the library.
  std::optional<std::string> current;
  if (current_game_ && std::ranges::any_of(live_model_.library, [&](const live::LibraryCard& card) {
        return card.id == *current_game_;
      })) {
    current = current_game_;
  }
  discover_->set_inputs(live_model_.library, std::move(current), translate_);
}

void LauncherShell::set_translate(bool on) {
  if (on == translate_) return;
  translate_ = on;
  sync_discover();
}

// Settings gets the status as its input and the bar offers the restart. Neither needs the page
// chosen again, so the bar alone is refreshed.
void LauncherShell::set_update_status(live::UpdateStatus status) {
  live_model_.update = std::move(status);
  settings_->set_inputs({.update = live_model_.update});
  refresh_bar();
}

// Gives the bar nothing to offer until the update is ready to apply. A game counts as running as
// soon as it has a launch slot, so one that is still starting counts too.
std::optional<navigation::ReadyUpdate> LauncherShell::ready_update() {
  if (live_model_.update.kind != live::UpdateStatus::Kind::UpdateReady) return std::nullopt;
  QPointer<LauncherShell> weak(this);
  return navigation::ReadyUpdate{
      .version = live_model_.update.text,
      .restart =
          [weak] {
            if (weak && weak->live_) weak->live_(live::LiveIntent(live::intent::ApplyUpdate{}), weak->window());
          },
      .game_running = !launch_->games().empty(),
  };
}

// Takes over the context the service reports. An empty current game means none is chosen; Discover
// is told before the redraw.
void LauncherShell::follow_context(std::optional<std::string> current_game,
                                   std::optional<std::string> selected_account) {
  current_game_ = std::move(current_game);
  selected_account_ = std::move(selected_account);
  sync_discover();
  redraw();
}

std::optional<navigation::CurrentInstance> LauncherShell::current_instance() {
  // No value while the library is still loading, which is different from a loaded library without
  // games: that gives a value with an empty list.
  if (!live_model_.library_loaded) return std::nullopt;
  navigation::CurrentInstance instance;
  for (const auto& card : live_model_.library) {
    navigation::InstanceChoice choice{
        .id = card.id,
        .name = card.name,
        .version = card.game_version,
        .seed = card.cover_seed,
        .accent = card.cover_variant,
        .loader = static_cast<std::uint8_t>(card.loader),
    };
    // Copied before the choice is moved into the list below. If the current game is not among the
    // cards, current stays empty.
    if (current_game_ == card.id) instance.current = choice;
    instance.choices.push_back(std::move(choice));
  }
  QPointer<LauncherShell> weak(this);
  auto send = [weak](live::LiveIntent intent) {
    if (weak && weak->live_) weak->live_(std::move(intent), weak->window());
  };
  instance.pick = [send](const std::string& id) { send(live::LiveIntent(live::intent::MakeCurrent{.game = id})); };
  instance.create = [send] { send(live::LiveIntent(live::intent::OpenNewGame{})); };
  return instance;
}

std::optional<navigation::CurrentAccount> LauncherShell::current_account() {
  if (!live_model_.accounts_loaded) return std::nullopt;
  navigation::CurrentAccount account;
  for (const auto& row : live_model_.accounts) {
    // An account in order shows its kind and the first group of its id: "1234abcd-5678-..." gives
    // "1234abcd". An id without a dash is shown whole, since substr then takes everything.
    std::string detail =
        row.needs_sign_in
            ? i18n::current_loader().format("nav-account-needs-sign-in", {{"kind", row.kind_label}})
            : row.kind_label + " \u00B7 " + row.uuid.substr(0, row.uuid.find('-'));
    account.choices.push_back(navigation::AccountChoice{
        .id = row.key,
        .name = row.name,
        .detail = std::move(detail),
        .portrait = [&]() -> std::optional<QImage> {
          // A null pointer means there is no face for this account yet, and the choice goes out
          // without a portrait.
          const QImage* face = features::accounts::face_of(accounts_->faces(), row.key);
          return face != nullptr ? std::optional<QImage>(*face) : std::nullopt;
        }(),
        .current = row.selected,
    });
  }
  QPointer<LauncherShell> weak(this);
  auto send = [weak](live::LiveIntent intent) {
    if (weak && weak->live_) weak->live_(std::move(intent), weak->window());
  };
  account.pick = [send](const std::string& key) {
    send(live::LiveIntent(live::intent::ChooseAccount{.account = key}));
  };
  account.add = [send] { send(live::LiveIntent(live::intent::AddOfflineAccount{})); };
  QPointer<LauncherShell> shell(this);
  // Opening the Accounts tab is plain navigation, so it works without the live callback that pick
  // and add need.
  account.manage = [shell] {
    if (shell) shell->navigation_.select_route(Route::Accounts);
  };
  return account;
}

// The host carries no worker while the game feature has none; the rest is filled in either way.
Page LauncherShell::host_of(const std::string& game) {
  Page host{.worker = std::nullopt, .game = game, .shell = QPointer<LauncherShell>(this)};
  if (game_->has_worker()) host.worker = game_->worker();
  return host;
}

GamePage* LauncherShell::game_page(const std::string& game) const {
  auto found = game_pages_.find(game);
  return found == game_pages_.end() ? nullptr : found->second;
}

// Shows a game's page, building it on the first visit and using the same one afterwards. Returns
// false for an empty id and true otherwise; a request is answered last, once the page exists and
// is the shown location.
bool LauncherShell::open_game(const std::string& game, std::optional<PageRequest> request, QWidget* window) {
  if (game.empty()) return false;
  GamePage* page = game_page(game);
  if (page == nullptr) {
    QPointer<LauncherShell> weak(this);
    page = new GamePage(game, [weak, game](instance_detail::InstanceIntent intent, QWidget* from) {
      if (weak) weak->page_intent(game, std::move(intent), from);
    });
    pages_->addWidget(page);
    game_pages_.emplace(game, page);
    // Before the settings were read the page learns of its plug-ins from its own first draw.
    if (settings_->data().loaded) page->view().plugins_changed(settings_->enabled_plugins());
  }
  // Skipped when the game is already showing, so opening it again, perhaps just to pass a request,
  // does not navigate a second time.
  if (navigation_.location().game != game) navigation_.show_game(game);
  // A page built or reopened during a launch has missed the start, so its running state is read
  // from the slot.
  page->view().set_running(launch_->has_slot(game));
  game_->opened(&page->view());
  if (request) host_of(game).answer(QPointer<GamePage>(page), std::move(*request), window);
  return true;
}

// Sorts what a game page asks for: playing and stopping go to the launch, projects to Discover,
// requests that request_of recognises to the page's host, and the rest to the game feature.
void LauncherShell::page_intent(const std::string& game, instance_detail::InstanceIntent intent, QWidget* window) {
  namespace kinds = instance_detail::intent;
  if (std::holds_alternative<kinds::Play>(intent)) {
    play(game, std::nullopt, window);
    return;
  }
  if (std::holds_alternative<kinds::Stop>(intent)) {
    launch_->stop(game);
    return;
  }
  // Entering a world or a server: the page stays busy until the launch started or failed.
  if (auto* world = std::get_if<kinds::PlayWorld>(&intent)) {
    play(game, tervane_core::settings::QuickPlayWorld{std::move(world->world)}, window);
    return;
  }
  if (auto* server = std::get_if<kinds::JoinServer>(&intent)) {
    play(game, tervane_core::settings::QuickPlayServer{std::move(server->address)}, window);
    return;
  }
  // A content row's project opens on the Discover tab; back returns to the game's page.
  if (const auto* opening = std::get_if<kinds::OpenProject>(&intent)) {
    // Kinds numbered above shader have no Discover page, and opening one does nothing. The cast
    // below depends on both enums numbering the kinds up to shader alike.
    if (opening->kind <= static_cast<kinds::ContentKind>(features::discover::ProjectKind::shader)) {
      open_project(static_cast<features::discover::ProjectKind>(opening->kind), opening->source, opening->project);
    }
    return;
  }
  GamePage* page = game_page(game);
  if (auto request = request_of(intent)) {
    host_of(game).answer(QPointer<GamePage>(page), std::move(*request), window);
    return;
  }
  // The page may be gone by the time its intent arrives, so the view passed on can be null.
  game_->dispatch(game, page != nullptr ? &page->view() : nullptr, std::move(intent), window);
}

// Clears the game from the navigation first, so the closing redraw cannot land on the page being
// removed. A game that never had a page skips the middle part.
void LauncherShell::forget_instance(const std::string& game) {
  navigation_.forget_game(game);
  if (auto node = game_pages_.extract(game)) {
    pages_->removeWidget(node.mapped());
    // Deleted from the event loop, not here, so that a handler of this page that is still on the
    // call stack can return first.
    node.mapped()->deleteLater();
  }
  redraw();
}

void LauncherShell::post_toast(toast::Toast toast) { toast::post(std::move(toast)); }

// Keeps a pointer, so the timers must outlive the shell. An empty now falls back to the steady
// clock. An Activity page built earlier keeps the timers it was given.
void LauncherShell::use_timers(runtime::Timers& timers, std::function<home::presentation::Instant()> now) {
  timers_ = &timers;
  clock_ = std::move(now);
  home_page_->carousel().use_timers(timers);
}

home::presentation::Instant LauncherShell::instant() const {
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void LauncherShell::set_home(home::presentation::HomePresentation home) {
  homes_.set_home(std::move(home));
  const bool playing = std::holds_alternative<home::presentation::Playing>(homes_.home().state);
  if (!playing) {
    // A new run number ends the old tick chain. If run 5 is waiting when play ends, the number
    // becomes 6 and the next game starts run 7; the timer that holds 5 finds a mismatch and stops.
    ++playing_run_;
    playing_ticking_ = false;
  } else if (!playing_ticking_) {
    // Further updates while a game is being played find the flag set and leave the chain alone, so
    // two chains never tick side by side.
    playing_ticking_ = true;
    tick_playing(++playing_run_);
  }
  redraw();
}

void LauncherShell::tick_playing(std::uint64_t run) {
  // The caption counts whole minutes: a redraw every 20 s is enough.
  QPointer<LauncherShell> weak(this);
  // A single-shot timer that asks for the next one itself. The weak pointer and the run number are
  // checked before anything is touched.
  timers_->after(std::chrono::seconds(20), [weak, run] {
    if (!weak || weak->playing_run_ != run) return;
    ++weak->playing_ticks_;
    weak->redraw();
    weak->tick_playing(run);
  });
}

void LauncherShell::refresh_home(std::span<const tervane_core::instances::InstanceRecord> records,
                                 std::uint64_t now_seconds) {
  const auto& shown = homes_.home();
  // A launch, a game being played and a failure stay until the user moves on.
  if (shown.running() || std::holds_alternative<home::presentation::Failed>(shown.state)) return;
  auto choice = live::home_presentation(records, current_game_, std::nullopt, now_seconds);
  // An unchanged presentation is not set again, which spares a redraw for each reload that changes
  // nothing on Home.
  if (choice.home == shown) return;
  set_home(std::move(choice.home));
}

void LauncherShell::home_intent(home::presentation::HomeIntent intent) {
  using enum home::presentation::HomeIntent;
  // A copy, taken before the branches below, because stopping or continuing can replace the home
  // it came from.
  const auto game = homes_.home().game();
  switch (intent) {
    case Import:
      if (live_) live_(live::LiveIntent(live::intent::ImportGame{}), window());
      return;
    case Create:
      if (live_) live_(live::LiveIntent(live::intent::OpenNewGame{}), window());
      return;
    case Continue:
    // Trying again after a failure takes the same way as a first launch, starting with the
    // readiness check.
    case Recover:
      continue_launch(window());
      return;
    case Details:
      technical_details(window());
      return;
    case CancelLaunch:
    case StopGame:
      // Cancelling a launch and stopping a running game are the same call; the launch feature acts
      // on the game's slot in either phase.
      if (game) launch_->stop(*game);
      return;
  }
}

// For a launch requested from outside Home. A null window means there is nowhere to ask a
// question, so nothing starts; otherwise the game page is left first, so that the launch shows on
// Home.
void LauncherShell::request_continue(QWidget* window) {
  if (window == nullptr) return;
  navigation_.leave_game_page();
  continue_launch(window);
  redraw();
}

// Hands Home its whole content anew: state, links, sections and callbacks. The callbacks find the
// shell and live_ when they run, so they do nothing after the shell is gone or while no callback
// is set.
void LauncherShell::show_home() {
  QPointer<LauncherShell> weak(this);
  const bool wallpaper = home_page::wallpaper_shown();
  home::launching::ViewInputs inputs{
      .handler =
          [weak](home::presentation::HomeIntent intent) {
            if (weak) weak->home_intent(intent);
          },
      .hover = {},
      .text = wallpaper ? kit::body().ink : theme::spec::Color{0, 0, 1, 1},
      .timers = timers_,
      .now = instant(),
  };
  // Without a wallpaper Home shows its carousel, which needs to know when the pointer is over the
  // content.
  if (!wallpaper) {
    inputs.hover = [weak](bool hovered) {
      if (weak) weak->home_page_->carousel().set_hover(hovered);
    };
  }
  home::presentation::HomeLinks links;
  links.checking = live_model_.checking;
  links.rows = live_model_.attention;
  links.generation = live_model_.attention_revision;
  links.open = [weak](const std::string& game) {
    if (weak && weak->live_) weak->live_(live::LiveIntent(live::intent::OpenGame{.game = game}), weak->window());
  };
  links.act = [weak](const std::string& game, const live::ProblemAction& action) {
    if (weak && weak->live_) {
      weak->live_(live::LiveIntent(live::intent::OpenProblem{.game = game, .action = action}), weak->window());
    }
  };
  const auto enter = [weak](const std::string& game, tervane_core::settings::QuickPlay target) {
    if (weak && weak->live_) {
      weak->live_(live::LiveIntent(live::intent::PlayAt{.target = std::move(target), .game = game}), weak->window());
    }
  };
  const auto game = homes_.home().game();
  // A clock set before 1970 gives a negative count; clamped to 0, it cannot wrap into a huge
  // number when it becomes unsigned.
  const std::uint64_t now_seconds = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count()));
  QWidget* sections = home::sections::home_sections(live_model_.places, live_model_.library, homes_.home(),
                                                    game && can_start(*game), enter, kit::body(), now_seconds);
  home_page_->show_home(homes_.home(), inputs, links, wallpaper, sections);
}

QWidget* LauncherShell::page() const { return pages_->currentWidget(); }

// Builds a tab's page the first time it is shown and keeps it. page refers to the slot in
// route_pages_, so each assignment below also stores the new page for the next call.
QWidget* LauncherShell::page_for(Route route) {
  QWidget*& page = route_pages_[static_cast<std::size_t>(route)];
  if (page == nullptr && route == Route::Activity) {
    QPointer<LauncherShell> weak(this);
    page = new features::activity::ActivityPage(
        *activity_,
        [weak](live::LiveIntent intent) {
          if (weak && weak->live_) weak->live_(std::move(intent), weak->window());
        },
        timers_);
    pages_->addWidget(page);
  }
  if (page == nullptr && route == Route::Accounts) {
    QPointer<LauncherShell> weak(this);
    page = new features::accounts::AccountsPage(*accounts_, [weak](live::LiveIntent intent) {
      if (weak && weak->live_) weak->live_(std::move(intent), weak->window());
    });
    pages_->addWidget(page);
  }
  if (page == nullptr && route == Route::Settings) {
    QPointer<LauncherShell> weak(this);
    page = new features::settings::SettingsPage(*settings_, [weak](live::LiveIntent intent, QWidget* window) {
      // Settings may name the window an intent came from, and that one is preferred; the shell's
      // own window stands in when it is null.
      if (weak && weak->live_) weak->live_(std::move(intent), window != nullptr ? window : weak->window());
    });
    pages_->addWidget(page);
  }
  if (page == nullptr && route == Route::Discover) {
    page = new features::discover::DiscoverView(*discover_);
    pages_->addWidget(page);
  }
  if (page == nullptr) {
    // Library supplies its own page. A route without one gets the stand-by column, which is kept
    // like any other page.
    page = route == Route::Library ? library_->page() : placeholder_column(route);
    pages_->addWidget(page);
  }
  return page;
}

void LauncherShell::open_project(features::discover::ProjectKind kind, const std::string& source,
                                 const std::string& project) {
  show_project(discover_->open_project(kind, source, project));
}

// Shared and const, so history entries can hold the same opened project without copying it or
// seeing it change.
void LauncherShell::show_project(features::discover::OpenedProject project) {
  navigation_.show_project(std::make_shared<const features::discover::OpenedProject>(std::move(project)));
}

void LauncherShell::redraw() {
  const auto location = navigation_.location();
  // Null when the game's page has been dropped, and the tab's page is then shown in its place.
  GamePage* game = location.is_game_page() ? game_page(location.game) : nullptr;
  // The detail's viewer lives only while the Accounts page shows; it is built again on return.
  if (game != nullptr || navigation_.route() != Route::Accounts) accounts_->drop_viewer();
  QWidget* shown = game != nullptr ? static_cast<QWidget*>(game) : nullptr;
  if (shown == nullptr && location.project) {
    // One detail page serves all projects: built for the first, and given another view each time a
    // project is shown.
    if (detail_page_ == nullptr) {
      detail_page_ = new features::discover::project_detail::DetailPage;
      pages_->addWidget(detail_page_);
    }
    detail_page_->show_view(location.project->view);
    shown = detail_page_;
  }
  discover_->set_shown_detail(location.project ? location.project->view.get() : nullptr);
  // page_for runs just when no game or project page was found, so a tab's page is not built while
  // something else covers it.
  pages_->setCurrentWidget(shown != nullptr ? shown : page_for(navigation_.route()));
  // Home is filled only while it is on top. Coming back to it runs through redraw again, so it
  // does not show old data.
  if (pages_->currentWidget() == home_page_) show_home();
  // The veil fades only an opaque page background; a translucent one lets the desktop show.
  veil_->setVisible(kit::body().page.a >= 1.0f);
  // The veil goes up first and refresh_bar then raises the bar, which leaves the bar above the
  // veil and both above the page.
  veil_->raise();
  refresh_bar();
  update();
}

void LauncherShell::refresh_bar() {
  // Noted first, so that paintEvent sees the current language as handled and does not queue
  // another refresh.
  bar_texts_ = i18n::generation();
  auto spec = bar_spec();
  // Every callback the shell hands the bar reaches the shell through a weak pointer, so a bar that
  // would show the same keeps what it has: it is laid out again only when what it shows changes.
  auto shown = std::make_unique<BarShown>(spec);
  if (!(*shown == *bar_shown_)) {
    bar_shown_ = std::move(shown);
    bar_->apply(std::move(spec));
  }
  // Done even when the content is the same, because redraw has just raised the veil over the bar.
  place_bar();
}

// Labels, flags and choices are values of this moment, so a change shows after the next
// refresh_bar. The callbacks read the shell's state when clicked.
navigation::BarSpec LauncherShell::bar_spec() {
  const auto& history = navigation_.history();
  // Callbacks run after the click's own handling; a weak pointer keeps a closed shell safe.
  QPointer<LauncherShell> weak(this);
  return navigation::BarSpec{
      .route = navigation_.route(),
      .activity = navigation::ActivityBadge{live_model_.active_tasks()},
      .on_route =
          [weak](Route route) {
            if (weak) weak->navigation_.select_route(route);
          },
      .leading =
          {
              .back = [weak] { if (weak) weak->navigation_.back(); },
              .forward = [weak] { if (weak) weak->navigation_.forward(); },
              .update = ready_update(),
              .title = std::string(route::label(navigation_.route())),
              .can_back = !history.back_stack().empty(),
              .can_forward = !history.forward_stack().empty(),
          },
      .account = current_account(),
      .instance = current_instance(),
  };
}

void LauncherShell::place_bar() {
  // The chips' lower edge stands 22 px over the window's; the bar's box adds the shadow's room.
  const int tall = bar_->bar_height();
  // For a shell 700 px high, a bar box of 80 and a shadow of, say, 12 at the bottom: 700 - 22 - 80
  // + 12 = 610. The box ends at 690 and the chips at 678, which is 22 above the edge.
  bar_->setGeometry(0, height() - navigation::bottom_gap_px - tall + navigation::Chip::shadow_room.bottom(), width(),
                    tall);
  bar_->raise();
}

void LauncherShell::flush_toasts_later() {
  // Several toasts posted in one go share a single flush; the later calls return here.
  if (flush_queued_) return;
  flush_queued_ = true;
  QPointer<LauncherShell> weak(this);
  QMetaObject::invokeMethod(
      this,
      [weak] {
        if (!weak) return;
        // Cleared before flushing, so a toast posted during the flush queues a new one and is not
        // left waiting.
        weak->flush_queued_ = false;
        toast::flush_posted(weak->window());
      },
      Qt::QueuedConnection);
}

void LauncherShell::keyPressEvent(QKeyEvent* event) {
  KeyChord chord{.key = key_text(*event), .command = (event->modifiers() & Qt::ControlModifier) != 0};
  // A key that is no shortcut goes on to QWidget, which by default leaves the event to the parent
  // widget.
  if (navigation_.handle_shortcut(chord)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LauncherShell::paintEvent(QPaintEvent*) {
  kit::Body body = kit::body();
  QPainter p(this);
  // The constructor promised Qt an opaque widget, so every pixel has to be filled. A translucent
  // page colour is therefore laid over the tone's own page colour first.
  p.fillRect(rect(), kit::qcolor(theme::spec::over(body.page, kit::Body::of(body.tone).page)));
  // A language switch repaints every window; the bar's title is the tab's name.
  if (bar_texts_ != i18n::generation()) {
    // Set before the call is queued, so further paints in the meantime do not queue more. The
    // refresh itself waits for the event loop, as laying out the bar does not belong inside a
    // paint.
    bar_texts_ = i18n::generation();
    QMetaObject::invokeMethod(this, [this] { refresh_bar(); }, Qt::QueuedConnection);
  }
}

void LauncherShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The veil and the bar are not in the page layout, so each resize has to place them by hand: the
  // veil as a strip of fixed height along the bottom, then the bar above it.
  veil_->setGeometry(0, height() - render::Veil::height_px, width(), render::Veil::height_px);
  veil_->raise();
  place_bar();
}

void LauncherShell::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Toasts posted before the window existed wait in the list until now.
  flush_toasts_later();
}

}  // namespace tervane_ui::shell
