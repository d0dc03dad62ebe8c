// The schematic studio of one game as a plain model: the file list and its fingerprints, the
// open file and its analysis, and the conversation with the studio's back end. It reads no file
// itself: listings and reads go out as commands and come back as events, which drain on the UI
// thread; decoding runs as jobs on the worker pool. Widgets (the embedded catalogue, the window)
// only show it and refresh on `changed()`.
//
//   StudioView view(worker, game, folder, /*windowed=*/false, hooks);
//   view.prepare();                       // what every paint does first (announces the view once)
//   view.connect(std::move(connection));  // sends Files, History, Backups, CanEdit
//   view.open_file(path);
//
// UI thread only.
#pragma once

#include <QImage>
#include <QObject>
#include <array>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_schematic/metadata.hpp"
#include "tervane_schematic/stats.hpp"
#include "tervane_ui/runtime/event_listener.hpp"
#include "tervane_ui/runtime/worker.hpp"
#include "tervane_ui/schematic_studio/loading.hpp"
#include "tervane_ui/schematic_studio/messages.hpp"
#include "tervane_ui/schematic_studio/tree.hpp"
#include "tervane_ui/schematic_studio/viewer.hpp"
#include "tervane_ui/schematic_studio/writes.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::platform {
class FilePanels;
}

namespace tervane_ui::schematic_studio {

class ConvertPort;
class ReplacePort;
struct StudioDialogs;

using tervane_schematic::metadata::Info;
using tervane_schematic::stats::SchematicStats;

// Something asked of the back end: waiting, its value, or the back end's error text.
template <class T>
struct Loaded {
  struct Loading {
    friend bool operator==(const Loading&, const Loading&) = default;
  };
  struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  std::variant<Loading, T, Failed> state;

  bool loading() const { return std::holds_alternative<Loading>(state); }
  const T* ready() const { return std::get_if<T>(&state); }
  const std::string* failed() const {
    const auto* f = std::get_if<Failed>(&state);
    return f ? &f->text : nullptr;
  }
  // Takes the answer's value or its error text, leaving `answer` moved from.
  void take(Answer<T>& answer) {
    if (answer) {
      state.template emplace<1>(std::move(*answer));
    } else {
      state.template emplace<2>(Failed{std::move(answer.error())});
    }
  }
};

struct Analysis {
  Info info;
  SchematicStats stats;
};

// The open file's reading: none open, awaited, analysed, or failed with the text.
struct Inspection {
  struct Idle {};
  struct Reading {};
  struct Failed {
    std::string text;
  };
  std::variant<Idle, Reading, std::shared_ptr<const Analysis>, Failed> state;

  bool idle() const { return std::holds_alternative<Idle>(state); }
  bool reading() const { return std::holds_alternative<Reading>(state); }
  const Analysis* ready() const {
    const auto* a = std::get_if<std::shared_ptr<const Analysis>>(&state);
    return a ? a->get() : nullptr;
  }
  const std::string* failed() const {
    const auto* f = std::get_if<Failed>(&state);
    return f ? &f->text : nullptr;
  }
};

// The open file as read: the base of every write.
struct Opened {
  std::string file;
  FileInfo info;
  std::shared_ptr<const Bytes> bytes;
};

// A file action handed to the host.
struct StudioAction {
  enum class Kind : std::uint8_t { Reveal, ExportCsv };
  Kind kind = Kind::Reveal;
  std::string path;
};

// The inspector's tabs, in the tab strip's order.
enum class InspectorTab : std::uint8_t { Materials, Info, History };

// A finished compatibility report: the block kinds of `file` that the game's version `game` lacks.
struct CompatDone {
  std::string file;
  std::string game;
  std::vector<std::string> missing;
  friend bool operator==(const CompatDone&, const CompatDone&) = default;
};

// A compatibility check under way: `file` against the version named `game`.
struct CompatChecking {
  std::string file;
  std::string game;
  friend bool operator==(const CompatChecking&, const CompatChecking&) = default;
};

// The form dialog the view shows, held weakly: a closed dialog receives nothing.
struct DialogSlot {
  struct Convert {
    std::weak_ptr<ConvertPort> dialog;
  };
  struct Replace {
    std::weak_ptr<ReplacePort> dialog;
  };
  struct Metadata {
    std::weak_ptr<void> dialog;
  };
  struct PackPath {
    std::weak_ptr<Submission> submission;
  };
  std::variant<std::monostate, Convert, Replace, Metadata, PackPath> slot;

