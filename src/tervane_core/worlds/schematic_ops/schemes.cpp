/*
 * Turns the replacement schemes into JSON and back, and keeps them in one file that is replaced
 * whole. `save` reads the stored document, lays the sent one over it with `merged` and hands the
 * result to `write`, which fills a temporary sibling and publishes it over the old file. `save`
 * and `write` each hold a lock of their own, taken in that order.
 */
#include "tervane_core/worlds/schematic_ops/schemes.hpp"

#include <algorithm>
#include <mutex>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::worlds::schematic_ops::schemes {

void json_read(tervane_json::Tag<PropertyPair>, tervane_json::Reader& in, PropertyPair& out) {
  in.begin_array("a property pair");
  if (!in.next_element()) in.fail("invalid length 0, expected a property pair of two strings");
  out.name = in.read_string("a string");
  if (!in.next_element()) in.fail("invalid length 1, expected a property pair of two strings");
  out.value = in.read_string("a string");
  in.end_array_exact();
}

void json_write(tervane_json::Writer& out, const PropertyPair& value) {
  out.begin_array();
  out.string(value.name);
  out.string(value.value);
  out.end_array();
}

tervane_json::Record<SchemeRow> json_record(tervane_json::Tag<SchemeRow>) {
  using namespace tervane_json;
  // `source` and `target` are required, so a row lacking one fails the whole document; missing
  // `properties` read as none.
  return Record<SchemeRow>("struct SchemeRow", ObjectOnly)
      .field("source", &SchemeRow::source)
      .field("properties", &SchemeRow::properties, Default | KeepEmpty)
      .field("target", &SchemeRow::target);
}

tervane_json::Record<ReplaceSchemes> json_record(tervane_json::Tag<ReplaceSchemes>) {
  using namespace tervane_json;
  return Record<ReplaceSchemes>("struct ReplaceSchemes", ObjectOnly)
      .field("schemes", &ReplaceSchemes::schemes, Default | KeepEmpty)
      .field("recent", &ReplaceSchemes::recent, Default | KeepEmpty);
}

// Walks the targets backwards, moving each to the front, so the first ends up leading. With recent
// C, A and targets A, B, A the list goes A C, then B A C, then A B C. `targets` must not be
// `recent` itself, which changes during the loop.
void ReplaceSchemes::used(const std::vector<std::string>& targets) {
  for (auto name = targets.rbegin(); name != targets.rend(); ++name) {
    std::erase(recent, *name);
    recent.insert(recent.begin(), *name);
  }
  if (recent.size() > kRecentLimit) recent.resize(kRecentLimit);
}

ReplaceSchemes read(const std::filesystem::path& path) {
  auto text = tervane_io::read_whole_file(path);
  if (!text) return {};
  const std::optional<std::string>& held = *text;
  if (!held) return {};
  auto parsed = tervane_json::read<ReplaceSchemes>(*held);
  return parsed ? std::move(*parsed) : ReplaceSchemes{};
}

std::expected<void, std::error_code> write(const std::filesystem::path& path, const ReplaceSchemes& schemes) {
  auto text = tervane_json::write_pretty(schemes);
  if (!text) return std::unexpected(std::make_error_code(std::errc::illegal_byte_sequence));
  // One file for every game: saves take turns, each through a temporary of its own, so two
  // saves never write into one temporary and the last rename leaves a whole document.
  static std::mutex saving;
  std::lock_guard turn(saving);
  std::error_code failure;
  // An existing folder is no error, so the code is checked and not the returned bool.
  std::filesystem::create_directories(tervane_io::destination_folder(path), failure);
  if (failure) return std::unexpected(failure);
  auto temporary = tervane_io::create_temporary_sibling(path);
  if (!temporary) return std::unexpected(temporary.error().code);
  failure = temporary->file.write_all(*text);
  // Closing can still report a failed write, so it comes before publishing.
  if (!failure) failure = temporary->file.close();
  if (!failure) {
    auto published = tervane_io::publish(temporary->path, path);
    if (published) return {};
    failure = published.error().code;
  }
  std::error_code ignored;
  std::filesystem::remove(temporary->path, ignored);
  // A failure must not carry a code that means success, so an empty one becomes `io_error`.
  return std::unexpected(failure ? failure : std::make_error_code(std::errc::io_error));
}

ReplaceSchemes merged(ReplaceSchemes stored, const ReplaceSchemes& sent) {
  for (const auto& [name, rows] : sent.schemes) stored.schemes[name] = rows;
  std::vector<std::string> recent = sent.recent;
  for (auto& name : stored.recent) {
    // Repeats within `sent.recent` stay; only stored names are checked against the list.
    if (std::ranges::find(recent, name) == recent.end()) recent.push_back(std::move(name));
  }
  if (recent.size() > kRecentLimit) recent.resize(kRecentLimit);
  stored.recent = std::move(recent);
  return stored;
}

std::expected<ReplaceSchemes, std::error_code> save(const std::filesystem::path& path, const ReplaceSchemes& sent) {
  // Must be a different mutex from the one in `write`, which is locked while this one is held;
  // sharing one would deadlock.
  static std::mutex saving;
  std::scoped_lock lock(saving);
  ReplaceSchemes out = merged(read(path), sent);
  if (auto written = write(path, out); !written) return std::unexpected(written.error());
  return out;
}

}  // namespace tervane_core::worlds::schematic_ops::schemes
