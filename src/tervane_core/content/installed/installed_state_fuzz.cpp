// Fuzz target of the files the content list keeps for itself, which a crash or a hand edit can
// damage. The first byte chooses (modulo three) what the rest is:
//   0: a game's "pending-downloads.json", where "@1@" and "@2@" stand for the SHA-1 of the two
//      files the user then brings. The list is always read (a damaged one as empty), saving it
//      reads back the same list, a brought file is placed only at a safe path of an entry, in
//      the game folder and through no link, and the list then lacks exactly the placed entries;
//      nothing outside the game folder changes.
//   1: the stored text of a source's answer in the recognition cache. An answer read from it
//      writes back to the same text and is read back as the same answer after it is kept again.
//   2: the bytes of the whole cache file. The hashes come out as the files' own, an answer kept
//      is read back as kept or not at all, and nothing beside the file appears outside the cache
//      folder.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <sys/stat.h>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/content/installed/recognition_cache.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_text/characters.hpp"

namespace fuzz_targets {
namespace installed_state_fuzz_parts {

namespace fs = std::filesystem;
namespace installed = tervane_core::content::installed;
using tervane_core::content::ProjectSummary;
using tervane_core::content::Version;
using tervane_core::instances::modpack::PendingDownload;

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) std::abort();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry under `folder` with its kind and, for files, its bytes; links are not followed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code code;
  for (auto it = fs::recursive_directory_iterator(folder, code); !code && it != fs::recursive_directory_iterator();
       it.increment(code)) {
    const auto status = it->symlink_status();
    const std::string name = it->path().lexically_relative(folder).generic_string();
    if (fs::is_symlink(status)) {
      out[name] = "link:" + fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(status)) {
      out[name] = "file:" + read_file(it->path());
    } else {
      out[name] = "other";
    }
  }
  if (code) std::abort();
  return out;
}

// A data folder with one game, made once per process (and removed at exit), beside an outside
// folder and the user's downloads.
struct World {
  fs::path root = fs::temp_directory_path() / ("tervane_installed_state_fuzz." + std::to_string(::getpid()));
  fs::path outside = root / "outside";
  fs::path downloads = root / "downloads";
  tervane_core::storage::Layout layout{root / "data"};
  std::unique_ptr<tervane_core::instances::Instances> registry;
  std::unique_ptr<installed::Content> content;
  std::string id;
  std::string one_sha1;
  std::string two_sha1;