  // The open convert or replace dialog; null when the slot holds another or it closed.
  std::shared_ptr<ConvertPort> convert() const;
  std::shared_ptr<ReplacePort> replace() const;
  bool empty() const { return std::holds_alternative<std::monostate>(slot); }
};

// Looks up an environment variable; none when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// A single-line search box's model; the widget mirrors `text` both ways.
struct SearchInput {
  std::string text;
  std::string placeholder;
};

class StudioView;

struct StudioHooks {
  std::function<void(StudioView&)> on_ready;  // once, after the first paint
  std::function<void(const std::string& file, std::uint64_t viewer)> on_open;
  std::function<void(const StudioAction&)> on_action;
  ViewerFactory make_viewer;  // used only by the window form
};

class StudioView : public QObject {
  Q_OBJECT

 public:
  StudioView(runtime::Worker worker, std::string game, std::string folder, bool windowed, StudioHooks hooks,
             QObject* parent = nullptr);
  ~StudioView() override;
  StudioView(const StudioView&) = delete;
  StudioView& operator=(const StudioView&) = delete;

  // Set by the embedding host right after construction: open the studio's window on a file.
  void set_on_open_window(std::function<void(std::optional<std::string>)> hook);
  bool offers_window() const { return static_cast<bool>(on_open_window_); }

  // Connection and events.
  void connect(Connection connection);
  void event(Event event);

  // Files (scanning, reading, opening).
  void files_changed();
  void select_file(const std::string& file);
  void open_file(const std::string& file);
  void reread(const std::string& file);
  bool model_arrived(std::uint64_t viewer, PreviewResult result);

  // What the catalogue does on input.
  void open_window_key();
  // `double_click`: a mouse click with a click count of exactly 2.
  void card_clicked(const std::string& file, bool double_click);
  void set_search_text(const std::string& text);
  // Hands a file action to the host.
  void act(const StudioAction& action);
  // A toast of the host's (a plug-in action's), shown in the studio's window with its own.
  void post_toast(toast::Toast toast);

  // Materials fields that steer the viewer's focus.
  void set_chosen_block(std::optional<std::string> block, bool only_chosen);
  void set_hovered_block(std::optional<std::string> block);

  // What every paint does first: announce once, make the inputs, follow the language, post the
  // queued toasts, let retired pictures go.
  void prepare(QWidget* window = nullptr);
  // Creates the two search inputs once.
  void ensure_inputs();
  void sync_focus();

  // Read-only state for the widgets and the tests.
  const std::string& game() const { return game_; }
  const std::string& folder() const { return folder_; }
  bool windowed() const { return windowed_; }
  bool announced() const { return announced_; }
  bool connected() const { return commands_.has_value(); }
  const Loaded<std::monostate>& listing() const { return listing_; }
  const Tree& tree() const { return tree_; }
  const std::optional<std::string>& opened() const { return opened_; }
  const std::optional<std::string>& wanted() const { return wanted_; }
  const Inspection& inspection() const { return inspection_; }
  const std::optional<Opened>& open() const { return open_; }
  Viewer* viewer() const { return viewer_.get(); }
  const std::optional<std::string>& scanning() const { return scanning_; }
  // Decode jobs started and not yet applied.
  std::size_t decoding() const { return decoding_; }
  const std::deque<std::string>& scan_queue() const { return scan_queue_; }
  const std::unordered_map<std::string, Info>& infos() const { return infos_; }
  const std::unordered_map<std::string, FileInfo>& files() const { return files_; }
  const std::unordered_map<std::string, QImage>& thumbnails() const { return thumbnails_; }
  const std::optional<std::string>& thumbnail_asked() const { return thumbnail_asked_; }
  const std::optional<std::string>& thumbnail_stale() const { return thumbnail_stale_; }
  const Loaded<std::vector<SchematicLogEntry>>& history() const { return history_; }
  const Loaded<std::vector<KeptBackup>>& backups() const { return backups_; }
  const std::optional<Loaded<std::vector<std::pair<std::string, std::uint32_t>>>>& versions() const {
    return versions_;
  }
  const std::optional<Loaded<std::string>>& game_version() const { return game_version_; }
  const ReplaceSchemes& schemes() const { return schemes_; }
  bool can_edit() const { return can_edit_; }
  const std::shared_ptr<const tervane_block_assets::BlockNames>& names() const { return names_; }
  const std::optional<std::vector<ProvidedSource>>& sources() const { return sources_; }
  const SearchInput* search_input() const { return search_input_.get(); }
  const SearchInput* blocks_input() const { return blocks_input_.get(); }
  // The schematic search's text; empty until the inputs exist.
  std::string_view search_text() const;

