// The section loads of a game's page: the record with the launcher settings, one lazy section,
// and the content of one kind in three stages (the files as they are, what the recognition
// cache already knows, then the recognised list). Each starts its core reads on the worker
// pool and hands the answers to the page on the UI thread; `SectionLoads` makes sure that only
// the newest load of a section reaches a page.
//
//   load_section(work, "pack", page, Section::History);   // returns at once
//
// UI thread only; a page released meanwhile gets nothing.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/game_page/file_actions.hpp"
#include "tervane_core/game_page/option_writes.hpp"
#include "tervane_core/game_page/section_reads.hpp"
#include "tervane_core/game_page/write.hpp"
#include "tervane_core/plugins/tabs.hpp"
#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_plugin_api/view.hpp"
#include "tervane_ui/instance_detail/arrived.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/runtime/worker.hpp"

namespace tervane_ui::features::game {

class Game;

using instance_detail::Arrived;
using instance_detail::InstanceDetailView;
using instance_detail::Section;

// The generation of each (page serial, section) load still running; only the newest counts.
// A page's record answers (its reads, renames and settings saves) are numbered from the same
// counter: one asked before the answer the page shows is older than it and is not shown. A save
// reads its record back after writing, so the save's answer is also newer than every read still
// running when it arrives (such a read may hold the state from before the write).
class SectionLoads {
 public:
  // A new generation for the pair, replacing an earlier one; the first is 1.
  std::uint64_t start(std::uint64_t page, Section section);
  bool is_newest(std::uint64_t page, Section section, std::uint64_t generation) const;
  // `is_newest`, and when it is, the pair is idle again.
  bool finish(std::uint64_t page, Section section, std::uint64_t generation);

  // The number of a record read or save the page asks for.
  std::uint64_t start_record(std::uint64_t page);
  // Whether the read's answer (its record or its failure) is to be shown.
  bool finish_read(std::uint64_t page, std::uint64_t number);
  // Whether the save's record is to be shown; a failed save shows none.
  bool finish_save(std::uint64_t page, std::uint64_t number, bool saved);

 private:
  struct Records {
    std::uint64_t shown = 0;  // answers asked up to this number are older than the shown one
    std::uint64_t saved = 0;  // the newest save shown
    std::uint64_t running = 0;
  };
  // One answer of the page's record ended; with none running the page's entry goes.
  void record_ended(std::map<std::uint64_t, Records>::iterator records);

  std::uint64_t counter_ = 0;
  std::map<std::pair<std::uint64_t, Section>, std::uint64_t> newest_;
  std::map<std::uint64_t, Records> records_;
};

// What the game controller asks of the core; tests hand in their own. Each runs on a worker
// thread.
struct CoreCalls {
  std::function<tervane_core::Result<tervane_core::game_page::PageRecord>(const std::string& id)> record;
  std::function<std::optional<std::uint64_t>()> machine_memory;
  std::function<tervane_core::Result<std::vector<tervane_core::content::installed::ContentItem>>(
      const std::string& id, tervane_core::content::ProjectKind kind)>
      content;
  std::function<tervane_core::Result<tervane_core::content::installed::ContentList>(
      const std::string& id, tervane_core::content::ProjectKind kind, tervane_core::content::installed::CachePolicy)>
      details;
  // A section other than content, answered with its data or its failure's text.
  std::function<Arrived(const std::string& id, Section section)> section;
  std::function<std::filesystem::path(const std::string& id)> game_folder;
  std::function<tervane_core::Result<tervane_core::game_page::PageRecord>(const std::string& id,
                                                                          const std::string& name)>
      rename;
  std::function<tervane_core::Result<tervane_core::game_page::PageRecord>(
      const std::string& id, tervane_core::instances::InstanceSettings settings)>
      save_settings;
  // A screenshot's thumbnail as encoded picture bytes.
  std::function<tervane_core::Result<std::vector<std::uint8_t>>(const std::string& id, const std::string& file)>
      thumbnail;
  // One locked write of the game (`game_page::write`); runs on a long-job thread.
  std::function<std::expected<tervane_core::game_page::Written, tervane_core::game_page::WriteFailure>(
      const std::string& id, tervane_core::game_page::WriteRequest request,
      const tervane_transfer::CancellationToken& token)>
      write;
  // The content tab's reads: a project's versions newest first, one version's changelog, and
  // the game's pending downloads (empty on any failure).
  std::function<tervane_core::Result<std::vector<tervane_core::content::Version>>(const std::string& source,
                                                                                  const std::string& project)>
      versions;
  std::function<tervane_core::Result<std::string>(const std::string& source, const std::string& project,
                                                  const std::string& version)>
      changelog;
  std::function<std::vector<tervane_core::instances::modpack::PendingDownload>(const std::string& id)> pending;