  World() {
    std::error_code code;
    fs::remove_all(root, code);
    fs::create_directories(outside);
    fs::create_directories(downloads);
    write_file(outside / "keep.txt", "outside the game");
    write_file(downloads / "one.jar", "the first brought file");
    write_file(downloads / "two.jar", "the second brought file");
    one_sha1 = installed::items::sha1_hex(downloads / "one.jar").value();
    two_sha1 = installed::items::sha1_hex(downloads / "two.jar").value();
    auto store = tervane_core::instances::InstanceStore::open(layout);
    if (!store) std::abort();
    registry = std::make_unique<tervane_core::instances::Instances>(std::move(*store));
    auto made = registry->lock()->create({.name = "Pack", .game_version = "1.20.1"}, 100);
    if (!made) std::abort();
    id = made->id;
    content =
        std::make_unique<installed::Content>(installed::ContentParts{.root = layout.root(), .instances = *registry});
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World() {
    std::error_code code;
    fs::remove_all(root, code);
  }
};

World& world() {
  static World made;
  return made;
}

// The game folder as each run starts: a mods folder holding one of the brought files already,
// and a link out to the outside folder.
void reset_game(const World& w) {
  const fs::path game = w.layout.game(w.id);
  std::error_code code;
  fs::remove_all(game, code);
  fs::create_directories(game / "mods");
  write_file(game / "mods" / "present.jar", "the second brought file");
  fs::create_directory_symlink(w.outside, game / "linked");
  fs::create_symlink(w.outside / "keep.txt", game / "mods" / "linked.jar");
}

bool through_no_link(const fs::path& game, std::string_view relative) {
  fs::path at = game;
  for (const auto& part : fs::path(relative)) {
    at /= part;
    std::error_code code;
    if (fs::is_symlink(fs::symlink_status(at, code))) return false;
  }
  return true;
}

void check_pending(std::string_view text) {
  World& w = world();
  reset_game(w);
  const fs::path game = w.layout.game(w.id);
  const fs::path list_file = w.layout.pending_downloads(w.id);
  fs::create_directories(list_file.parent_path());
  write_file(list_file, tervane_text::replace_all(tervane_text::replace_all(std::string(text), "@1@", w.one_sha1),
                                                  "@2@", w.two_sha1));
  const auto outside_before = snapshot(w.outside);
  const auto downloads_before = snapshot(w.downloads);

  const auto read = w.content->pending_downloads(w.id);
  if (!read) std::abort();
  const std::vector<PendingDownload>& list = *read;
  if (!list.empty()) {
    if (!w.content->save_pending_downloads(w.id, list)) std::abort();
    const auto again = w.content->pending_downloads(w.id);
    if (!again || *again != list) std::abort();
  }

  const auto added = w.content->add_pending_files(w.id, {w.downloads / "one.jar", w.downloads / "two.jar"});
  if (!added) {
    if (added.error().message().empty()) std::abort();
  } else {
    if (added->size() != 2) std::abort();
    std::vector<PendingDownload> left = list;
    for (const auto& [label, outcome] : *added) {
      const auto* placed = std::get_if<installed::PendingPlaced>(&outcome);
      if (const auto* failed = std::get_if<installed::PendingFailed>(&outcome);
          failed && failed->error.message().empty())
        std::abort();
      if (placed == nullptr) continue;
      if (!tervane_core::instances::modpack::is_safe_relative(placed->path) || !through_no_link(game, placed->path))
        std::abort();
      const fs::path at = game / fs::path(placed->path);
      if (!fs::is_regular_file(fs::symlink_status(at))) std::abort();
      const std::string bytes = read_file(at);
      if (bytes != read_file(w.downloads / label)) std::abort();
      const auto entry = std::ranges::find(left, placed->path, &PendingDownload::path);
      if (entry == left.end()) std::abort();
      left.erase(entry);
    }
    const auto after = w.content->pending_downloads(w.id);
    if (!after || *after != left) std::abort();
  }
  if (snapshot(w.outside) != outside_before || snapshot(w.downloads) != downloads_before) std::abort();
  for (const auto& [name, kind] : snapshot(game)) {
    if (name.ends_with(".part")) std::abort();
  }
}

template <class T>
void check_answer_round_trip(const installed::RecognitionCache& cache, const std::string& key, std::string_view text,
                             T (*read)(std::string_view)) {
  const auto recalled = cache.recall_now<typename T::value_type>({key});
  const auto found = recalled.find(key);
  if (found == recalled.end()) {
    if (read(text)) std::abort();  // a text the reader takes is never dropped
    return;
  }
  const auto& value = found->second.value;
  const std::string written = tervane_core::content::to_json(value);
  const auto reread = read(written);
  if (!reread || *reread != value || tervane_core::content::to_json(*reread) != written) std::abort();
  cache.keep_now<typename T::value_type>({{key, value, 3600}});
  const auto kept = cache.recall_now<typename T::value_type>({key});
  const auto again = kept.find(key);
  if (again == kept.end() || again->second.value != value || !again->second.fresh) std::abort();
}

std::expected<std::optional<Version>, tervane_json::JsonError> read_optional_version(std::string_view text) {
  return tervane_core::content::optional_version_from_json(text);
}
std::expected<ProjectSummary, tervane_json::JsonError> read_summary(std::string_view text) {
  return tervane_core::content::summary_from_json(text);
}

fs::path fresh_cache_folder() {
  fs::path folder = world().root / "cache";
  std::error_code code;
  fs::remove_all(folder, code);
  fs::create_directories(folder);
  return folder;
}

void check_answer(std::string_view text) {
  const fs::path folder = fresh_cache_folder();
  const installed::RecognitionCache cache(folder / "content.sqlite");
  const std::string version_key = installed::identify_key("modrinth", std::string(40, 'a'));
  const std::string summary_key = installed::project_key("modrinth", "AANobbMI");
  {
    auto db = cache.open();
    if (!db) std::abort();
    for (const auto& key : {version_key, summary_key}) {
      if (!db->run("INSERT INTO answers (key, value, expires) VALUES (?1, ?2, ?3)", key, std::string(text),
                   std::int64_t{4'000'000'000}))
        std::abort();
    }
  }
  check_answer_round_trip(cache, version_key, text, &read_optional_version);
  check_answer_round_trip(cache, summary_key, text, &read_summary);
}

void check_damaged_cache(std::string_view bytes) {
  const fs::path folder = fresh_cache_folder();
  const fs::path file = folder / "content.sqlite";
  write_file(file, bytes);
  const auto before_root = snapshot(world().root / "downloads");
  const installed::RecognitionCache cache(file);
  const auto& w = world();
  const std::vector<fs::path> paths = {w.downloads / "one.jar", w.downloads / "two.jar", w.downloads / "none.jar"};
  const auto sha1s = cache.sha1s(paths, 1'000);
  if (sha1s.size() != 3 || sha1s[0] != w.one_sha1 || sha1s[1] != w.two_sha1 || sha1s[2]) std::abort();
  // Read again: now from the rows just written, when the file took them.
  if (cache.sha1s(paths, 1'001) != sha1s) std::abort();
  const auto fingerprints = cache.fingerprints({{w.one_sha1, paths[0]}}, 1'000);
  if (fingerprints.size() != 1 || !fingerprints[0]) std::abort();
  const std::string key = installed::project_key("modrinth", "AANobbMI");
  (void)cache.recall_now<ProjectSummary>({key});
  const ProjectSummary summary{.id = "AANobbMI",
                               .slug = "sodium",
                               .title = "Sodium",
                               .kind = std::nullopt,
                               .icon_url = std::nullopt,
                               .author = "jellysquid",
                               .page_url = "https://x.test/p"};
  cache.keep_now<ProjectSummary>({{key, summary, 3600}});
  const auto recalled = cache.recall_now<ProjectSummary>({key});
  if (const auto found = recalled.find(key); found != recalled.end() && found->second.value != summary) std::abort();
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.path().filename().string().starts_with("content.sqlite")) std::abort();
  }
  if (snapshot(w.downloads) != before_root) std::abort();
}

}  // namespace installed_state_fuzz_parts

int installed_state_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace installed_state_fuzz_parts;
  if (size == 0 || size > 65'536) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: check_pending(rest); break;
    case 1: check_answer(rest); break;
    default: check_damaged_cache(rest); break;
  }
  return 0;
}

}  // namespace fuzz_targets
