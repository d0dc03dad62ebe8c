// Fuzz target of the session markers `state/sessions/<id>.json` that start-up settles after a
// crash. The input is split at the first NUL: the part before it is the marker "g.json", the part
// after (when there is one) a second marker "h.json"; the data folder holds the games "g" and
// "other" with a session each in their history.
//
// What holds: one note per marker, in path order, and only the two kinds of the sessions pass; a
// marker that reads as ours (the oracle reads it the same way) gives `SessionInterrupted` with its
// id and start, is removed, and adds exactly one interrupted session of that start to the history
// of the game it names when that game is in the library; any other marker gives
// `SessionMarkerUnusable` with its path and a reason and stays byte for byte; no other history
// changes, nothing is written outside the data folder, and every note's sentence is UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/plain_id.hpp"
#include "tervane_core/launching/marker.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/utf8.hpp"

namespace session_marker_checks {

namespace fs = std::filesystem;
using tervane_core::instances::HistoryLog;
using tervane_core::instances::InstanceStore;
using tervane_core::instances::SessionEvent;
using tervane_core::instances::SessionOutcome;
using tervane_core::launching::MarkerFile;
using tervane_core::storage::Layout;
using tervane_core::storage::RecoveryNote;

// The line of a broken promise goes to stderr, so a crash report says which one.
void check(bool condition, int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "broken promise at line %d\n", line);
  std::abort();
}

std::optional<std::string> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file under `folder` with its bytes.
std::map<fs::path, std::string> files_under(const fs::path& folder) {
  std::map<fs::path, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) {
      const auto bytes = contents(it->path());
      check(bytes.has_value());
      files[it->path()] = bytes.value_or("");
    }
  }
  return files;
}

// The library, made once: settling reads it and never changes it.
struct Scene {
  tervane_testkit::TempDir dir{"tervane-marker-fuzz"};
  fs::path root = dir.path() / "data";
  Layout layout{root};
  InstanceStore store = [this] {
    auto opened = InstanceStore::open(layout);
    check(opened.has_value());
    InstanceStore made = std::move(*opened);
    check(made.create_as("g", {.name = "G", .game_version = "1.20.1"}, {}, true, 5).has_value());
    check(made.create_as("other", {.name = "Other", .game_version = "1.20.1"}, {}, true, 5).has_value());
    return made;
  }();
  fs::path beside = dir.path() / "beside.txt";
};

Scene& scene() {
  static Scene made;
  return made;
}

const SessionEvent earlier{100, 60, 0, SessionOutcome::Clean};

void reset(Scene& s) {
  std::error_code ec;
  fs::remove_all(s.layout.sessions(), ec);
  for (const char* id : {"g", "other"}) {
    const HistoryLog log = HistoryLog::for_instance(s.root, id);
    fs::remove(log.path(), ec);
    check(log.append(earlier).has_value());
  }
  tervane_testkit::write_file(s.beside, "left alone\n");
}

// The marker as the launcher reads it, or nothing when it is not one of ours (more than 64 KiB
// is damaged, however well it parses).
std::optional<MarkerFile> as_read(std::string_view text) {
  if (text.size() > 64 * 1024) return std::nullopt;
  auto marker = tervane_json::read<MarkerFile>(text);
  if (!marker || marker->schema > 1) return std::nullopt;
  return std::move(*marker);
}

}  // namespace session_marker_checks

namespace fuzz_targets {

int session_marker_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace session_marker_checks;
  Scene& s = scene();
  reset(s);

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  std::vector<std::pair<fs::path, std::string>> markers{
      {s.layout.sessions() / "g.json", std::string(input.substr(0, split))}};
  if (split != std::string_view::npos)
    markers.emplace_back(s.layout.sessions() / "h.json", std::string(input.substr(split + 1)));
  for (const auto& [path, text] : markers) tervane_testkit::write_file(path, text);
  const auto before = files_under(s.root);

  const std::vector<RecoveryNote> notes = tervane_core::launching::settle_sessions(s.layout, s.store);
  check(notes.size() == markers.size());

  std::map<std::string, std::vector<SessionEvent>> expected{{"g", {earlier}}, {"other", {earlier}}};
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const auto& [path, text] = markers[i];
    const RecoveryNote& note = notes[i];
    const std::string message = note.message();
    check(!message.empty() && tervane_text::is_valid_utf8(message) && tervane_text::is_valid_utf8(note.debug()));
    const std::optional<MarkerFile> marker = as_read(text);
    if (!marker) {
      check(note.kind == RecoveryNote::Kind::SessionMarkerUnusable);
      check(note.path == path && !note.reason.empty());
      check(contents(path) == text);
      continue;
    }
    check(note.kind == RecoveryNote::Kind::SessionInterrupted);
    check(note.instance_id == marker->instance_id && note.started == marker->started);
    check(!fs::exists(path));
    if (auto it = expected.find(marker->instance_id); it != expected.end()) {
      it->second.push_back({marker->started, 0, std::nullopt, SessionOutcome::Interrupted});
    }
  }

  // The histories: one interrupted session per marker naming the game, nothing else.
  for (const auto& [id, sessions] : expected) {
    const auto read = HistoryLog::for_instance(s.root, id).sessions();
    check(read.has_value());
    const std::vector<SessionEvent> newest_first(sessions.rbegin(), sessions.rend());
    check(read.value_or(std::vector<SessionEvent>{}) == newest_first);
  }
  // Apart from the markers and those histories, the data folder is as it was.
  auto after = files_under(s.root);
  for (const auto& [path, text] : before) {
    if (path.parent_path() == s.layout.sessions()) continue;
    if (path == HistoryLog::for_instance(s.root, "g").path() ||
        path == HistoryLog::for_instance(s.root, "other").path()) {
      continue;
    }
    const auto it = after.find(path);
    check(it != after.end() && it->second == text);
  }
  // And it gains no file: a history appended to was there before.
  for (const auto& [path, text] : after) check(before.contains(path));
  const auto outside = std::distance(fs::directory_iterator(s.dir.path()), fs::directory_iterator());
  check(outside == 2 && contents(s.beside) == "left alone\n");
  return 0;
}

}  // namespace fuzz_targets
