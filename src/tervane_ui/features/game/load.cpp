/*
 * Runs the reads behind a game page on worker threads and hands each result to the page, if it
 * still exists and the result is not outdated. A load takes a number from `SectionLoads` before
 * its task starts, and the finishing callback asks that table whether the number still counts. The
 * reads themselves go through `CoreCalls`, a set of replaceable functions bound to the launcher
 * service. Pages are held by `QPointer` and known to the table by serial, so bookkeeping can be
 * closed after a page is gone. Pictures skip the table and carry the file's stamp instead.
 */
#include "tervane_ui/features/game/load.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/plugin_tab_operations.hpp"
#include "tervane_core/launcher_service/schematic_operations.hpp"
#include "tervane_image/decode.hpp"
#include "tervane_image/resize.hpp"
#include "tervane_ui/features/game/content_reads.hpp"
#include "tervane_ui/pictures/pixels.hpp"
#include "tervane_core/settings/memory.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_ui::features::game {

namespace {

namespace installed = tervane_core::content::installed;
namespace pages = tervane_core::game_page;
using tervane_core::content::ProjectKind;
using instance_detail::Answer;
namespace arrived = instance_detail::arrived;

// Two threads of their own: a thumbnail waits here for its turn, never on a worker of the loads.
tervane_runtime::WorkerPool& thumbnail_pool() {
  // Built on the first call and shared by thumbnails and full screenshots, so at most two of these
  // reads run at a time.
  static tervane_runtime::WorkerPool pool({.workers = 2, .max_blocking_threads = 0, .blocking_keep_alive = {},
                                           .worker_name = "tervane-thumbs", .blocking_name = "tervane-thumbs"});
  return pool;
}

// Mode 1, which `load_section` passes, and any other value besides 0 and 2 give `Fresh`.
installed::CachePolicy policy_of(std::uint8_t mode) {
  switch (mode) {
    case 0: return installed::CachePolicy::CachedOnly;
    case 2: return installed::CachePolicy::Refresh;
    default: return installed::CachePolicy::Fresh;
  }
}

}  // namespace

// A failed listing travels as the error inside `folder`, with `files` left empty, so a reader has
// to check `folder` before taking an empty list for an empty folder.
Arrived files_arrived(tervane_core::Result<std::vector<tervane_core::game_page::FileEntry>> listed,
                      const std::string& folder) {
  if (!listed) return arrived::Files{.folder = std::unexpected(listed.error().message()), .files = {}};
  return arrived::Files{.folder = folder, .files = std::move(*listed)};
}

// One counter serves all pages and sections, so numbers are not reused between them. Storing the
// new number is what outdates the previous load: if Mods was loading as 5 and is started again as
// 6, `is_newest` refuses 5 from then on, without the older task being stopped.
std::uint64_t SectionLoads::start(std::uint64_t page, Section section) {
  newest_[{page, section}] = ++counter_;
  return counter_;
}

// A missing entry counts as not newest, so a load that has already finished is refused as well.
bool SectionLoads::is_newest(std::uint64_t page, Section section, std::uint64_t generation) const {
  auto found = newest_.find({page, section});
  return found != newest_.end() && found->second == generation;
}

// Succeeds at most once per load, since success removes the entry. An outdated load leaves the
// entry alone, because it belongs to the newer one.
bool SectionLoads::finish(std::uint64_t page, Section section, std::uint64_t generation) {
  if (!is_newest(page, section, generation)) return false;
  newest_.erase({page, section});
  return true;
}

// Records follow another rule than sections: several reads and saves may overlap, and `running`
// counts them so that the entry lives until the last has ended. Each call must be matched by one
// `finish_read` or `finish_save`.
std::uint64_t SectionLoads::start_record(std::uint64_t page) {
  ++records_[page].running;
  return ++counter_;
}

// An older read may still be shown if it ends first; it is refused only once something newer has
// been shown. With reads 4 and 5, the order 4, 5 shows both, while 5, 4 shows 5 and drops 4
// because 4 is not above `shown`.
bool SectionLoads::finish_read(std::uint64_t page, std::uint64_t number) {
  auto records = records_.find(page);
  if (records == records_.end()) return false;
  const bool newer = number > records->second.shown;
  if (newer) records->second.shown = number;
  record_ended(records);
  return newer;
}

