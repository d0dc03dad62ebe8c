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
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/game_page/section_reads.hpp"
#include "tervane_core/game_page/write.hpp"
#include "tervane_ui/instance_detail/arrived.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/runtime/worker.hpp"

namespace tervane_ui::features::game {

class Game;

using instance_detail::Arrived;
using instance_detail::InstanceDetailView;
using instance_detail::Section;

// The generation of each (page serial, section) load still running; only the newest counts.
class SectionLoads {
 public:
  // A new generation for the pair, replacing an earlier one; the first is 1.
  std::uint64_t start(std::uint64_t page, Section section);
  bool is_newest(std::uint64_t page, Section section, std::uint64_t generation) const;
  // `is_newest`, and when it is, the pair is idle again.
  bool finish(std::uint64_t page, Section section, std::uint64_t generation);

 private:
  std::uint64_t counter_ = 0;
  std::map<std::pair<std::uint64_t, Section>, std::uint64_t> newest_;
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

  static CoreCalls of(std::shared_ptr<tervane_core::launcher_service::LauncherService> service);
};

// What every action of the game controller gets: a cheap copy sharing the controller's tables.
struct GameWork {
  runtime::Worker worker;
  QPointer<Game> game;
  std::shared_ptr<SectionLoads> loads;
  std::shared_ptr<const CoreCalls> reads;
  std::function<void(const std::filesystem::path&)> reveal;
  // The open panel for several files with the prompt's text; empty when cancelled.
  std::function<std::vector<std::filesystem::path>(QWidget* window, const std::string& prompt)> pick_files{};
};

// The sections whose loads exist so far; a request for another one is left unanswered.
bool serves(Section section);

void load_instance(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page);
void load_section(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  Section section);
// A screenshot's thumbnail for the stamp the page asked it for.
void load_thumbnail(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                    const std::string& file);
// `mode`: 1 for a section load, 2 to read the content again and identify it anew.
void load_content(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  std::uint8_t kind, std::uint8_t mode);

}  // namespace tervane_ui::features::game