  // The inspector column: its tab and whether the Info tab's technical details are open. Both
  // outlive file changes.
  InspectorTab inspector_tab() const { return inspector_tab_; }
  // The tab strip's index: 0 Materials, 1 Info, anything larger History.
  void choose_inspector_tab(std::size_t index);
  bool technical_open() const { return technical_open_; }
  void toggle_technical();
  // The undrawable-blocks tag: the Info tab with its technical details open.
  void show_technical();

  // Marks a write in flight as the write coordination does; lets the header's disabled reasons
  // be shown without a back end.
  void set_writing(bool writing);
  // The open file's compatibility report once done; set by the versions check.
  const std::optional<CompatDone>& compat() const { return compat_; }
  void set_compat(std::optional<CompatDone> report);

  // What a tab that needs the analysis shows instead while there is none: "studio-pick-first",
  // "studio-reading", or "studio-read-failed" with the failure text behind a details key.
  struct Placeholder {
    std::string line;
    std::optional<std::string> technical;
  };
  std::variant<const Analysis*, Placeholder> analysis() const;

  // Changes to files (writes.cpp, ops.cpp, history.cpp). A dialog passes the `Opened` record it
  // was opened on: an edit meant for one file never lands on another the host switched to.
  void submit_to(std::shared_ptr<Submission> submission, const Opened& opened_on, std::optional<std::string> save_as,
                 EditStep edit, DescribeStep describe);
  // Moves the files to the backups; each must have been read.
  void remove(const std::vector<std::string>& paths, const std::string& operation, const std::string& summary);
  void want_history();
  void restore(const RestoreTarget& target);
  void set_history_this_file(bool this_file);
  bool writing() const { return writing_; }
  bool restoring() const { return restoring_; }
  bool history_this_file() const { return history_this_file_; }
  const std::optional<Pending>& pending() const { return pending_; }
  // Set by a successful dialog write: the next paint closes the window's dialog.
  bool close_dialog() const { return close_dialog_; }
  bool take_close_dialog() { return std::exchange(close_dialog_, false); }
  const std::vector<toast::Toast>& toasts() const { return toasts_; }

  // --- Versions, compatibility, resource sources and the form dialogs (versions.cpp,
  // sources.cpp, launchers.cpp, png_save.cpp) ---
  void set_dialogs(StudioDialogs dialogs);
  const StudioDialogs& dialogs() const { return *dialogs_; }
  // The system's file panels (the pack pickers, the PNG's save panel); the program's own by default.
  void set_panels(platform::FilePanels* panels) { panels_ = panels; }
  void set_environment(EnvLookup lookup) { environment_ = std::move(lookup); }
  const DialogSlot& dialog() const { return dialog_; }

  // Brings the version knowledge and the compatibility report up to date (window form only).
  // `ask_failed`: a failed version list is asked again (not from the answer's own handler).
  void want_compat(bool ask_failed = true);
  // Asks for the version list when it was never asked or failed.
  void want_versions();
  void want_catalogs(const std::string& version, std::int32_t data_version);
  const std::optional<CompatChecking>& compat_checking() const { return compat_checking_; }
  // The finished report's suggested replacements: missing id -> a block the game has.
  const std::map<std::string, std::string>& compat_suggestions() const { return compat_suggestions_; }

  // Resource sources.
  void switch_source(const std::string& path, bool enabled);
  void set_enabled(const std::string& path, bool enabled);
  void remove_pack(const std::string& path);
  void swap_sources(const std::string& path, const std::string& neighbour);
  // Rebuilds the viewer after a change of sources; false when no file is open.
  bool reload_sources();
  void pick_pack(bool folder);
  void open_pack_path();
  const std::shared_ptr<Submission>& pack_submission() const { return pack_submission_; }

