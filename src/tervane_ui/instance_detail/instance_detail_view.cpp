/*
 * Keeps the state of one game's page, turning what the user does into requests for the host and
 * the host's answers into state. Operations go through `send` or `submit`, which set `busy_` until
 * an outcome method such as `operated` or `saved` clears it. Reads go out through `ask`, with
 * `loading_` holding the sections under way until `arrived` stores their answer. Changes end in a
 * redraw, and marks such as `java_stale` wait for the next drawing. The version switch and the
 * editors keep their drafts here too, and an editor's input is checked before its request leaves.
 */
#include "tervane_ui/instance_detail/instance_detail_view.hpp"

#include <QPointer>
#include <algorithm>
#include <atomic>
#include <type_traits>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/content/model.hpp"
#include "tervane_ui/instance_detail/panels/overview.hpp"
#include "tervane_ui/instance_detail/settings/groups.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/pictures/pixels.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail {

namespace {

// Counts from 1 across all views of the process; the atomic keeps the numbers distinct even if two
// threads ask at once.
std::uint64_t next_serial() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// Codes 1 and 2 give slots 0 and 1, and 3 or more give slot 2. Code 0 would wrap to a huge index,
// so callers sort it out first.
constexpr std::size_t kind_slot(std::uint8_t kind) { return kind >= 3 ? 2 : kind - 1u; }

// Gives `content` something lasting to return by reference for kind 0, which has no slot.
const std::optional<Answer<tervane_core::content::installed::ContentList>> no_content;

}  // namespace

InstanceDetailView::InstanceDetailView(std::string instance_id, Host host, QObject* parent)
    : QObject(parent), serial_(next_serial()), instance_id_(std::move(instance_id)), host_(std::move(host)) {}

// False means that another operation is running and the host was not called. `busy_` is set before
// the host runs, so a host that reports the outcome at once can clear it again without this method
// setting it afterwards.
bool InstanceDetailView::send(InstanceIntent intent, QWidget* window) {
  if (busy_) return false;
  busy_ = true;
  // Read before the intent is moved into the host; this is the index that outcomes are identified
  // by.
  in_flight_ = intent.index();
  pending_confirm_.reset();
  redraw();
  if (host_) host_(std::move(intent), window);
  return true;
}

// Sends without looking at `busy_` or `loading_`: a caller that wants a section shown as loading
// marks it first.
void InstanceDetailView::ask(InstanceIntent intent, QWidget* window) const {
  if (host_) host_(std::move(intent), window);
}

bool InstanceDetailView::is_loading(Section section) const {
  return std::ranges::find(loading_, section) != loading_.end();
}

const std::optional<Answer<tervane_core::content::installed::ContentList>>& InstanceDetailView::content(
    std::uint8_t kind) const {
  return kind == 0 ? no_content : content_[kind_slot(kind)];
}

// A failed read counts as answered, because the stored optional then holds the error. `ensure`
// therefore does not repeat it; `refresh` and `retry` can.
bool InstanceDetailView::answered(Section section) const {
  switch (section) {
    case Section::Modpacks: return false;  // its answers are never kept
    case Section::Mods:
    case Section::ResourcePacks:
    // The cast relies on these three sections having the same numbers as their content kinds.
    case Section::Shaders: return content(static_cast<std::uint8_t>(section)).has_value();
    case Section::Worlds: return worlds_.has_value();
    case Section::Servers: return servers_.has_value();
    case Section::Screenshots: return screenshots_.has_value();
    case Section::Snapshots: return snapshots_.has_value();
    case Section::History: return history_.has_value();
    case Section::Problems: return problems_.has_value();
    case Section::Logs: return logs_.has_value();
    case Section::Files: return files_.has_value();
    case Section::Size: return size_.has_value();
    case Section::Options: return options_.has_value();
    case Section::Java: return java_.has_value();
  }
  return false;
}

// For the first read of a section: one that was answered or is under way is left alone. The
// loading mark is set before the request, so that an immediate answer can remove it.
void InstanceDetailView::ensure(Section section, QWidget* window) {
  if (answered(section) || is_loading(section)) return;
  loading_.push_back(section);
  ask(intent::LoadSection{.section = section}, window);
}

// The counterpart of `ensure`: reads again only what was answered before, so a section nobody has
// opened costs no request.
void InstanceDetailView::refresh(Section section, QWidget* window) {
  if (!answered(section) || is_loading(section)) return;
  loading_.push_back(section);
  ask(intent::LoadSection{.section = section}, window);
}

void InstanceDetailView::arrived(Arrived answer) {
  // Taken now because `store` below receives the answer by move.
  const Section section = section_of(answer);
  // Rows leave the section loading: the final list is still coming.
  if (!std::holds_alternative<arrived::Rows>(answer)) std::erase(loading_, section);
  store(std::move(answer));
  redraw();
}

