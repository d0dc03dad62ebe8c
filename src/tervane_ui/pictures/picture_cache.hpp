// The picture caches: each source (a web address, a file, an embedded asset) is read and decoded
// once, off the UI thread; the decoded picture stays while it is drawn and, off screen, while
// the cache's total is within its budget, least recently asked for first to go. A picture still
// loading is never released; a failure is answered until it has been off screen at an eviction,
// so a later request tries again.
//
//   auto answer = caches().standard().load(Source::web(url), view);   // loading, picture or error
//
// Frames are counted per top-level window: a frame counts when the cache was asked for at least
// one picture in it, and ends after the paint that asked (the window's after-paint hook). A picture asked for in the
// current or the previous counted frame of an open window counts as on screen.
//
// UI thread only; the reading and decoding run on background threads and their results come
// back to the UI thread, dropped when the cache has gone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tervane_ui/pictures/decode.hpp"

namespace tervane_ui::pictures {

struct Source {
  enum class Kind : std::uint8_t { Web, File, Asset };
  Kind kind = Kind::Web;
  std::string value;

  static Source web(std::string address) { return {Kind::Web, std::move(address)}; }
  static Source file(std::string path) { return {Kind::File, std::move(path)}; }
  static Source asset(std::string name) { return {Kind::Asset, std::move(name)}; }
  bool operator==(const Source&) const = default;
};

struct SourceHash {
  std::size_t operator()(const Source& source) const noexcept;
};

// What fetches web pictures: blocking, called on a background thread. A status outside 2xx is a
// `BadStatus` error carrying the first line of the body.
class Fetch {
 public:
  virtual ~Fetch() = default;
  virtual std::expected<std::vector<std::uint8_t>, LoadError> get(const std::string& address) = 0;
};

// Runs work on a background thread (the global thread pool by default).
using Background = std::function<void(std::function<void()>)>;

// The `BadStatus` text of a body: its first line (before a line feed, a carriage return before
// it removed), invalid UTF-8 replaced, trailing white space stripped.
std::string status_text(std::string_view body);

class PictureCache : public QObject {
 public:
  static constexpr std::uint64_t frame_bytes_limit = 32ull << 20;

  struct Loading {};
  using Answer = std::variant<Loading, std::shared_ptr<const Picture>, LoadError>;

  PictureCache(std::uint32_t max_side, std::uint64_t budget, std::shared_ptr<Fetch> fetch, Background background = {},
               QObject* parent = nullptr);

  // The answer for `source` as drawn by `view` (whose top-level window counts the frame).
  Answer load(const Source& source, QWidget* view);

  // The end of a counted frame of the window (run by the after-paint hook; tests call it).
  void frame_ended(const QWidget* window);
  // Releases pictures not on screen, least recently asked for first, while more than `limit`
  // bytes are held; forgets failures not on screen.
  void evict_beyond(std::uint64_t limit);
  // Everything not on screen now.
  void release_unseen() { evict_beyond(0); }

  std::uint32_t max_side() const { return max_side_; }
  std::uint64_t budget() const { return budget_; }
  std::uint64_t used() const { return used_; }
  std::size_t entries() const { return entries_.size(); }
  std::uint64_t loads_started() const { return loads_started_; }
  bool holds(const Source& source) const { return entries_.contains(source); }

  // Puts a decoded picture in place as if its load had ended (tests of eviction).
  void settle(const Source& source, std::expected<Picture, LoadError> result);

 private:
  struct Waiting {
    std::vector<QPointer<QWidget>> views;
  };
  struct Entry {
    std::vector<std::pair<const QWidget*, std::uint64_t>> seen;
    std::variant<Waiting, std::shared_ptr<const Picture>, LoadError> state;
    std::uint64_t last_use = 0;
  };
  struct Draws {
    QPointer<const QWidget> window;
    std::uint64_t frames = 0;
    bool pending = false;
  };

  void start(const Source& source);
  void count_frame(QWidget* window);

  std::uint32_t max_side_;
  std::uint64_t budget_;
  std::shared_ptr<Fetch> fetch_;
  Background background_;
  std::unordered_map<Source, Entry, SourceHash> entries_;
  std::unordered_map<const QWidget*, Draws> draws_;
  std::uint64_t used_ = 0;
  std::uint64_t clock_ = 0;
  std::uint64_t loads_started_ = 0;
};

// The application's two caches: `standard` (2048 px, 64 MiB) for the pages, `large` (3840 px,
// nothing kept off screen) for the wallpaper. Made on first use with the fetch set before.
class Caches {
 public:
  PictureCache& standard();
  PictureCache& large();
  bool made() const { return standard_ != nullptr; }

 private:
  std::unique_ptr<PictureCache> standard_;
  std::unique_ptr<PictureCache> large_;
};

// The program hands its image client here before the first picture is asked for.
void use_fetch(const std::shared_ptr<Fetch>& fetch);
Caches& caches();
// Releases every picture of both caches not on screen, at the end of the current update (once
// control is back in the event loop); nothing when no cache was made yet.
void release_unseen();

// Reads a source's bytes (the background half of a load).
std::expected<std::vector<std::uint8_t>, LoadError> read_source(const Source& source, Fetch* fetch);

}  // namespace tervane_ui::pictures