  // The form dialogs' launchers.
  void open_convert();
  void open_convert_to(std::optional<std::string> target);
  std::shared_ptr<ReplacePort> replace_dialog();
  void open_replace_for(const std::string& state);
  void replace_kept(std::vector<std::string> names, std::map<std::string, std::string> suggestions);
  void want_replace_catalog();
  void save_schemes(ReplaceSchemes schemes);
  const std::optional<std::string>& replace_catalog_asked() const { return replace_catalog_asked_; }
  void open_metadata();
  // "replace", "convert" or "incompatible", opened after the current turn.
  void open_review_dialog(const std::string& which);
  // A review request: that dialog opens at the first paint where the open file is ready and no
  // dialog is open ("incompatible" once the report lists missing blocks). Other names ask nothing.
  void want_dialog(const std::string& which);
  const std::optional<std::string>& wanted_dialog() const { return wanted_dialog_; }
  void open_export();
  // The export dialog's encoded picture: closes the dialog, asks where to save, writes as a job.
  void save_png(const std::string& suggested_name, Bytes png);
  // Where the PNG's save panel starts: HOME, else USERPROFILE, else the temporary folder.
  std::string png_folder() const;
  // The next paint closes the window's dialog when a write or a pack addition finished it.
  void settle_dialog();
  // Materials and the inspection card (materials.cpp, inspect_card.cpp).
  // Chooses a block kind in the Materials tab; before the open file's analysis, once it arrives.
  void choose_block(const std::string& block);
  // Inspects the block at a position in the viewer; without a viewer, in the next file's.
  void inspect_block(Cell3 position);
  // Asks the viewer once per open file for the icons of all its block kinds.
  void want_icons();
  // The resource sources changed: the block icons are drawn again by the next `want_icons`.
  void redraw_block_icons();
  // Asks the viewer for the icons of the inspected container's items not yet asked.
  void want_item_icons();
  // The detail's close key: no kind chosen, nothing hidden.
  void close_detail();
  void toggle_only_chosen();
  void toggle_only_missing();
  // A tile under the pointer (`entering`) or left; leaving clears only the kind still hovered.
  void hover_tile(const std::string& block, bool entering);
  void set_blocks_text(const std::string& text);
  std::string_view blocks_text() const;
  const std::optional<std::string>& chosen_block() const { return chosen_block_; }
  const std::optional<std::string>& hovered_block() const { return hovered_block_; }
  const std::optional<std::string>& pending_choice() const { return pending_choice_; }
  const std::optional<Cell3>& focus_block() const { return focus_block_; }
  bool only_chosen() const { return only_chosen_; }
  bool only_missing() const { return only_missing_; }
  bool icons_asked() const { return icons_asked_; }
  const std::unordered_map<std::string, QImage>& block_icons() const { return block_icons_; }
  const std::unordered_map<std::string, QImage>& item_icons() const { return item_icons_; }
  const std::unordered_set<std::string>& item_icons_asked() const { return item_icons_asked_; }

 signals:
  void changed();

 private:
  using Listener = runtime::EventListener<StudioView, Event>;
  friend Listener;

  // False when the command could not be handed to the back end (no sender, full or closed).
  bool send(Command command);
  void files_arrived(event::Files&& files);
  void read_arrived(event::Read&& read);
  void decoded(const std::string& file, bool for_open, std::uint64_t number, FileInfo info,
               std::expected<loading::Decoded, loading::DecodeFailure> result);
  void scan_next();
  void want_thumbnail(const std::string& file, bool force);
  void ask_thumbnail();
  void thumbnail_arrived(event::Thumbnail&& thumbnail);
  // Throws every picture away and asks for them again: the resource sources they were drawn
  // with have changed.
  void redraw_thumbnails();
  void retire(const QImage& image);
  void drop_viewer();
  // Materials and the inspection card.
  void forget_icons(const std::string& file);
  void take_pending_choice();
  // Opens the wanted review dialog once its file is ready (every paint asks).
  void take_wanted_dialog();
  bool dialog_open() const;
  void icons_arrived(const std::string& asked_for, const std::vector<std::string>& ids,
                     std::optional<IconsAnswer> answer, bool items);
  void edited(std::shared_ptr<Submission> submission, std::string target, std::optional<FileInfo> expected,
              std::optional<std::string> open_after, DescribeStep describe, std::expected<Edited, EditFailure> result);
  void applied(event::Applied&& answer);
  void removed(event::Removed&& answer);
  void restored(event::Restored&& answer);