// Only a successful save with a higher number than the last accepted one counts. A failed save
// just ends its run and leaves `shown` as it was, so reads in flight can still be delivered.
bool SectionLoads::finish_save(std::uint64_t page, std::uint64_t number, bool saved) {
  auto records = records_.find(page);
  if (records == records_.end()) return false;
  const bool newer = saved && number > records->second.saved;
  if (newer) {
    records->second.saved = number;
    // Takes the latest number given out, not the save's own, because any read started up to now
    // may have seen the record before the save. If the save is 7, a read is 8 and the counter
    // stands at 9, read 8 is dropped, while a read started afterwards gets 10 and is shown.
    records->second.shown = counter_;
  }
  record_ended(records);
  return newer;
}

// Erasing invalidates the iterator, so callers work out their result first. Forgetting `shown` and
// `saved` is harmless here: with nothing running, no older number can come back.
void SectionLoads::record_ended(std::map<std::uint64_t, Records>::iterator records) {
  if (--records->second.running == 0) records_.erase(records);
}

// Nothing is read while the set is built. Except for `machine_memory`, the functions each hold
// their own share of the service, which keeps it alive for a task still running after its owner
// let go. They dereference it unchecked, so it must not be null by the time they are called.
CoreCalls CoreCalls::of(std::shared_ptr<tervane_core::launcher_service::LauncherService> service) {
  CoreCalls reads;
  reads.plugin_tabs = [service](const std::string& id) { return tervane_core::launcher_service::plugin_tabs(*service, id); };
  reads.plugin_view = [service](const std::string& id, const std::string& plugin) {
    return tervane_core::launcher_service::plugin_view(*service, id, plugin);
  };
  reads.plugin_action = [service](const std::string& id, const std::string& plugin, const std::string& action) {
    return tervane_core::launcher_service::plugin_action(*service, id, plugin, action);
  };
  reads.plugin_model = [service](const std::string& id, const std::string& plugin, const std::string& model) {
    return tervane_core::launcher_service::plugin_model(*service, id, plugin, model);
  };
  reads.record = [service](const std::string& id) { return pages::page_record(*service, id); };
  reads.machine_memory = [] { return tervane_core::settings::total_memory_mb(); };
  reads.content = [service](const std::string& id, ProjectKind kind) { return pages::content(*service, id, kind); };
  reads.details = [service](const std::string& id, ProjectKind kind, installed::CachePolicy policy) {
    return pages::content_details(*service, id, kind, policy);
  };
  reads.section = [service](const std::string& id, Section section) -> Arrived {
    switch (section) {
      case Section::Screenshots: return arrived::Screenshots{answer_of(pages::screenshots(*service, id))};
      case Section::Problems: return arrived::Problems{answer_of(pages::problems(*service, id))};
      case Section::Snapshots: return arrived::Snapshots{answer_of(pages::snapshots(*service, id))};
      case Section::History: return arrived::History{answer_of(pages::history(*service, id))};
      case Section::Size: return arrived::Size{answer_of(pages::size(*service, id))};
      case Section::Options: return arrived::Options{answer_of(pages::options(*service, id))};
      case Section::Java: return arrived::Java{answer_of(pages::java(*service, id))};
      case Section::Worlds: return arrived::Worlds{answer_of(pages::worlds(*service, id))};
      case Section::Servers: return arrived::Servers{answer_of(pages::servers(*service, id))};
      case Section::Logs: return arrived::Logs{answer_of(pages::logs(*service, id))};
      case Section::Files: return files_arrived(pages::files(*service, id, ""), "");
      // The content sections end up here too, which is why `load_section` sends them to
      // `load_content` before it gets this far.
      default: return instance_detail::failed(section, "this section cannot be read yet");
    }
  };
  reads.game_folder = [service](const std::string& id) { return service->layout().game(id); };
  reads.rename = [service](const std::string& id, const std::string& name) {
    return pages::rename(*service, id, name);
  };
  reads.save_settings = [service](const std::string& id, tervane_core::instances::InstanceSettings settings) {
    return pages::save_settings(*service, id, std::move(settings));
  };
  reads.thumbnail = [service](const std::string& id, const std::string& file) {
    return pages::screenshot_thumbnail(*service, id, file);
  };
  reads.folder = [service](const std::string& id, const std::string& folder) {
    return pages::files(*service, id, folder);
  };
  reads.ping = [service](const std::string& id, const std::string& address) { return pages::ping(*service, id, address); };
  reads.screenshot = [service](const std::string& id, const std::string& file) {
    return pages::screenshot_bytes(*service, id, file);
  };
  reads.export_choices = [service](const std::string& id) { return pages::export_choices(*service, id); };
  reads.crash = [service](const std::string& id, const std::string& file) {
    return pages::crash_report(*service, id, file);
  };
  reads.export_log = [service](const std::string& id, const std::optional<std::string>& crash,
                               const std::filesystem::path& destination) {
    return pages::export_log(*service, id, crash, destination);
  };
  reads.game_log = [service](const std::string& id, const pages::GameLogSource& source) {
    return pages::game_log(*service, id, source);
  };
  reads.analyze = [service](const std::string& id, const std::string& text, bool crash) {
    return pages::analyze_game_log(*service, id, text, crash);
  };
  reads.export_game_log = [service](const std::string& id, const pages::GameLogSource& source,
                                    const std::filesystem::path& destination, const std::optional<std::string>& live) {
    return pages::export_game_log(*service, id, source, destination, live);
  };
  reads.read_options = [service](const std::string& id) { return tervane_core::game_page::read_options(*service, id); };
  reads.write_option = [service](const std::string& id, const tervane_core::game_page::OptionWrite& request) {
    return tervane_core::game_page::write_option(*service, id, request);
  };
  reads.bind_preset = [service](const std::string& id, std::optional<std::int64_t> preset) {
    return tervane_core::game_page::choose_preset(*service, id, preset);
  };
  reads.write = [service](const std::string& id, tervane_core::game_page::WriteRequest request,
                          const tervane_transfer::CancellationToken& token) {
    return pages::write(*service, id, std::move(request), token);
  };
  reads.versions = [service](const std::string& source, const std::string& project) {
    return service->content().project_versions(source, project);
  };
  reads.changelog = [service](const std::string& source, const std::string& project, const std::string& version) {
    return service->content().version_changelog(source, project, version);
  };
  // A failed lookup becomes an empty list, so callers cannot tell it from a game with nothing
  // pending.
  reads.pending = [service](const std::string& id) {
    auto list = service->content().pending_downloads(id);
    return list ? std::move(*list) : std::vector<tervane_core::instances::modpack::PendingDownload>{};
  };
  return reads;
}