void InstanceDetailView::store(Arrived answer) {
  using namespace arrived;
  // The alternatives are told apart at compile time, and the last branch takes whichever is left,
  // so a new kind of answer needs its own branch before it.
  std::visit(
      [this]<class A>(A& a) {
        if constexpr (std::is_same_v<A, Rows>) {
          // Kind 0 has no slot; its answer is dropped here, though `arrived` has already handled
          // the loading mark.
          if (a.kind == 0) return;
          // Rows carry what is known so far; the final list replaces them. Until then files that
          // did not change keep what the shown list knew of them.
          auto& slot = content_[kind_slot(a.kind)];
          // The earlier entries are used only if the slot holds a list that was read. After a
          // failure, or with no answer yet, the new rows are taken as they are.
          auto rows = slot && *slot ? content::known_so_far(std::move(a.rows), (*slot)->entries) : std::move(a.rows);
          slot = tervane_core::content::installed::ContentList{.entries = std::move(rows)};
        } else if constexpr (std::is_same_v<A, Content>) {
          if (a.kind == 0) return;
          content_[kind_slot(a.kind)] = std::move(a.list);
        } else if constexpr (std::is_same_v<A, Worlds>) {
          worlds_ = std::move(a.list);
        } else if constexpr (std::is_same_v<A, Servers>) {
          servers_ = std::move(a.list);
          // The outer optional was just filled; this tests whether the read itself succeeded. A
          // failed one keeps the icons already known.
          if (*servers_) {
            // The list's own icons replace every picture, those of earlier pings too.
            server_icons_.clear();
            for (const auto& entry : **servers_) {
              if (!entry.icon) continue;
              if (auto picture = pictures::pixels_image(entry.icon->width, entry.icon->height, entry.icon->pixels)) {
                // Icons are keyed by address, so of two entries with the same address the later
                // one's picture stays.
                server_icons_.insert_or_assign(entry.ip, picture->frames.front().image);
              }
            }
            status_refresh = true;
          }
        } else if constexpr (std::is_same_v<A, Screenshots>) {
          screenshots_ = std::move(a.list);
          if (*screenshots_) panels::screenshots::reconcile_thumbs(**screenshots_, thumbs_);
          // Set after a failed read as well; `ask_thumbnails` holds the mark back until there is a
          // list.
          thumbnails_wanted = true;
        } else if constexpr (std::is_same_v<A, Snapshots>) {
          snapshots_ = std::move(a.list);
        } else if constexpr (std::is_same_v<A, History>) {
          history_ = std::move(a.read);
        } else if constexpr (std::is_same_v<A, Problems>) {
          problems_ = std::move(a.list);
        } else if constexpr (std::is_same_v<A, Logs>) {
          logs_ = std::move(a.logs);
          // The viewer's rows point into the text, so each answer shares its own copy.
          latest_text_ = *logs_ && (*logs_)->latest ? std::make_shared<const std::string>(*(*logs_)->latest) : nullptr;
        } else if constexpr (std::is_same_v<A, Files>) {
          // The folder decides: if it could not be read, its error becomes the whole answer and
          // the files are dropped.
          if (a.folder) {
            files_ = std::pair{std::move(*a.folder), std::move(a.files)};
          } else {
            files_ = std::unexpected(std::move(a.folder.error()));
          }
        } else if constexpr (std::is_same_v<A, Size>) {
          size_ = a.size;
        } else if constexpr (std::is_same_v<A, Options>) {
          options_ = std::move(a.options);
          if (*options_) {
            // Picks and conflicts survive only for settings still pending. With "a" and "b" picked
            // and only "b" listed now, "b" alone stays picked. A failed read leaves both sets
            // untouched.
            std::set<std::string, std::less<>> listed;
            for (const auto& change : (*options_)->view.pending) listed.insert(change.setting);
            std::erase_if(options_picked_, [&](const std::string& key) { return !listed.contains(key); });
            std::erase_if(options_conflicts_, [&](const std::string& key) { return !listed.contains(key); });
          }
        } else {
          java_ = std::move(a.java);
        }
      },
      answer);
}

void InstanceDetailView::toggle_option(const std::string& key) {
  // `erase` returns 0 if the key was not picked, and only then is it inserted.
  if (!options_picked_.erase(key)) options_picked_.insert(key);
  // The conflicts were reported for the previous choice, so any change of the choice drops them.
  options_conflicts_.clear();
  redraw();
}

// Replaces the choice instead of adding to it; with `all` false the keys are ignored and nothing
// stays picked.
void InstanceDetailView::pick_all_options(bool all, const std::vector<std::string>& keys) {
  options_picked_.clear();
  if (all) options_picked_.insert(keys.begin(), keys.end());
  options_conflicts_.clear();
  redraw();
}

