/*
 * Connects the studio's view to its back end and keeps the state the widgets draw. connect()
 * stores the command sender and starts the listener; answers go through event(), which passes them
 * to their handlers and then emits changed(). prepare(), run by the paints, does what was left for
 * later, such as queued toasts, retired pictures and finished dialogs. Thumbnails have their own
 * loop: a queue feeds one request at a time, a worker job decodes the answer, and a round counter
 * discards pictures drawn with old sources.
 */
#include "tervane_ui/schematic_studio/studio_view.hpp"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <type_traits>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/thumbnails.hpp"

namespace tervane_ui::schematic_studio {

// The name table and the dialog record exist from the start, so names() and dialogs() can be used
// before the first answer.
StudioView::StudioView(runtime::Worker worker, std::string game, std::string folder, bool windowed, StudioHooks hooks,
                       QObject* parent)
    : QObject(parent),
      worker_(std::move(worker)),
      game_(std::move(game)),
      folder_(std::move(folder)),
      hooks_(std::move(hooks)),
      names_(std::make_shared<tervane_block_assets::BlockNames>()),
      language_(i18n::generation()),
      windowed_(windowed),
      dialogs_(std::make_shared<StudioDialogs>()) {}

StudioView::~StudioView() = default;

void StudioView::set_on_open_window(std::function<void(std::optional<std::string>)> hook) {
  on_open_window_ = std::move(hook);
}

bool StudioView::send(Command command) {
  if (!commands_) return false;
  return commands_->try_send(std::move(command)).has_value();
}

// The sender is stored first because send() drops commands without it; nothing is kept for later.
// The window form also asks for names, schemes and compatibility.
void StudioView::connect(Connection connection) {
  commands_.emplace(std::move(connection.commands));
  listener_ = std::make_shared<Listener>(std::move(connection.events), this);
  listener_->start();
  send(command::Files{});
  want_history();
  send(command::CanEdit{});
  if (windowed_) {
    send(command::Names{});
    send(command::Schemes{});
    want_compat();
  }
  emit changed();
}

// `e` refers into the local `event`, so handlers may move from it. The chain has no final else: a
// new kind of event without a branch here compiles and merely emits changed().
void StudioView::event(Event event) {
  std::visit(
      [this](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, event::Files>) {
          files_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Read>) {
          read_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::History>) {
          history_.take(e.result);
        } else if constexpr (std::is_same_v<E, event::Backups>) {
          backups_.take(e.result);
        } else if constexpr (std::is_same_v<E, event::CanEdit>) {
          can_edit_ = e.allowed;
        } else if constexpr (std::is_same_v<E, event::Versions>) {
          versions_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::GameVersion>) {
          game_version_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Schemes>) {
          schemes_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Catalogs>) {
          catalogs_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Names>) {
          if (e.result) {  // a failed read keeps the old table
            // Filled as a new table and then swapped in, so that holders of the shared old one do
            // not see it change under them.
            auto table = std::make_shared<tervane_block_assets::BlockNames>();
            for (const auto& [language, names] : *e.result) table->add(language, names);
            names_ = std::move(table);
          }
        } else if constexpr (std::is_same_v<E, event::PackAdded>) {
          packs_changed(std::move(e.error));
        } else if constexpr (std::is_same_v<E, event::SourceSet>) {
          source_set(std::move(e));
        } else if constexpr (std::is_same_v<E, event::SourcesChanged>) {
          sources_changed(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Thumbnail>) {
          thumbnail_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Applied>) {
          applied(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Removed>) {
          removed(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Restored>) {
          restored(std::move(e));
        }
      },
      event);
  emit changed();
}

void StudioView::open_window_key() {
  if (on_open_window_) on_open_window_(opened_);
}

void StudioView::card_clicked(const std::string& file, bool double_click) {
  if (opened_ != file) open_file(file);
  if (double_click && on_open_window_) on_open_window_(opened_);
}

// The widget mirrors this text both ways; ignoring an equal text ends the echo that changed()
// could otherwise start. Text that comes before the inputs exist is dropped.
void StudioView::set_search_text(const std::string& text) {
  if (!search_input_ || search_input_->text == text) return;
  search_input_->text = text;
  emit changed();
}

void StudioView::act(const StudioAction& action) {
  if (hooks_.on_action) hooks_.on_action(action);
}

std::string_view StudioView::search_text() const {
  return search_input_ ? std::string_view(search_input_->text) : std::string_view{};
}

void StudioView::set_chosen_block(std::optional<std::string> block, bool only_chosen) {
  chosen_block_ = std::move(block);
  only_chosen_ = only_chosen;
  sync_focus();
  emit changed();
}

void StudioView::set_hovered_block(std::optional<std::string> block) {
  hovered_block_ = std::move(block);
  sync_focus();
  emit changed();
}

void StudioView::post_toast(toast::Toast toast) {
  toasts_.push_back(std::move(toast));
  emit changed();
}

// Setters must call this after changing the chosen kind, the hovered one or the only-chosen flag,
// or the viewer keeps the old focus.
void StudioView::sync_focus() {
  if (viewer_) viewer_->set_focus(viewport::focus_for(chosen_block_, hovered_block_, only_chosen_));
}

void StudioView::ensure_inputs() {
  if (search_input_) return;
  search_input_ = std::make_unique<SearchInput>(SearchInput{{}, std::string(i18n::text("studio-search-placeholder"))});
  blocks_input_ = std::make_unique<SearchInput>(SearchInput{{}, std::string(i18n::text("studio-blocks-placeholder"))});
  language_ = i18n::generation();
}

void StudioView::prepare(QWidget* window) {
  // Set before the timer fires, so further paints do not announce the view again. The hook runs
  // after the current paint, and `this` as context cancels the call if the view is gone by then.
  if (!announced_) {
    announced_ = true;
    QTimer::singleShot(0, this, [this] {
      if (hooks_.on_ready) hooks_.on_ready(*this);
    });
  }
  if (!search_input_) {
    QTimer::singleShot(0, this, [this] {
      // Several paints may have queued a timer before the first one ran; the later ones find the
      // inputs made and leave.
      if (search_input_) return;
      ensure_inputs();
      emit changed();
    });
  }
  if (language_ != i18n::generation()) {
    language_ = i18n::generation();
    if (search_input_) search_input_->placeholder = std::string(i18n::text("studio-search-placeholder"));
    if (blocks_input_) blocks_input_->placeholder = std::string(i18n::text("studio-blocks-placeholder"));
  }
  if (window != nullptr) {
    toast::flush(toasts_, window);
  } else {
    for (auto& t : toasts_) toast::post(std::move(t));
    toasts_.clear();
  }
  retired_images_.clear();
  // A finished dialog is settled first, because a wanted one opens only while no dialog is open.
  settle_dialog();
  take_wanted_dialog();
}

std::variant<const Analysis*, StudioView::Placeholder> StudioView::analysis() const {
  if (const Analysis* ready = inspection_.ready()) return ready;
  if (const std::string* failed = inspection_.failed()) {
    return Placeholder{std::string(i18n::text("studio-read-failed")), *failed};
  }
  if (inspection_.reading()) return Placeholder{std::string(i18n::text("studio-reading")), std::nullopt};
  return Placeholder{std::string(i18n::text("studio-pick-first")), std::nullopt};
}

void StudioView::choose_inspector_tab(std::size_t index) {
  inspector_tab_ = index == 0 ? InspectorTab::Materials : index == 1 ? InspectorTab::Info : InspectorTab::History;
  emit changed();
}

void StudioView::toggle_technical() {
  technical_open_ = !technical_open_;
  emit changed();
}

void StudioView::show_technical() {
  inspector_tab_ = InspectorTab::Info;
  technical_open_ = true;
  emit changed();
}

void StudioView::set_writing(bool writing) {
  writing_ = writing;
  emit changed();
}

// Suggestions belong to one report, so they are cleared here; new ones have to be filled in after
// this call.
void StudioView::set_compat(std::optional<CompatDone> report) {
  compat_ = std::move(report);
  compat_checking_.reset();
  compat_suggestions_.clear();
  emit changed();
}

// QImage shares its pixels, so this copy is cheap and keeps them alive until the next prepare().
void StudioView::retire(const QImage& image) {
  if (!image.isNull()) retired_images_.push_back(image);
}

// `force` also forgets a past failure, since ask_thumbnail() skips files that have a picture or
// failed. Without it, a file with a picture is not queued again.
void StudioView::want_thumbnail(const std::string& file, bool force) {
  if (force) {
    if (auto found = thumbnails_.find(file); found != thumbnails_.end()) {
      retire(found->second);
      thumbnails_.erase(found);
    }
    thumbnail_failed_.erase(file);
  }
  if (!thumbnails_.contains(file) && std::ranges::find(thumbnail_queue_, file) == thumbnail_queue_.end()) {
    thumbnail_queue_.push_back(file);
  }
  ask_thumbnail();
}

// A set `thumbnail_asked_` means one request is out and blocks the next. Queued files that left
// the tree, have a picture or failed are dropped until one is found to ask for.
void StudioView::ask_thumbnail() {
  if (thumbnail_asked_) return;
  while (!thumbnail_queue_.empty()) {
    std::string file = std::move(thumbnail_queue_.front());
    thumbnail_queue_.pop_front();
    const Fingerprint* print = tree_.fingerprint_of(file);
    if (print == nullptr || thumbnails_.contains(file) || thumbnail_failed_.contains(file)) continue;
    send(command::Thumbnail{file, print->text()});
    thumbnail_asked_ = std::move(file);
    return;
  }
}

// Old pictures can be under way in two places: an answer still to come is marked stale, and a
// decode already running is caught by the raised round. The names are collected first because the
// map is cleared before the files are queued again.
void StudioView::redraw_thumbnails() {
  std::vector<std::string> drawn;
  drawn.reserve(thumbnails_.size());
  for (auto& [file, image] : thumbnails_) {
    drawn.push_back(file);
    retire(image);
  }
  thumbnails_.clear();
  thumbnail_failed_.clear();
  thumbnail_stale_ = thumbnail_asked_;
  ++thumbnail_round_;
  for (const auto& file : drawn) want_thumbnail(file, false);
}

void StudioView::thumbnail_arrived(event::Thumbnail&& thumbnail) {
  // Must come before the stale check: want_thumbnail() ends in ask_thumbnail(), which sends
  // nothing while a request is noted. For example, a redraw while a.litematic is asked for marks
  // it stale; its answer frees the slot, is thrown away undecoded, and the file is queued anew.
  if (thumbnail_asked_ == thumbnail.file) thumbnail_asked_.reset();
  if (thumbnail_stale_ == thumbnail.file) {
    // Drawn with the old sources: ask again.
    thumbnail_stale_.reset();
    want_thumbnail(thumbnail.file, true);
    return;
  }
  if (!thumbnail.result) {
    thumbnail_failed_.insert(thumbnail.file);
  } else {
    struct Picture {
      QImage image;
    };
    // Can be built from a JoinError as well, so a broken job has the same error type as bytes that
    // do not decode.
    struct Undecodable {
      explicit Undecodable(const runtime::JoinError& /*broken*/) {}
      Undecodable() = default;
    };
    // The work captures values and not the view, since it runs on a worker. The pixel ratio is
    // read beforehand, with 1.0 when there is no application object.
    runtime::job(
        worker_, this, {}, std::nullopt,
        [bytes = std::move(*thumbnail.result),
         ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0]() -> std::expected<Picture, Undecodable> {
          QImage image;
          if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return std::unexpected(Undecodable{});
          // Kept at the size it is shown at on the sharpest screen, scaled here once.
          return Picture{thumbnails::shown_size(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), ratio)};
        },
        [file = thumbnail.file, round = thumbnail_round_](StudioView& view,
                                                          std::expected<Picture, Undecodable> picture) {
          // With a captured round of 0, one redraw during decoding makes the counter 1 and the
          // result is refused.
          if (round != view.thumbnail_round_) {
            // The sources changed while this picture was decoded: it shows the old ones. A
            // picture or failure of the new round stands.
            view.want_thumbnail(file, false);
            emit view.changed();
            return;
          }
          // The file is read again, gone, or no longer decodes: the picture shows what was there.
          if (view.tree_.fingerprint_of(file) == nullptr) {
            emit view.changed();
            return;
          }
          if (picture) {
            if (auto found = view.thumbnails_.find(file); found != view.thumbnails_.end()) {
              view.retire(found->second);
            }
            view.thumbnails_[file] = std::move(picture->image);
          } else {
            view.thumbnail_failed_.insert(file);
          }
          emit view.changed();
        });
  }
  // The next request goes out without waiting for this picture's decoding. The stale branch above
  // has already asked through want_thumbnail().
  ask_thumbnail();
}

void StudioView::drop_viewer() { viewer_.reset(); }

}  // namespace tervane_ui::schematic_studio
