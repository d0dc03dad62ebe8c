// The user's skin library: one PNG per skin in the folder "skins" of the data root and the
// index "skins/library.json" with the skins in the user's order, their names, arm models, where
// each picture came from and the cape to wear with each. A `SkinLibrary` is opened for one
// operation, changed, written back at once and dropped; the appearance service serialises all
// library work under its library lock.
//
//   auto library = SkinLibrary::open(layout.root());
//   auto added = library->add("Summer", bytes, SkinModel::Slim, LocalFileSource{path});
//   library->rename(added->id, "Summer 2026");
//
// Every change commits a changed copy of the entries, so a failed save leaves both the file and
// the library as they were. Pictures and the index are written to a temporary sibling and
// renamed into place. Errors are `AppearanceError` ("skin library storage failed: {}", ...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"
#include "tervane_json/variant.hpp"

namespace tervane_core::appearance::skin {

// A file on this computer, the one the user chose.
struct LocalFileSource {
  std::filesystem::path path;
  bool operator==(const LocalFileSource&) const = default;
};
// A skin of a Minecraft-services game profile, by its texture address.
struct MojangSource {
  std::string url;
  bool operator==(const MojangSource&) const = default;
};
using SkinSource = std::variant<LocalFileSource, MojangSource>;

// The cape worn with a library skin on a Microsoft account.
struct PairedCape {
  enum class Kind : std::uint8_t { Keep, Hidden, Cape };
  Kind kind = Kind::Keep;
  // The cape id of `Cape`.
  std::string id;

  static PairedCape keep() { return {}; }
  static PairedCape hidden() { return {Kind::Hidden, {}}; }
  static PairedCape cape(std::string id) { return {Kind::Cape, std::move(id)}; }
  bool operator==(const PairedCape&) const = default;
};

struct LibrarySkin {
  // SHA-256 of the stored PNG, 64 lowercase hex digits; it names the picture file.
  std::string id;
  std::string name;
  SkinModel model = SkinModel::Wide;
  SkinSource source;
  PairedCape cape;
  bool operator==(const LibrarySkin&) const = default;
};

struct LibraryIndex {
  std::uint32_t schema = 0;
  std::vector<LibrarySkin> entries;
  bool operator==(const LibraryIndex&) const = default;
};

void json_read(tervane_json::Tag<LocalFileSource>, tervane_json::Reader& in, LocalFileSource& out);
void json_write(tervane_json::Writer& out, const LocalFileSource& value);
void json_read(tervane_json::Tag<MojangSource>, tervane_json::Reader& in, MojangSource& out);
void json_write(tervane_json::Writer& out, const MojangSource& value);
tervane_json::Variant<SkinSource> json_variant(tervane_json::Tag<SkinSource>);
void json_read(tervane_json::Tag<PairedCape>, tervane_json::Reader& in, PairedCape& out);
void json_write(tervane_json::Writer& out, const PairedCape& value);
tervane_json::Record<LibrarySkin> json_record(tervane_json::Tag<LibrarySkin>);
tervane_json::Record<LibraryIndex> json_record(tervane_json::Tag<LibraryIndex>);

class SkinLibrary {
 public:
  // Reads the index under `data_root`/skins; a missing index is an empty library and nothing
  // is written; one that does not parse is set aside and the library is empty.
  [[nodiscard]] static AppearanceResult<SkinLibrary> open(const std::filesystem::path& data_root);

  const std::vector<LibrarySkin>& entries() const noexcept { return index_.entries; }
  const std::filesystem::path& dir() const noexcept { return dir_; }

  [[nodiscard]] AppearanceResult<std::filesystem::path> path(std::string_view id) const;
  // The picture, normalized again.
  [[nodiscard]] AppearanceResult<std::vector<std::uint8_t>> picture(std::string_view id) const;
  // The new entry, or the entry that already holds the same picture (nothing written then).
  [[nodiscard]] AppearanceResult<LibrarySkin> add(std::string name, std::span<const std::uint8_t> picture,
                                                  SkinModel model, SkinSource source);
  // The entry keeps its place, name, model and cape and takes the new picture; an entry that
  // already held that picture merges into it.
  [[nodiscard]] AppearanceResult<LibrarySkin> replace(std::string_view id, std::span<const std::uint8_t> picture,
                                                      SkinSource source);
  // Only the index changes; the picture file stays.
  [[nodiscard]] AppearanceResult<void> remove(std::string_view id);
  [[nodiscard]] AppearanceResult<void> rename(std::string_view id, std::string_view name);
  [[nodiscard]] AppearanceResult<void> reorder(const std::vector<std::string>& ids);
  [[nodiscard]] AppearanceResult<void> set_cape(std::string_view id, PairedCape cape);
  [[nodiscard]] AppearanceResult<void> set_model(std::string_view id, SkinModel model);
  [[nodiscard]] AppearanceResult<void> commit(LibraryIndex index);

 private:
  SkinLibrary(std::filesystem::path dir, LibraryIndex index) : dir_(std::move(dir)), index_(std::move(index)) {}
  const LibrarySkin* find(std::string_view id) const;
  // The entries with `change` applied to the one of `id`, committed.
  template <class Change>
  AppearanceResult<void> change_entry(std::string_view id, Change change);

  std::filesystem::path dir_;
  LibraryIndex index_;
};

// Picture files the user picks are read up to 2 MiB.
inline constexpr std::uint64_t skin_file_limit = 2'097'152;

}  // namespace tervane_core::appearance::skin