// The picks are cleared before sending, whatever comes of it. `send` redraws when it accepts, so
// this method redraws only when there was nothing to send or the page was busy.
void InstanceDetailView::resolve_options(tervane_core::game_settings::SettingResolution resolution,
                                         const tervane_core::game_settings::GameSettingsView& view, QWidget* window) {
  std::vector<std::string> keys(options_picked_.begin(), options_picked_.end());
  options_picked_.clear();
  if (keys.empty()) {
    redraw();
    return;
  }
  if (!send(intent::ResolveOptions{.view = view, .keys = std::move(keys), .resolution = resolution}, window)) redraw();
}

void InstanceDetailView::options_conflicted(std::vector<std::string> keys) {
  options_conflicts_ = std::move(keys);
  redraw();
}

// A failure sets the message but keeps a record read earlier, so `PageModel::of` goes on drawing
// that record and shows the failure body only when there is none.
void InstanceDetailView::loaded(Answer<tervane_core::game_page::PageRecord> result) {
  if (!result) {
    read_failure_ = std::string(i18n::text("instance-read-failed"));
    read_failure_detail_ = std::move(result.error());
  } else if (result->record.id != instance_id_) {
    return;  // another game's record: not this page's answer, busy stays as it is
  } else {
    record_ = std::move(result->record);
    launcher_settings_ = std::move(result->settings);
    // The next `before_drawing` turns this into a refresh of the Java section, as record and
    // launcher settings have just been replaced.
    java_stale = true;
    read_failure_.reset();
    read_failure_detail_.reset();
  }
  busy_ = false;
  redraw();
}

// Ends an operation and returns the sections to read again. They are marked as loading here, so
// the caller has to request each one: until an answer arrives, `ensure`, `refresh` and `retry`
// will not.
std::vector<Section> InstanceDetailView::operated(Operated outcome) {
  busy_ = false;
  in_flight_.reset();
  // Only the switch's own outcome reaches the dialog: an export or an added file finishing
  // meanwhile neither closes it nor becomes its note.
  if (version_switch_ && outcome.cause == intent_index<intent::SwitchVersion>) {
    if (outcome.failure) {
      version_switch_->ended(outcome.failure);
    } else {
      version_switch_.reset();
    }
  }
  pending_confirm_.reset();
  // A failure while an editor is open is shown in the editor, not in a toast.
  // The editor words the failure as the toast would: its title, the library's text behind it.
  const bool in_editor =
      outcome.failure ? editor_result(outcome.message.empty() ? *outcome.failure : outcome.message, outcome.failure)
                      : editor_result(std::nullopt);
  if (outcome.failure) {
    if (!in_editor) toast::post(toast::Toast::error(outcome.message).technical(*outcome.failure));
  } else if (!outcome.message.empty()) {
    toast::post(toast::Toast::success(outcome.message));
  }
  std::vector<Section> again;
  // History and problems are added to whatever the operation names. If it names worlds and
  // history, and worlds were never answered, the result is history and problems, each once.
  auto asked = std::move(outcome.reload);
  asked.push_back(Section::History);
  asked.push_back(Section::Problems);
  for (Section section : asked) {
    if (!answered(section) || std::ranges::find(again, section) != again.end()) continue;
    // A section already being read gets no second mark but is still returned, since the read under
    // way may have begun before the operation ended.
    if (!is_loading(section)) loading_.push_back(section);
    again.push_back(section);
  }
  redraw();
  return again;
}

// A failed save leaves the record as it was and the editor open with its draft; the toast is only
// for when no editor is open to show the error.
void InstanceDetailView::saved(bool memory, Answer<tervane_core::game_page::PageRecord> result, bool newest) {
  if (!result) {
    busy_ = false;
    if (!editor_result(std::string(i18n::text("instance-save-failed-draft")), result.error())) {
      toast::post(toast::Toast::error(std::string(i18n::text("instance-save-failed-draft"))).technical(result.error()));
    }
    redraw();
    return;
  }
  // Closes the editor before the new record is taken in.
  editor_result(std::nullopt);
  take_saved(std::move(result), newest);
  toast::post(toast::Toast::success(std::string(i18n::text(memory ? "instance-memory-saved" : "instance-name-saved"))));
}

// An answer that is not the newest would put older values back over later ones, so only the busy
// state ends and the record stays.
void InstanceDetailView::take_saved(Answer<tervane_core::game_page::PageRecord> result, bool newest) {
  if (newest) {
    loaded(std::move(result));
    return;
  }
  busy_ = false;
  redraw();
}

// Unlike `saved`, it does not involve the editor: both outcomes are reported by toast, and an open
// editor keeps its state.
void InstanceDetailView::settings_saved(Answer<tervane_core::game_page::PageRecord> result, bool newest) {
  if (!result) {
    busy_ = false;
    toast::post(toast::Toast::error(std::string(i18n::text("instance-save-failed-retry"))).technical(result.error()));
    redraw();
    return;
  }
  take_saved(std::move(result), newest);
  toast::post(toast::Toast::success(std::string(i18n::text("settings-saved-next-launch"))));
}