// Has to agree with the switch in `CoreCalls::of`: a section added only here would be loaded and
// answered with a failure, and one added only there would not be loaded through `load_section`.
// The content kinds are listed although `load_section` handles them before asking.
bool serves(Section section) {
  switch (section) {
    case Section::Modpacks:
    case Section::Mods:
    case Section::ResourcePacks:
    case Section::Shaders:
    case Section::Screenshots:
    case Section::Problems:
    case Section::Snapshots:
    case Section::History:
    case Section::Size:
    case Section::Options:
    case Section::Java:
    case Section::Worlds:
    case Section::Servers:
    case Section::Logs:
    case Section::Files: return true;
    default: return false;
  }
}

// Starts the record and the memory reading side by side, but delivers them in order: the memory
// callback is attached only once the record has been dealt with. A record that is refused as
// outdated does not hold back the memory figure, and a failed memory reading is dropped silently.
void load_instance(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page) {
  if (!page) return;
  // Copied now because the callback needs it even when the page no longer exists.
  const std::uint64_t serial = page->serial();
  const std::uint64_t number = work.loads->start_record(serial);
  auto record = work.worker.spawn([reads = work.reads, id] { return reads->record(id); });
  auto memory = work.worker.spawn([reads = work.reads] { return reads->machine_memory(); });
  record.when_finished([record, memory, page, loads = work.loads, serial, number]() mutable {
    auto answer = answer_of(record.take());
    // `finish_read` has to come first in this condition. With the page tested first, a closed page
    // would skip it and the running count would never reach zero.
    if (loads->finish_read(serial, number) && page) page->loaded(std::move(answer));
    memory.when_finished([memory, page]() mutable {
      auto mb = memory.take();
      if (mb && page) page->set_machine_memory(*mb);
    });
  });
}

