/*
 * Reads and decodes pictures in the background and keeps the results on the UI thread. `load`
 * makes a waiting entry and starts the work; the result is posted back to `settle`, which stores
 * it and repaints the waiting views, whose next paint asks `load` again. The after-paint hook
 * reaches `frame_ended`, whose count per window tells `evict_beyond` what is still on screen.
 * `use_fetch` has to come before the application's caches are first asked for, as they copy the
 * pointer when made.
 */
#include "tervane_ui/pictures/picture_cache.hpp"

#include <algorithm>
#include <fstream>
#include <functional>

#include "tervane_text/utf8.hpp"
#include "tervane_ui/embedded.hpp"
#include "tervane_ui/pictures/after_paint.hpp"
#include "tervane_ui/runtime/pooled.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::pictures {
namespace {

// Files past this are not pictures anyone draws.
constexpr std::uint64_t file_limit = 256ull << 20;

void pool(std::function<void()> work) { runtime::start_pooled(std::move(work)); }

std::shared_ptr<Fetch>& shared_fetch() {
  static std::shared_ptr<Fetch> fetch;
  return fetch;
}

}  // namespace

std::size_t SourceHash::operator()(const Source& source) const noexcept {
  return std::hash<std::string>()(source.value) * 3 + static_cast<std::size_t>(source.kind);
}

std::string status_text(std::string_view body) {
  std::string_view line = body.substr(0, body.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string text = tervane_text::lossy_utf8(line);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
  return text;
}

std::expected<std::vector<std::uint8_t>, LoadError> read_source(const Source& source, Fetch* fetch) {
  switch (source.kind) {
    case Source::Kind::Web:
      if (!fetch) return std::unexpected(LoadError{LoadError::Kind::Io, "pictures cannot be fetched here"});
      return fetch->get(source.value);
    case Source::Kind::File: {
      std::ifstream in(source.value, std::ios::binary);
      if (!in) return std::unexpected(LoadError{LoadError::Kind::Io, "could not open " + source.value});
      std::vector<std::uint8_t> bytes;
      char chunk[65536];
      // The last read comes up short and fails, yet gcount still holds its bytes: a file of 70,000
      // bytes gives 65,536, then 4,464, and the next read's 0 ends the loop.
      while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > file_limit) return std::unexpected(LoadError{LoadError::Kind::Io, "the file is too large"});
      }
      // Reaching the end also sets the fail state, so only bad() tells a real read error from it.
      if (in.bad()) return std::unexpected(LoadError{LoadError::Kind::Io, "could not read " + source.value});
      return bytes;
    }
    case Source::Kind::Asset:
      for (const embedded::File& file : embedded::asset_files()) {
        if (file.path == source.value) {
          const auto* data = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
          return std::vector<std::uint8_t>(data, data + file.bytes.size());
        }
      }
      return std::unexpected(LoadError{LoadError::Kind::Asset, "Embedded resource not found: " + source.value});
  }
  return std::unexpected(LoadError{});
}

PictureCache::PictureCache(std::uint32_t max_side, std::uint64_t budget, std::shared_ptr<Fetch> fetch,
                           Background background, QObject* parent)
    : QObject(parent),
      max_side_(max_side),
      budget_(budget),
      fetch_(std::move(fetch)),
      background_(background ? std::move(background) : Background(pool)) {}

PictureCache::Answer PictureCache::load(const Source& source, QWidget* view) {
  QWidget* window = view ? view->window() : nullptr;
  count_frame(window);
  ++clock_;
  auto found = entries_.find(source);
  if (found == entries_.end()) {
    // Entered as waiting before the work starts, so further calls find the entry and do not load
    // the source twice.
    found = entries_.emplace(source, Entry{{}, Waiting{}, 0}).first;
    start(source);
  }
  Entry& entry = found->second;
  entry.last_use = clock_;
  std::uint64_t frames = window ? draws_[window].frames : 0;
  auto seen = std::ranges::find(entry.seen, window, &std::pair<const QWidget*, std::uint64_t>::first);
  if (seen != entry.seen.end()) {
    seen->second = frames;
  } else {
    // One sighting per window. Without a view the window is null, which never has a frame count,
    // so such a request does not hold the picture on screen.
    entry.seen.emplace_back(window, frames);
  }
  if (auto* picture = std::get_if<std::shared_ptr<const Picture>>(&entry.state)) return *picture;
  if (auto* failure = std::get_if<LoadError>(&entry.state)) return *failure;
  auto& waiting = std::get<Waiting>(entry.state).views;
  if (view && std::ranges::none_of(waiting, [view](const QPointer<QWidget>& w) { return w == view; })) {
    waiting.emplace_back(view);
  }
  return Loading{};
}

void PictureCache::count_frame(QWidget* window) {
  if (!window) return;
  Draws& draws = draws_[window];
  draws.window = window;
  // One hook per frame, however many pictures the paint asks for; frame_ended clears the flag.
  if (draws.pending) return;
  draws.pending = true;
  const QWidget* key = window;
  after_next_frame(window, [self = QPointer<PictureCache>(this), key] {
    if (self) self->frame_ended(key);
  });
}