void InstanceDetailView::set_machine_memory(std::optional<std::uint64_t> mb) {
  machine_memory_mb_ = mb;
  redraw();
}

void InstanceDetailView::set_running(bool running) {
  // An unchanged state causes no redraw, so this can be called repeatedly at no cost.
  if (running_ == running) return;
  running_ = running;
  redraw();
}

void InstanceDetailView::plugins_changed(const std::vector<std::string>& enabled) {
  if (enabled_plugins_ != enabled) enabled_plugins_ = enabled;
  // Has to run before the marks below: it can close the open plug-in tab, and the view is marked
  // stale only if a tab is still open afterwards.
  keep_enabled_plugin_tabs();
  filter_plugin_results();
  plugin_tabs_stale = true;
  plugin_view_stale = open_plugin_tab_.has_value();
  redraw();
}

// An index past the end selects the last tab. Leaving for another tab also withdraws an unanswered
// question and closes the plug-in pane with its pages.
void InstanceDetailView::select_tab(std::size_t index) {
  tab_ = static_cast<Tab>(std::min(index, tab_count - 1));
  pending_confirm_.reset();
  open_plugin_tab_.reset();
  drop_plugin_pages(std::nullopt);
  redraw();
}

void InstanceDetailView::open_tab(std::size_t index, QWidget* window) {
  // Works from `tab_` below and not from `index`, because `select_tab` may have clamped it.
  select_tab(index);
  switch (tab_) {
    case Tab::Overview:
      ensure(Section::Problems, window);
      ensure(Section::Size, window);
      ensure(Section::History, window);
      break;
    case Tab::Content:
      // The shown kind counts from 0 and the codes from 1, so index 1 asks for the section with
      // code 2.
      ensure(content_section(static_cast<std::uint8_t>(std::min<std::size_t>(content_kind_, 2) + 1)), window);
      break;
    case Tab::Worlds:
      ensure(Section::Worlds, window);
      // The server list is read only when that half of the tab is showing.
      if (worlds_view == 1) ensure(Section::Servers, window);
      break;
    case Tab::Screenshots: ensure(Section::Screenshots, window); break;
    case Tab::History: ensure(history_view == 2 ? Section::Snapshots : Section::History, window); break;
    case Tab::Diagnostics:
      ensure(diagnostics_view == 0   ? Section::Problems
             : diagnostics_view == 1 ? Section::Logs
                                     : Section::Files,
             window);
      break;
    case Tab::Settings:
      // The options group reads the options file again each time it opens.
      if (settings_group == 1 && !is_loading(Section::Options)) {
        loading_.push_back(Section::Options);
        ask(intent::LoadSection{.section = Section::Options}, window);
      }
      if (settings_group == settings::groups::java_group) ensure(Section::Java, window);
      break;
  }
}

// Translates a position in the strip to a tab. With plug-in tabs, 4 is the pane and later
// positions move down by one, so 5 opens tab 4; without them positions and tabs agree.
void InstanceDetailView::open_shown(std::size_t position, QWidget* window) {
  if (position == 4 && !plugin_tabs_.empty()) {
    const bool still = open_plugin_tab_ && listed(*open_plugin_tab_);
    open_plugin(still ? *open_plugin_tab_ : plugin_tabs_.front().plugin_id, window);
    return;
  }
  open_tab(!plugin_tabs_.empty() && position > 3 ? position - 1 : position, window);
}

// Leaves `tab_` alone, so the ordinary tab underneath is remembered. The view is asked for on
// every call, also when this tab is already open.
void InstanceDetailView::open_plugin(const std::string& tab, QWidget* window) {
  ++plugin_pane_tops_;
  open_plugin_tab_ = tab;
  drop_plugin_pages(tab);
  ask(intent::PluginView{.tab = tab}, window);
  redraw();
}

// The plug-in label goes in at index 4, a place that `open_shown` and `highlighted` count on; all
// three have to change together.
std::vector<std::string_view> InstanceDetailView::tab_labels() const {
  std::vector<std::string_view> labels = {"instance-tab-overview", "instance-tab-content", "instance-tab-worlds",
                                          "instance-tab-screenshots"};
  if (!plugin_tabs_.empty()) labels.emplace_back("settings-tab-plugins");
  labels.insert(labels.end(), {"instance-tab-history", "instance-tab-diagnostics", "route-settings"});
  return labels;
}

// The reverse of `open_shown`: with plug-in tabs, tab 4 is shown at 5 while tab 3 stays at 3, and
// an open pane is always at 4.
std::size_t InstanceDetailView::highlighted() const {
  const bool plugins = !plugin_tabs_.empty();
  if (plugins && open_plugin_tab_) return 4;
  const auto shown = static_cast<std::size_t>(tab_);
  return plugins && shown > 3 ? shown + 1 : shown;
}