  // The file actions and logs of the page (none of them changes the game).
  std::function<tervane_core::Result<std::vector<tervane_core::game_page::FileEntry>>(const std::string& id,
                                                                                      const std::string& folder)>
      folder;
  std::function<tervane_core::Result<tervane_core::worlds::multiplayer::ServerStatus>(const std::string& id,
                                                                                      const std::string& address)>
      ping;
  std::function<tervane_core::Result<std::vector<std::uint8_t>>(const std::string& id, const std::string& file)>
      screenshot;
  std::function<tervane_core::Result<tervane_core::game_page::ExportChoices>(const std::string& id)> export_choices;
  std::function<
      tervane_core::Result<std::pair<std::string, std::vector<tervane_core::plugins::analysis::PluginFinding>>>(
          const std::string& id, const std::string& file)>
      crash;
  std::function<tervane_core::Result<void>(const std::string& id, const std::optional<std::string>& crash,
                                           const std::filesystem::path& destination)>
      export_log;
  std::function<tervane_core::Result<std::string>(const std::string& id,
                                                  const tervane_core::game_page::GameLogSource& source)>
      game_log;
  std::function<
      tervane_core::Result<std::pair<std::string, std::vector<tervane_core::plugins::analysis::PluginFinding>>>(
          const std::string& id, const std::string& text, bool crash)>
      analyze;
  std::function<tervane_core::Result<std::int64_t>(
      const std::string& id, const tervane_core::game_page::GameLogSource& source,
      const std::filesystem::path& destination, const std::optional<std::string>& live)>
      export_game_log;

  // The game options work: the read before an options dialog opens, one options write, and
  // the game's preset binding.
  std::function<tervane_core::Result<tervane_core::game_page::OptionsRead>(const std::string& id)> read_options;
  std::function<std::expected<tervane_core::game_page::OptionNotice, tervane_core::ServiceError>(
      const std::string& id, const tervane_core::game_page::OptionWrite& request)>
      write_option;
  std::function<tervane_core::Result<void>(const std::string& id, std::optional<std::int64_t> preset)> bind_preset;

  // The plug-in tabs of a game: the listing, one tab's view, one action, and a model's preview.
  std::function<tervane_core::Result<std::vector<tervane_core::plugins::tabs::PluginTab>>(const std::string& id)>
      plugin_tabs;
  std::function<tervane_core::Result<std::optional<tervane_plugin_api::view::View>>(const std::string& id,
                                                                                    const std::string& plugin)>
      plugin_view;
  std::function<tervane_core::Result<std::optional<std::vector<tervane_core::plugins::tabs::PluginEffect>>>(
      const std::string& id, const std::string& plugin, const std::string& action)>
      plugin_action;
  std::function<tervane_core::Result<tervane_core::worlds::schematic_assets::ModelPreview>(
      const std::string& id, const std::string& plugin, const std::string& model)>
      plugin_model;

  static CoreCalls of(std::shared_ptr<tervane_core::launcher_service::LauncherService> service);
};

namespace plugins {
struct StudioWindows;
struct GameWindows;
}  // namespace plugins

// What every action of the game controller gets: a cheap copy sharing the controller's tables.
struct GameWork {
  runtime::Worker worker;
  QPointer<Game> game;
  std::shared_ptr<SectionLoads> loads;
  std::shared_ptr<const CoreCalls> reads;
  std::function<void(const std::filesystem::path&)> reveal;
  // The open and save panels and the clipboard; tests answer for the user. None: the program's.
  platform::FilePanels* panels = nullptr;
  std::function<bool(std::span<const std::byte>)> copy_image;
  // Where save panels open when neither HOME nor USERPROFILE is set.
  std::filesystem::path data_root;
  // The open studio windows and the tool windows' settings, shared by every copy.
  std::shared_ptr<plugins::StudioWindows> studios;
  std::shared_ptr<plugins::GameWindows> windows;
  // Reads an environment variable; none: the process's own.
  std::function<std::optional<std::string>(const char* name)> env;
};

// The sections whose loads exist so far; a request for another one is left unanswered.
bool serves(Section section);
// A folder listing as the files section takes it.
Arrived files_arrived(tervane_core::Result<std::vector<tervane_core::game_page::FileEntry>> listed,
                      const std::string& folder);

void load_instance(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page);
void load_section(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  Section section);
// A screenshot's thumbnail for the stamp the page asked it for; made on a pool of two threads of
// its own, so that at most two are decoded at once and no worker of the loads waits for a turn.
void load_thumbnail(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                    const std::string& file);
// The viewer's picture of a screenshot's bytes: refused past the thumbnails' limits (a file over
// 64 MiB, a picture that would take over 256 MiB decoded, judged on its declared size before any
// pixel is decoded), otherwise fitted into `viewer_edge` pixels.
inline constexpr std::uint32_t viewer_edge = 1760;
instance_detail::Answer<QImage> viewer_picture(std::span<const std::uint8_t> bytes);
// The viewer's picture of the screenshot it shows, read and decoded on the thumbnails' pool.
void load_screenshot_view(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                          const std::string& file);
// `mode`: 1 for a section load, 2 to read the content again and identify it anew.
void load_content(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  std::uint8_t kind, std::uint8_t mode);

// A core answer as the page takes it: the value, or the failure's one text. A task that ended
// without a result carries the join failure's text.
template <class T>
instance_detail::Answer<T> answer_of(tervane_core::Result<T> result) {
  if (result) return std::move(*result);
  return std::unexpected(result.error().message());
}

template <class T>
instance_detail::Answer<T> answer_of(runtime::TaskOutcome<tervane_core::Result<T>> outcome) {
  if (!outcome) return std::unexpected(runtime::from_join(outcome.error()).message());
  return answer_of(std::move(*outcome));
}

}  // namespace tervane_ui::features::game