void PictureCache::start(const Source& source) {
  ++loads_started_;
  // The work may outlive the cache, so it takes copies of what it needs and looks through `self`
  // only back on the UI thread.
  QPointer<PictureCache> self(this);
  std::shared_ptr<Fetch> fetch = fetch_;
  std::uint32_t side = max_side_;
  background_([self, source, fetch, side] {
    std::expected<Picture, LoadError> result = [&]() -> std::expected<Picture, LoadError> {
      auto bytes = read_source(source, fetch.get());
      if (!bytes) return std::unexpected(std::move(bytes.error()));
      return decode(*bytes, frame_bytes_limit, side);
    }();
    // Dropped when the cache has gone before the UI thread takes it.
    runtime::post_to_ui([self, source, result = std::move(result)]() mutable {
      if (self) self->settle(source, std::move(result));
    });
  });
}

void PictureCache::settle(const Source& source, std::expected<Picture, LoadError> result) {
  auto found = entries_.find(source);
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  std::vector<QPointer<QWidget>> waiting;
  // Taken out before the state is overwritten, which destroys the list.
  if (auto* loading = std::get_if<Waiting>(&entry.state)) waiting = std::move(loading->views);
  // Keeps used_ equal to the bytes of the pictures held when a source is settled again.
  if (auto* old = std::get_if<std::shared_ptr<const Picture>>(&entry.state)) used_ -= (*old)->bytes();
  if (result) {
    auto picture = std::make_shared<const Picture>(std::move(*result));
    used_ += picture->bytes();
    entry.state = std::move(picture);
  } else {
    entry.state = std::move(result.error());
  }
  for (const QPointer<QWidget>& view : waiting) {
    if (view) view->update();
  }
  // May release the picture just stored if it has left the screen, so `entry` must not be used
  // after this.
  evict_beyond(budget_);
}

void PictureCache::frame_ended(const QWidget* window) {
  if (auto found = draws_.find(window); found != draws_.end()) {
    ++found->second.frames;
    found->second.pending = false;
  }
  evict_beyond(budget_);
}

void PictureCache::evict_beyond(std::uint64_t limit) {
  // A closed or hidden window loses its count, and its sightings then stop holding pictures.
  std::erase_if(draws_,
                [](const auto& item) { return item.second.window.isNull() || !item.second.window->isVisible(); });
  std::vector<std::pair<std::uint64_t, const Source*>> candidates;
  for (const auto& [source, entry] : entries_) {
    if (std::holds_alternative<Waiting>(entry.state)) continue;
    // A picture asked for while the count is 4 is still recent at 5, when that frame has ended,
    // and off screen at 6, after a counted frame without it.
    bool recent = std::ranges::any_of(entry.seen, [this](const auto& sighting) {
      auto draws = draws_.find(sighting.first);
      return draws != draws_.end() && sighting.second + 1 >= draws->second.frames;
    });
    // The pointers to keys stay valid below, because erasing from an unordered_map disturbs only
    // the erased element.
    if (!recent) candidates.emplace_back(entry.last_use, &source);
  }
  std::ranges::sort(candidates);
  for (const auto& [last_use, source] : candidates) {
    auto found = entries_.find(*source);
    // Failures go whatever the total; pictures go only while it is over the limit. With 90 MiB
    // held and a limit of 64, releasing two of 16 MiB brings it to 58 and the rest stay.
    if (std::holds_alternative<LoadError>(found->second.state)) {
      entries_.erase(found);
    } else if (used_ > limit) {
      used_ -= std::get<std::shared_ptr<const Picture>>(found->second.state)->bytes();
      entries_.erase(found);
    }
  }
}

PictureCache& Caches::standard() {
  if (!standard_) {
    // Both are made together, so `made` speaks for the two and `large` only has to call `standard`
    // first.
    standard_ = std::make_unique<PictureCache>(2048, 64ull << 20, shared_fetch());
    large_ = std::make_unique<PictureCache>(3840, 0, shared_fetch());
  }
  return *standard_;
}

PictureCache& Caches::large() {
  standard();
  return *large_;
}

void use_fetch(const std::shared_ptr<Fetch>& fetch) { shared_fetch() = fetch; }

Caches& caches() {
  static Caches* global = new Caches;  // lives as long as the program, like the application
  return *global;
}

void release_unseen() {
  Caches& all = caches();
  // Asking for standard() below would otherwise create the caches just to empty them.
  if (!all.made()) return;
  // At the end of the current update: what the running code is about to draw is not yet
  // counted as seen.
  QMetaObject::invokeMethod(
      &all.standard(),
      [&all] {
        all.standard().evict_beyond(0);
        all.large().evict_beyond(0);
      },
      Qt::QueuedConnection);
}

}  // namespace tervane_ui::pictures