// Asks whether or not there was an answer, which is how a failed read gets another try. The redraw
// comes first, so the loading state shows before the request leaves.
void InstanceDetailView::retry(Section section, InstanceIntent load, QWidget* window) {
  if (is_loading(section)) return;
  loading_.push_back(section);
  redraw();
  ask(std::move(load), window);
}

// View 2 shows snapshots; 0 and 1 both draw on the history section, so switching between them
// needs no second read.
void InstanceDetailView::choose_history(std::size_t view, QWidget* window) {
  history_view = std::min<std::size_t>(view, 2);
  ensure(history_view == 2 ? Section::Snapshots : Section::History, window);
  redraw();
}

// Remedies that change the game go through `send` and are dropped while the page is busy; the
// others only open something and work at any time.
void InstanceDetailView::run_problem(const ProblemAction& action, QWidget* window) {
  using panels::overview::Remedy;
  switch (panels::overview::remedy_of(action)) {
    case Remedy::Install: send(intent::InstallFiles{}, window); break;
    case Remedy::Repair: send(intent::RepairFiles{}, window); break;
    case Remedy::NewGameFolder: send(intent::MakeGameFolder{}, window); break;
    case Remedy::InstallJava: send(intent::InstallJava{.major = action.java_major}, window); break;
    case Remedy::ChangeRuntime: ask(intent::OpenRuntimeChange{}, window); break;
    case Remedy::Adjust:
      // Set before `open_tab`, which reads the group to decide what to load; the same holds for
      // the diagnostics view below.
      settings_group = std::min<std::size_t>(action.group, 5);
      open_tab(static_cast<std::size_t>(Tab::Settings), window);
      break;
    case Remedy::GoContent: open_tab(static_cast<std::size_t>(Tab::Content), window); break;
    case Remedy::AddAccount: ask(intent::OpenAccounts{}, window); break;
    case Remedy::ViewLogs:
      diagnostics_view = 1;
      open_tab(static_cast<std::size_t>(Tab::Diagnostics), window);
      break;
  }
}

void InstanceDetailView::show_more_screenshots() {
  screenshots_shown_ += panels::screenshots::page_step;
  // Without the mark, the pictures that have just come into range would get no thumbnail request.
  thumbnails_wanted = true;
  redraw();
}

void InstanceDetailView::ask_thumbnails(QWidget* window) {
  // The mark waits for the screenshots tab and a read list.
  if (!thumbnails_wanted || tab_ != Tab::Screenshots || !screenshots_ || !*screenshots_) return;
  // Cleared before asking, so later drawings send nothing until a new list or more shown pictures
  // set it again.
  thumbnails_wanted = false;
  for (auto& file : panels::screenshots::ask_thumbnails(**screenshots_, screenshots_shown_, thumbs_)) {
    ask(intent::MakeThumbnail{.file = std::move(file)}, window);
  }
}

void InstanceDetailView::thumbnail_arrived(const std::string& file, panels::screenshots::Thumb thumb) {
  if (panels::screenshots::thumbnail_arrived(thumbs_, file, std::move(thumb))) redraw();
}

// An unreachable server is stored as offline but keeps the icon known from its list entry or an
// earlier ping.
void InstanceDetailView::server_status_arrived(const std::string& address,
                                               Answer<tervane_core::worlds::multiplayer::ServerStatus> outcome) {
  if (!outcome) {
    server_states_.insert_or_assign(address, live::Offline{});
  } else {
    // The picture is taken out before the status is moved into the online state, so it is held
    // only once, as an image. Pixels that cannot be turned into one leave the earlier icon.
    if (auto favicon = std::exchange(outcome->favicon, std::nullopt)) {
      if (auto picture = pictures::pixels_image(favicon->width, favicon->height, favicon->pixels)) {
        server_icons_.insert_or_assign(address, picture->frames.front().image);
      }
    }
    server_states_.insert_or_assign(address, live::Online{std::move(*outcome)});
  }
  redraw();
}

void InstanceDetailView::ask_confirm(Confirm confirm, QWidget* window) {
  // No second question while a write of the page is in flight.
  if (busy_) return;
  // Worded before `confirm` is moved away on the next line.
  const ConfirmWording asked = word(confirm, worlds_, snapshots_);
  pending_confirm_ = std::move(confirm);
  redraw();
  // Without a window no dialog opens; the question stays in `pending_confirm_` until it is
  // answered or withdrawn.
  if (window == nullptr) return;
  // The dialog's callbacks can run after the view or the window is gone; these pointers then turn
  // null, where plain ones would dangle.
  QPointer<InstanceDetailView> self(this);
  QPointer<QWidget> where(window);
  kit::open_alert(window, kit::AlertSpec{.id = "instance-confirm-dialog",
                                         .title = asked.title,
                                         .body = asked.body,
                                         .confirm = asked.confirm,
                                         .face = asked.restore ? key::KeyFace::Orange : key::KeyFace::Danger,
                                         .confirmed =
                                             [self, where] {
                                               if (self) self->confirm_answered(true, where);
                                             },
                                         .over_dialog = false,
                                         .cancelled =
                                             [self, where] {
                                               if (self) self->confirm_answered(false, where);
                                             }});
}

