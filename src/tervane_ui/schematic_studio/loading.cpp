#include "tervane_ui/schematic_studio/loading.hpp"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "tervane_schematic/document.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio {
namespace loading {

DecodeFailure::DecodeFailure(const runtime::JoinError& error) : text(runtime::from_join(error).message()) {}

std::expected<Decoded, DecodeFailure> decode(std::span<const std::uint8_t> bytes, bool with_stats) {
  auto schematic = tervane_schematic::document::load_litematic(bytes);
  if (!schematic) return std::unexpected(DecodeFailure(schematic.error().message()));
  Decoded out{tervane_schematic::metadata::read(*schematic), tervane_schematic::fingerprint::fingerprint(*schematic),
              std::nullopt};
  if (with_stats) out.stats = tervane_schematic::stats::stats(*schematic);
  return out;
}

}  // namespace loading

void StudioView::files_changed() {
  send(command::CanEdit{});
  send(command::Files{});
  emit changed();
}

void StudioView::files_arrived(event::Files&& files) {
  if (!files.result) {
    listing_ = Loaded<std::monostate>{typename Loaded<std::monostate>::Failed{std::move(files.result.error())}};
    return;
  }
  tree_.set_files(folder_, std::move(*files.result));
  listing_ = Loaded<std::monostate>{std::monostate{}};
  if (opened_ && !tree_.lists(*opened_)) {
    opened_.reset();
    drop_viewer();
    open_.reset();
    inspection_ = {};
  }
  std::erase_if(files_, [&](const auto& entry) { return !tree_.lists(entry.first); });
  scan_queue_.clear();
  for (const auto& file : tree_.files) {
    if (!tree_.fingerprint_of(file)) scan_queue_.push_back(file);
  }
  if (auto file = std::exchange(wanted_, std::nullopt)) {
    if (tree_.lists(*file)) select_file(*file);
  }
  scan_next();
}

void StudioView::scan_next() {
  if (scanning_) return;
  while (!scan_queue_.empty()) {
    std::string file = std::move(scan_queue_.front());
    scan_queue_.pop_front();
    if (tree_.fingerprint_of(file)) continue;
    // A read that cannot be sent must not leave the scan waiting for an answer that never
    // comes; the file is queued again by the next list.
    if (send(command::Read{file})) scanning_ = std::move(file);
    return;
  }
}

void StudioView::select_file(const std::string& file) {
  if (tree_.lists(file)) {
    wanted_.reset();
    if (opened_ != file) open_file(file);
  } else {
    wanted_ = file;
  }
  emit changed();
}

void StudioView::open_file(const std::string& file) {
  forget_icons(file);
  chosen_block_.reset();
  hovered_block_.reset();
  only_chosen_ = false;
  open_.reset();
  make_viewer(file);
  if (auto position = std::exchange(focus_block_, std::nullopt); position && viewer_) {
    viewer_->remember_inspection(*position);
  }
  sources_.reset();
  inspection_.state = Inspection::Reading{};
  opened_ = file;
  // An open read that cannot be sent would leave "Reading…" forever.
  if (!send(command::Read{file})) {
    inspection_.state = Inspection::Failed{std::string(i18n::text("studio-backend-unreachable"))};
  }
  emit changed();
}

// Replaces the viewer with a new one for `file` (none in the embedded form); its load hook asks
// the host for the preview.
void StudioView::make_viewer(const std::string& file) {
  drop_viewer();
  if (!windowed_ || !hooks_.make_viewer) return;
  ViewerHooks viewer_hooks;
  viewer_hooks.load = [weak = QPointer<StudioView>(this), file](std::uint64_t viewer) {
    if (weak && weak->hooks_.on_open) weak->hooks_.on_open(file, viewer);
  };
  viewer_hooks.changed = [weak = QPointer<StudioView>(this)] {
    if (!weak) return;
    QTimer::singleShot(0, weak.data(), [weak] {
      if (!weak) return;
      weak->want_item_icons();
      emit weak->changed();
    });
  };
  viewer_ = hooks_.make_viewer(file, std::move(viewer_hooks));
}

void StudioView::reread(const std::string& file) {
  tree_.forget_fingerprint(file);
  files_.erase(file);
  newest_read_.erase(file);  // a decode still running is of the content before
  if (opened_ == file) {
    opened_.reset();
    open_file(file);
  }
}

void StudioView::read_arrived(event::Read&& read) {
  const bool for_open = opened_ == read.file && inspection_.reading();
  if (scanning_ == read.file) scanning_.reset();
  if (!read.result) {
    if (for_open) inspection_.state = Inspection::Failed{std::move(read.result.error())};
    scan_next();
    return;
  }
  // The FileInfo waits for its read's fingerprint: a removal is checked against the FileInfo,
  // so both must come from one read. Decodes may end in any order; only the newest read's counts.
  const std::uint64_t number = ++reads_;
  newest_read_[read.file] = number;
  auto bytes = std::make_shared<const Bytes>(std::move(read.result->bytes));
  if (for_open) open_ = Opened{read.file, read.result->info, bytes};
  ++decoding_;
  runtime::job(
      worker_, this, {}, std::nullopt, [bytes, for_open] { return loading::decode(*bytes, for_open); },
      [file = std::move(read.file), for_open, number, info = std::move(read.result->info)](
          StudioView& view, std::expected<loading::Decoded, loading::DecodeFailure> result) mutable {
        view.decoded(file, for_open, number, std::move(info), std::move(result));
      });
}

void StudioView::decoded(const std::string& file, bool for_open, std::uint64_t number, FileInfo info,
                         std::expected<loading::Decoded, loading::DecodeFailure> result) {
  --decoding_;
  auto newest = newest_read_.find(file);
  if (newest == newest_read_.end() || newest->second != number) {
    scan_next();
    emit changed();
    return;
  }
  newest_read_.erase(newest);
  files_[file] = std::move(info);
  if (!result) {
    // What is there now has no fingerprint: an earlier one would keep it in a duplicate group,
    // and an earlier picture would show blocks that are gone.
    tree_.forget_fingerprint(file);
    infos_.erase(file);
    if (auto picture = thumbnails_.find(file); picture != thumbnails_.end()) {
      retire(picture->second);
      thumbnails_.erase(picture);
    }
    if (for_open && opened_ == file) inspection_.state = Inspection::Failed{std::move(result.error().text)};
  } else {
    const Fingerprint* before = tree_.fingerprint_of(file);
    const bool changed_content = before == nullptr || *before != result->print;
    tree_.set_fingerprint(file, result->print);
    infos_[file] = result->info;
    if (tree_.lists(file)) want_thumbnail(file, changed_content);
    if (auto& decoded_stats = result->stats; opened_ == file && decoded_stats) {
      SchematicStats stats = std::move(*decoded_stats);
      inspection_.state = std::make_shared<const Analysis>(Analysis{std::move(result->info), std::move(stats)});
      want_compat();
      take_pending_choice();
      want_icons();
    }
  }
  scan_next();
  emit changed();
}

bool StudioView::model_arrived(std::uint64_t viewer, PreviewResult result) {
  if (!viewer_ || viewer_->id() != viewer) return false;
  if (result) {
    sources_ = result->sources;
  } else {
    sources_.reset();
  }
  viewer_->show(result);
  want_icons();
  emit changed();
  return true;
}

}  // namespace tervane_ui::schematic_studio