  // Answers of the versions, sources and dialogs (versions.cpp, sources.cpp, launchers.cpp).
  void versions_arrived(event::Versions&& answer);
  void game_version_arrived(event::GameVersion&& answer);
  void catalogs_arrived(event::Catalogs&& answer);
  void compat_catalogs(CatalogPair catalogs, const std::string& file, const std::string& game, std::int32_t target);
  void game_to_dialog(const std::string& version);
  void schemes_arrived(event::Schemes&& answer);
  void packs_changed(std::optional<std::string> error);
  void source_set(event::SourceSet&& answer);
  void sources_changed(event::SourcesChanged&& answer);
  void make_viewer(const std::string& file);
  void sources_failed(const std::string& text);
  // What a dialog's commit calls: `submit_to` on the file the dialog was opened on.
  std::function<void(std::shared_ptr<Submission>, std::optional<std::string>, EditStep, DescribeStep)> submitter(
      const Opened& opened_on);

  runtime::Worker worker_;
  std::string game_;
  std::string folder_;
  StudioHooks hooks_;
  std::function<void(std::optional<std::string>)> on_open_window_;
  std::optional<std::string> wanted_;
  std::optional<tervane_runtime::BoundedSender<Command>> commands_;
  std::shared_ptr<Listener> listener_;
  Loaded<std::monostate> listing_;
  Tree tree_;
  std::optional<std::string> opened_;
  Inspection inspection_;
  std::unique_ptr<Viewer> viewer_;
  Loaded<std::vector<SchematicLogEntry>> history_;
  Loaded<std::vector<KeptBackup>> backups_;
  std::unique_ptr<SearchInput> search_input_;
  std::unique_ptr<SearchInput> blocks_input_;
  std::optional<std::string> chosen_block_;
  std::optional<std::string> hovered_block_;
  std::unordered_map<std::string, QImage> thumbnails_;
  std::deque<std::string> thumbnail_queue_;
  std::optional<std::string> thumbnail_asked_;
  std::optional<std::string> thumbnail_stale_;
  // Counts redraws, so a picture decoded from an answer drawn before one is not kept.
  std::uint64_t thumbnail_round_ = 0;
  std::unordered_set<std::string> thumbnail_failed_;
  std::unordered_map<std::string, Info> infos_;
  std::vector<QImage> retired_images_;
  std::deque<std::string> scan_queue_;
  std::optional<std::string> scanning_;
  std::vector<toast::Toast> toasts_;
  std::optional<Opened> open_;
  std::unordered_map<std::string, FileInfo> files_;
  std::optional<Loaded<std::vector<std::pair<std::string, std::uint32_t>>>> versions_;
  std::optional<Loaded<std::string>> game_version_;
  ReplaceSchemes schemes_;
  std::optional<std::vector<ProvidedSource>> sources_;
  std::shared_ptr<const tervane_block_assets::BlockNames> names_;
  std::optional<std::array<std::int32_t, 3>> focus_block_;
  std::size_t decoding_ = 0;
  // Reads counted as they arrive, and each file's newest one while it is decoded.
  std::uint64_t reads_ = 0;
  std::unordered_map<std::string, std::uint64_t> newest_read_;
  std::uint32_t language_ = 0;
  bool windowed_ = false;
  bool announced_ = false;
  bool can_edit_ = false;
  bool only_chosen_ = false;
  // Writes, removals and restores.
  std::optional<Pending> pending_;
  std::vector<std::string> removing_;
  bool writing_ = false;
  bool restoring_ = false;
  bool history_this_file_ = false;
  bool close_dialog_ = false;
  InspectorTab inspector_tab_ = InspectorTab::Materials;
  bool technical_open_ = false;
  std::optional<CompatDone> compat_;
  // Versions, sources and dialogs.
  std::optional<CompatChecking> compat_checking_;
  std::map<std::string, std::string> compat_suggestions_;
  std::shared_ptr<StudioDialogs> dialogs_;
  DialogSlot dialog_;
  std::shared_ptr<Submission> pack_submission_;
  std::optional<std::string> replace_catalog_asked_;
  platform::FilePanels* panels_ = nullptr;
  EnvLookup environment_;
  // Materials and the inspection card.
  std::optional<std::string> pending_choice_;
  std::optional<std::string> wanted_dialog_;
  std::unordered_map<std::string, QImage> block_icons_;
  std::unordered_map<std::string, QImage> item_icons_;
  std::unordered_set<std::string> item_icons_asked_;
  std::optional<std::string> icons_file_;  // the file the icons were drawn for
  bool icons_asked_ = false;
  bool only_missing_ = false;
};

}  // namespace tervane_ui::schematic_studio