void InstanceDetailView::confirm_answered(bool confirmed, QWidget* window) {
  // The question may have been withdrawn meanwhile, by a tab change or an operation; a late answer
  // then does nothing.
  if (!pending_confirm_) return;
  if (!confirmed) {
    pending_confirm_.reset();
    redraw();
    return;
  }
  // The intent is built from the question before `send` clears it.
  send(intent_of(*pending_confirm_), window);
}

// Holds one request at a time: a second call replaces the first if no drawing has taken it yet.
void InstanceDetailView::set_pending(InstanceIntent intent) {
  pending_ = std::move(intent);
  redraw();
}

// Empties the slot as it reads, so a request is handed out once.
std::optional<InstanceIntent> InstanceDetailView::take_pending() { return std::exchange(pending_, std::nullopt); }

}  // namespace tervane_ui::instance_detail

namespace tervane_ui::instance_detail {

void InstanceDetailView::choose_content_kind(std::size_t index, QWidget* window) {
  content_kind_ = std::min<std::size_t>(index, 2);
  // The selection names files of the kind shown before, and would otherwise be sent with the new
  // kind's code.
  selection_.clear();
  ensure(static_cast<Section>(content::kind_at(content_kind_).code), window);
  redraw();
}

void InstanceDetailView::set_content_filter(std::uint8_t filter) {
  // Values above `unknown` are clamped to it.
  content_filter_ = std::min<std::uint8_t>(filter, content::filter::unknown);
  redraw();
}

void InstanceDetailView::set_content_search(std::string text) {
  if (text == content_search_) return;
  content_search_ = std::move(text);
  redraw();
}

void InstanceDetailView::toggle_selected(const std::string& file) {
  if (!selection_.erase(file)) selection_.insert(file);
  redraw();
}

void InstanceDetailView::clear_selection() {
  selection_.clear();
  redraw();
}

// Acts on one file and leaves the selection alone; while the page is busy the request is dropped.
void InstanceDetailView::set_content_enabled(const std::string& file, bool enable, QWidget* window) {
  send(intent::SetContentEnabled{.files = {file}, .enable = enable, .kind = content::kind_at(content_kind_).code},
       window);
}

void InstanceDetailView::set_selected_enabled(bool enable, QWidget* window) {
  // Busy is tested before the selection is cleared: `send` would refuse anyway, and the user's
  // selection would be lost for nothing.
  if (busy_ || selection_.empty()) return;
  std::vector<std::string> files(selection_.begin(), selection_.end());
  selection_.clear();
  send(
      intent::SetContentEnabled{
          .files = std::move(files), .enable = enable, .kind = content::kind_at(content_kind_).code},
      window);
}

bool InstanceDetailView::may_confirm_delete(const std::vector<std::string>& files) const {
  return !busy_ && !files.empty();
}

void InstanceDetailView::delete_content(std::vector<std::string> files, QWidget* window) {
  if (files.empty()) return;
  selection_.clear();
  send(intent::DeleteContent{.files = std::move(files), .kind = content::kind_at(content_kind_).code}, window);
}

// Asks even if the section is already loading, since the running read may have missed the latest
// change. The mark is not doubled, and the old list stays until rows or a new one arrive.
void InstanceDetailView::reread_content(QWidget* window) {
  const std::uint8_t code = content::kind_at(content_kind_).code;
  const auto section = static_cast<Section>(code);
  if (!is_loading(section)) loading_.push_back(section);
  redraw();
  ask(intent::LoadContent{.section = section}, window);
}

void InstanceDetailView::set_pending_downloads(std::vector<tervane_core::instances::modpack::PendingDownload> list) {
  pending_downloads_ = std::move(list);
  redraw();
}

bool InstanceDetailView::may_confirm_update_all(const std::vector<ContentUpdateItem>& items) const {
  return !busy_ && !items.empty();
}

void InstanceDetailView::update_all(std::vector<ContentUpdateItem> items, QWidget* window) {
  if (items.empty()) return;
  send(intent::UpdateContent{.items = std::move(items), .kind = content::kind_at(content_kind_).code}, window);
}

// True means the dialog state was created. It needs a file with a known source, a loaded record
// for game version and loader, and an idle page.
bool InstanceDetailView::open_switch(const tervane_core::content::installed::ContentEntry& entry, bool prefer_update,
                                     QWidget* window) {
  if (!entry.source || !record_ || busy_) return false;
  const auto& source = *entry.source;
  content::SwitchTarget target{
      .file = entry.item.file_name,
      .source = source.source,
      .project = source.project_id,
      .title = source.title.empty() ? std::string(content::bare_name(entry.item.file_name)) : source.title,
      .installed = source.version_id,
      .game_version = record_->game_version,
      .preferred = prefer_update && entry.update ? std::optional<std::string>(entry.update->id) : std::nullopt,
      .kind = content::kind_at(content_kind_).code,
      .loader = record_->loader,
  };
  // Created before the versions are requested, so that an immediate answer finds it; a switch that
  // was open before is replaced.
  version_switch_ = std::make_unique<content::VersionSwitch>(std::move(target));
  redraw();
  ask(intent::LoadVersions{.source = source.source, .project = source.project_id}, window);
  return true;
}

std::optional<intent::LoadChangelog> InstanceDetailView::versions_arrived(
    const std::string& project, Answer<std::vector<tervane_core::content::Version>> answer) {
  // An answer for a project chosen earlier, or one arriving after the dialog closed, is dropped.
  if (!version_switch_ || project != version_switch_->target().project) return std::nullopt;
  version_switch_->versions_arrived(project, std::move(answer));
  redraw();
  // The request is only returned: sending it is up to the caller.
  return version_switch_->changelog_wanted();
}

void InstanceDetailView::changelog_arrived(const std::string& project, const std::string& version,
                                           const Answer<std::string>& answer) {
  if (!version_switch_) return;
  version_switch_->changelog_arrived(project, version, answer);
  redraw();
}

void InstanceDetailView::select_switch_version(const std::string& id, QWidget* window) {
  if (!version_switch_) return;
  // Yields a changelog request if the chosen version needs one; otherwise only the redraw follows.
  auto wanted = version_switch_->select(id);
  redraw();
  if (wanted) ask(std::move(*wanted), window);
}

void InstanceDetailView::submit_switch(QWidget* window) {
  if (!version_switch_) return;
  auto request = version_switch_->submit();
  // The switch had nothing to submit, so neither the dialog nor the page changes.
  if (!request) return;
  redraw();
  // Another operation of the page is in flight: the dialog is idle again, nothing was sent.
  if (!send(std::move(*request), window) && version_switch_) {
    version_switch_->not_sent();
    redraw();
  }
}

void InstanceDetailView::close_switch() {
  // While submitting, the dialog has to stay, because `operated` delivers the outcome to it: a
  // failure becomes its note and a success closes it.
  if (!version_switch_ || version_switch_->submitting()) return;
  version_switch_.reset();
  redraw();
}

}  // namespace tervane_ui::instance_detail