void load_section(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  Section section) {
  // Content goes through its staged load, which checks the page itself; mode 1 asks for the
  // `Fresh` policy.
  if (instance_detail::is_content(section)) {
    load_content(work, id, page, static_cast<std::uint8_t>(section), 1);
    return;
  }
  if (!page || !serves(section)) return;
  const std::uint64_t serial = page->serial();
  const std::uint64_t generation = work.loads->start(serial, section);
  auto task = work.worker.spawn([reads = work.reads, id, section] { return reads->section(id, section); });
  task.when_finished([task, loads = work.loads, serial, section, generation, page]() mutable {
    auto outcome = task.take();
    // Only a failure of the task itself is turned into an answer here; an error of the read
    // already sits inside the `Arrived` value.
    Arrived answer =
        outcome ? std::move(*outcome) : instance_detail::failed(section, runtime::from_join(outcome.error()).message());
    // Finished before the page is tried: a closed page leaves no entry behind.
    if (!loads->finish(serial, section, generation)) return;
    if (page) page->arrived(std::move(answer));
  });
}

// Loads only for a file the page already lists in `thumbs()`, and does nothing when no thumbnail
// call is set, since calling an empty function would throw.
void load_thumbnail(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                    const std::string& file) {
  if (!page || !work.reads->thumbnail) return;
  const auto pending = page->thumbs().find(file);
  if (pending == page->thumbs().end()) return;
  // Read before the task starts and sent back with the result, so the answer names the state of
  // the file it was asked for, even if the page's entry has changed meanwhile.
  const std::int64_t stamp = instance_detail::panels::screenshots::stamp_of(pending->second);
  auto task = runtime::spawn(thumbnail_pool(), [reads = work.reads, id, file] { return reads->thumbnail(id, file); });
  task.when_finished([task, page, file, stamp]() mutable {
    namespace thumb = instance_detail::panels::screenshots::thumb;
    auto outcome = task.take();
    if (!page) return;
    // Two layers can fail: the task, then the read inside it. Both end as `Failed`, which carries
    // the stamp but no reason.
    if (outcome && *outcome) {
      page->thumbnail_arrived(file, thumb::Ready{.picture = std::move(**outcome), .stamp = stamp});
    } else {
      page->thumbnail_arrived(file, thumb::Failed{.stamp = stamp});
    }
  });
}

// Turns the bytes of a screenshot into an image whose sides are at most `viewer_edge`. The size
// limit is checked before decoding, so an oversized file costs no decoding work. Each failure
// comes back as a message, not as an empty image.
instance_detail::Answer<QImage> viewer_picture(std::span<const std::uint8_t> bytes) {
  namespace shots = tervane_core::worlds::screenshot_files;
  if (bytes.size() > shots::read_limit) return std::unexpected(std::string("the file is too large"));
  auto decoded = tervane_image::decode_rgba(bytes, {.fit_width = viewer_edge,
                                                    .fit_height = viewer_edge,
                                                    .max_input_bytes = shots::read_limit,
                                                    .max_bytes = shots::decode_memory_limit});
  if (!decoded) return std::unexpected(decoded.error().message());
  // The decoder was given the edge as well, but its result is measured again, so a picture it
  // returns larger is still brought down.
  const std::uint32_t longer = std::max(decoded->width, decoded->height);
  if (longer > viewer_edge) {
    // The longer side becomes `viewer_edge`; neither side goes below one pixel.
    const auto side = [&](std::uint32_t length) {
      // Multiplied in 64 bits and before the division, so the product cannot wrap and the ratio is
      // not rounded away early. If `viewer_edge` were 1000, a 3000 by 2 picture would give 1000
      // and 2000 / 3000 = 0, which is raised to 1.
      return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t{length} * viewer_edge / longer));
    };
    *decoded = tervane_image::resize_triangle(*decoded, side(decoded->width), side(decoded->height));
  }
  auto picture = pictures::pixels_image(decoded->width, decoded->height, decoded->pixels);
  if (!picture) return std::unexpected(std::string("the picture is empty"));
  return std::move(picture->frames.front().image);
}