// --- the settings tab and the page's editors ---

namespace tervane_ui::instance_detail {

using settings::editors::EditorKind;

void InstanceDetailView::select_settings_group(std::size_t group, QWidget* window) {
  settings_group = settings::groups::clamp_group(group);
  // The options file may have changed since the last read: each choice reads it again.
  if (settings_group == settings::groups::options_group && !is_loading(Section::Options)) {
    loading_.push_back(Section::Options);
    ask(intent::LoadSection{.section = Section::Options}, window);
  }
  redraw();
}

// One editor at a time, and only for an idle page with a record. The inputs are filled before
// `open` is set, and errors of the previous editor are cleared.
void InstanceDetailView::open_editor(EditorKind kind, QWidget* window) {
  if (busy_ || !record_ || editor_.open) return;
  // A limit that is not set becomes an empty input, not a zero.
  const auto memory_text = [](std::optional<std::uint32_t> mb) { return mb ? std::to_string(*mb) : std::string(); };
  switch (kind) {
    case EditorKind::Rename: editor_.rename = record_->name; break;
    case EditorKind::Memory:
      editor_.min_memory = memory_text(record_->settings.min_memory_mb);
      editor_.max_memory = memory_text(record_->settings.max_memory_mb);
      break;
    case EditorKind::Copy:
      // The suffix can push a long name over the limit, so the proposed name is cut before the
      // user sees it.
      editor_.copy_name = settings::editors::within_name_limit(
          i18n::current_loader().format("instance-copy-name-suffix", {{"name", record_->name}}));
      editor_.copy_worlds = false;
      break;
    case EditorKind::Snapshot:
      editor_.snapshot_note.clear();
      editor_.snapshot_world.reset();
      // The snapshot can be tied to a world, so the list is read if it has not been yet.
      ensure(Section::Worlds, window);
      break;
    case EditorKind::Server: break;  // `open_server_editor` filled the inputs
  }
  editor_.open = kind;
  editor_.error.reset();
  editor_.error_detail.reset();
  redraw();
}

// For messages found while checking input; there is no technical detail behind them, so an earlier
// one is removed.
void InstanceDetailView::editor_failed(std::string text) {
  editor_.error = std::move(text);
  editor_.error_detail.reset();
  redraw();
}

// Checks the open editor's input and sends its request. The editor stays open meanwhile:
// `operated` or `saved` closes it on success and puts the error into it on failure.
void InstanceDetailView::commit(QWidget* window) {
  if (!editor_.open) return;
  switch (*editor_.open) {
    case EditorKind::Rename:
    case EditorKind::Memory: submit(*editor_.open, window); break;
    case EditorKind::Copy: {
      // Trimmed before the checks, so a name of blanks counts as empty.
      const std::string name(tervane_text::trim(editor_.copy_name));
      if (name.empty()) return editor_failed(std::string(i18n::text("instance-copy-name-required")));
      if (auto problem = settings::editors::name_problem(name)) return editor_failed(std::move(*problem));
      send(intent::CopyGame{.name = name, .include_worlds = editor_.copy_worlds}, window);
      break;
    }
    case EditorKind::Snapshot: {
      // Null while the worlds are unread or after a failed read; `snapshot_world` has to cope with
      // that.
      const auto* worlds = worlds_ && *worlds_ ? &**worlds_ : nullptr;
      send(intent::CreateSnapshot{.note = std::string(tervane_text::trim(editor_.snapshot_note)),
                                  .world = settings::editors::snapshot_world(editor_.snapshot_world, worlds)},
           window);
      break;
    }
    case EditorKind::Server: {
      const std::string name(tervane_text::trim(editor_.server_name));
      const std::string address(tervane_text::trim(editor_.server_address));
      if (name.empty() || address.empty()) {
        return editor_failed(std::string(i18n::text("instance-server-name-address-required")));
      }
      // Set when an existing server is being edited. Its position, its former entry and its
      // texture setting then travel along, as the form has no input for the last; a new server
      // gets none of them.
      const auto& editing = editor_.editing_server;
      tervane_core::worlds::multiplayer::ServerEntry entry{
          .name = name,
          .ip = address,
          .icon = std::nullopt,
          .accept_textures = editing ? editing->second.accept_textures
                                     : tervane_core::worlds::multiplayer::AcceptTextures::Unset};
      send(intent::SaveServer{.at = editing ? std::optional<std::uint64_t>(editing->first) : std::nullopt,
                              .entry = std::move(entry),
                              .before = editing ? std::optional(editing->second) : std::nullopt},
           window);
      break;
    }
  }
}

// Sends a rename or memory change without `send`, so it tests and sets `busy_` itself. A failed
// check returns before that, leaving the page idle and the editor open.
void InstanceDetailView::submit(EditorKind kind, QWidget* window) {
  if (busy_ || !record_) return;
  InstanceIntent request;
  if (kind == EditorKind::Rename) {
    const std::string name(tervane_text::trim(editor_.rename));
    if (name.empty()) return editor_failed(std::string(i18n::text("instance-rename-required")));
    if (auto problem = settings::editors::name_problem(name)) return editor_failed(std::move(*problem));
    request = intent::Rename{.name = name};
  } else {
    auto draft =
        settings::editors::memory_draft(record_->settings, launcher_settings_, editor_.min_memory, editor_.max_memory);
    if (!draft) return editor_failed(std::move(draft.error()));
    request = intent::SaveMemory{.settings = std::move(*draft)};
  }
  busy_ = true;
  // This request is not tracked by index, so the one from an earlier operation must not linger.
  in_flight_.reset();
  editor_.error.reset();
  editor_.error_detail.reset();
  redraw();
  ask(std::move(request), window);
}

// Empty inputs stand for limits that are not set, so clearing both and submitting goes through the
// same checks as a typed change.
void InstanceDetailView::reset_memory(QWidget* window) {
  if (busy_ || !record_) return;
  editor_.min_memory.clear();
  editor_.max_memory.clear();
  submit(EditorKind::Memory, window);
}

// Only hides the editor: a request already sent goes on, `busy_` stays set, and its outcome is
// then reported by toast.
void InstanceDetailView::close_editor() {
  if (!editor_.open) return;
  editor_.open.reset();
  editor_.error.reset();
  editor_.error_detail.reset();
  redraw();
}

void InstanceDetailView::set_work_progress(std::optional<std::pair<std::uint64_t, std::uint64_t>> progress) {
  if (progress == work_progress_) return;
  work_progress_ = progress;
  // Progress has its own signal and skips the redraw, so frequent steps do not rebuild the page.
  emit work_progressed();
}

// Returns whether an editor was open to take the outcome; on false the caller reports a failure by
// toast. A failure keeps the editor and its inputs, while success closes it.
bool InstanceDetailView::editor_result(const std::optional<std::string>& failure,
                                       const std::optional<std::string>& detail) {
  if (!editor_.open) return false;
  editor_.error_detail.reset();
  if (failure) {
    editor_.error = *failure;
    editor_.error_detail = detail;
  } else {
    editor_.open.reset();
    editor_.error.reset();
  }
  redraw();
  return true;
}

}  // namespace tervane_ui::instance_detail