// Starts only while the page's viewer is on this very file; a request for another name is ignored.
// Reading, decoding and shrinking all happen in the pool task, so the callback only passes on a
// finished `QImage`.
void load_screenshot_view(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                          const std::string& file) {
  if (!page || !work.reads->screenshot) return;
  const auto& shown = page->shot_picture();
  if (!shown || shown->name != file) return;
  const std::int64_t stamp = shown->stamp;
  auto task = runtime::spawn(thumbnail_pool(), [reads = work.reads, id, file]() -> instance_detail::Answer<QImage> {
    auto bytes = reads->screenshot(id, file);
    if (!bytes) return std::unexpected(bytes.error().message());
    return viewer_picture(*bytes);
  });
  task.when_finished([task, page, file, stamp]() mutable {
    auto outcome = task.take();
    if (!page) return;
    // On success the outcome already holds an answer, which may itself be a read or decode error.
    // A task that failed is converted to the same type, so the page has one kind of error to deal
    // with.
    page->screenshot_arrived(file, stamp,
                             outcome ? std::move(*outcome)
                                     : instance_detail::Answer<QImage>(std::unexpected(
                                           runtime::from_join(outcome.error()).message())));
  });
}

// Fills a content section in up to three steps: bare files, then cached details, then details
// under the asked policy. All three share one generation, so starting the section again silences
// whatever the older load has not delivered yet.
void load_content(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  std::uint8_t kind, std::uint8_t mode) {
  if (!page) return;
  const Section section = instance_detail::content_section(kind);
  // From here on `kind` is the value `content_section` settled on, not the raw argument, and the
  // answers carry it. The casts rely on `Section` and `ProjectKind` using the same numbers for
  // content.
  kind = static_cast<std::uint8_t>(section);
  const auto project_kind = static_cast<ProjectKind>(kind);
  const std::uint64_t serial = page->serial();
  const std::uint64_t generation = work.loads->start(serial, section);
  auto list = work.worker.spawn([reads = work.reads, id, project_kind] { return reads->content(id, project_kind); });
  // Started together with the file list to save time. Its callback is attached only inside the
  // list's callback, so cached details that are ready early still cannot be overwritten by the
  // barer rows.
  auto details = work.worker.spawn([reads = work.reads, id, project_kind] {
    return reads->details(id, project_kind, installed::CachePolicy::CachedOnly);
  });
  auto newest = [loads = work.loads, serial, section, generation] {
    return loads->is_newest(serial, section, generation);
  };
  load_pending(work, id, page);
  list.when_finished([=, worker = work.worker, reads = work.reads, loads = work.loads]() mutable {
    // Stage 1: the files as they are on disk.
    auto files = list.take();
    // A failure in this stage or the next is passed over without a message; the last stage reports
    // its own result, good or bad.
    if (files && *files && newest() && page) {
      std::vector<installed::ContentEntry> rows;
      rows.reserve((*files)->size());
      // Only `item` is filled; the other fields keep their defaults until a later stage brings the
      // details.
      for (auto& item : **files) rows.push_back(installed::ContentEntry{.item = std::move(item)});
      page->arrived(arrived::Rows{.rows = std::move(rows), .kind = kind});
    }
    details.when_finished([=]() mutable {
      // Stage 2: what the recognition cache already knows.
      auto known = details.take();
      if (known && *known && newest() && page) {
        page->arrived(arrived::Rows{.rows = std::move((*known)->entries), .kind = kind});
      }
      // The page is left out of this test on purpose of the bookkeeping: for a closed page the
      // last stage still runs, and its `finish` removes the entry.
      if (!newest()) return;  // a newer load owns the section now
      // Stage 3: recognised as the load's mode asks.
      auto again = worker.spawn([reads, id, project_kind, mode] {
        // With mode 0 this repeats the cached-only read of the second stage, but its result
        // arrives as the final `Content` answer, errors included.
        return reads->details(id, project_kind, policy_of(mode));
      });
      again.when_finished([=]() mutable {
        auto list_answer = answer_of(again.take());
        // Checked again because a newer load may have started while this stage ran. As in
        // `load_section`, the entry is closed before the page is tried.
        if (!loads->finish(serial, section, generation)) return;
        if (page) page->arrived(arrived::Content{.list = std::move(list_answer), .kind = kind});
      });
    });
  });
}

}  // namespace tervane_ui::features::game
