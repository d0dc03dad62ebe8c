/*
 * Turns client jars into a folder of block-asset files that an index describes by name, size and
 * SHA-256. All inputs are read first: each jar is baked into a pack and adds its English names,
 * then the optional assets folder adds the Chinese ones. Only after that is the output folder
 * created and written, first the slices, then the whole bundle, the names and the index. The first
 * error ends the run as text, so a bad jar is reported before anything is written. Packs and
 * versions are parallel lists in jar order, and the later steps rely on equal positions.
 */
#include "tervane_asset_baker/service_folder.hpp"

#include <fstream>
#include <iterator>
#include <span>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/block_names.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_core/worlds/schematic_assets/index.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"

namespace tervane_asset_baker {

namespace {

namespace ba = tervane_block_assets;
namespace sa = tervane_core::worlds::schematic_assets;

// 16 MiB (16 * 1024 * 1024), the most that is read of a language file out of a jar.
constexpr std::size_t lang_file_cap = 16'777'216;

// Reads the file into memory without a size limit. Only a failure to open it is reported; an empty
// file gives an empty vector.
std::expected<std::vector<std::uint8_t>, std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("cannot read {}", path.string()));
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Published by one rename, so a server never hands out half a file.
std::expected<void, std::string> publish_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // The temporary file is made beside the target because a rename replaces a file in one step only
  // within one file system.
  auto temporary = tervane_io::create_temporary_sibling(path);
  if (!temporary) return std::unexpected(temporary.error().message());
  std::filesystem::path temporary_path = temporary->path;
  std::error_code failure = temporary->file.write_all(bytes);
  // close() can report a write error that write_all() did not see, so its result counts too.
  // Publishing is reached only when both succeeded; until then an older file at the path stays as
  // it was.
  if (!failure) failure = temporary->file.close();
  if (failure) return std::unexpected(fmt::format("cannot write {}: {}", temporary_path.string(), failure.message()));
  if (auto published = tervane_io::publish(temporary_path, path); !published)
    return std::unexpected(published.error().message());
  return {};
}

// The span borrows the text, so the string behind it must outlive the use of the span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};  // NOLINT: text viewed as bytes
}

// Adds the jar's block names under "en_us". A jar without the language file is no error and adds
// nothing, but one that cannot be opened, read or parsed ends the bake.
std::expected<void, std::string> add_english(ba::BlockNames& names, const std::filesystem::path& jar) {
  auto archive = tervane_archive::zip::Reader::open(jar);
  if (!archive) return std::unexpected(fmt::format("{}: {}", jar.string(), archive.error().text));
  auto entry = archive->find("assets/minecraft/lang/en_us.json");
  if (!entry) return {};  // an old jar without the JSON language file
  auto text = archive->read_prefix(*entry, lang_file_cap);
  if (!text) return std::unexpected(fmt::format("{}: {}", jar.string(), text.error().text));
  auto found = ba::names_in_lang_file(bytes_of(*text));
  if (!found) return std::unexpected(fmt::format("{}: {}", jar.string(), found.error().message()));
  names.add("en_us", *found);
  return {};
}

// Finds the Chinese language file in two steps: indexes/<id>.json maps its name to a hash, and the
// hash is the name of the file under objects. Unlike a missing English file, a missing entry here
// is an error, because the caller asked for these names.
std::expected<void, std::string> add_chinese(ba::BlockNames& names, const std::filesystem::path& assets,
                                             const std::string& index_id) {
  auto index_path = assets / "indexes" / (index_id + ".json");
  auto index_bytes = read_whole(index_path);
  if (!index_bytes) return std::unexpected(index_bytes.error());
  auto index = tervane_json::parse(std::string_view(reinterpret_cast<const char*>(index_bytes->data()),  // NOLINT
                                                    index_bytes->size()));
  if (!index) return std::unexpected(fmt::format("{}: {}", index_path.string(), index.error().message()));
  auto objects = index->find("objects");
  // Each lookup passes an absent value on, so a gap at any level, or a hash that is not a string,
  // ends in the one check below.
  auto lang = objects ? objects->find("minecraft/lang/zh_cn.json") : std::nullopt;
  auto hash = lang ? lang->find("hash") : std::nullopt;
  auto text = hash ? hash->as_string() : std::nullopt;
  // The hash becomes part of a path, so it must be a plain file name, which keeps separators out
  // of it. The digest argument is the same for every call, so the outcome depends on the name. Two
  // characters are the least that the folder prefix below needs.
  if (!text || text->size() < 2 || !sa::is_plain_file_with_digest(*text, std::string(64, '0')))
    return std::unexpected(fmt::format("{}: no usable minecraft/lang/zh_cn.json", index_path.string()));
  // Objects are grouped by the first two characters of their hash: "01234567..." lies in
  // objects/01/01234567...
  auto lang_bytes = read_whole(assets / "objects" / std::string(text->substr(0, 2)) / std::string(*text));
  if (!lang_bytes) return std::unexpected(lang_bytes.error());
  auto found = ba::names_in_lang_file(*lang_bytes);
  if (!found) return std::unexpected(found.error().message());
  names.add("zh_cn", *found);
  return {};
}

}  // namespace

std::expected<std::vector<BakedVersion>, std::string> bake_service_folder(const BakeInputs& inputs,
                                                                          const std::filesystem::path& folder) {
  if (inputs.jars.empty()) return std::unexpected(std::string("no client jar to bake"));
  std::vector<ba::BakedPack> packs;
  std::vector<BakedVersion> versions;
  ba::BlockNames names;
  for (const auto& jar : inputs.jars) {
    // The source list holds this jar alone, so content of one version does not mix into the pack
    // of another.
    std::vector<ba::source::AssetSource> sources{ba::source::AssetSource::archive_file(jar)};
    auto pack = ba::bake::bake_over(nullptr, sources);
    if (!pack) return std::unexpected(fmt::format("{}: {}", jar.string(), pack.error().message()));
    // value_or(0) lets one comparison refuse both an absent data version and a zero one. The
    // dereferences below depend on this check.
    if (!pack->meta.game_version || pack->meta.game_version->empty() || pack->meta.data_version.value_or(0) == 0)
      return std::unexpected(fmt::format("{}: no version.json naming its version and data version", jar.string()));
    // The id names both the slice file and the pack in the whole bundle, so a second jar with the
    // same id would replace the first one's slice.
    for (const auto& done : versions) {
      if (done.id == *pack->meta.game_version)
        return std::unexpected(fmt::format("{}: version {} is given twice", jar.string(), done.id));
    }
    // The id and data version are copied before the pack is moved from in the next statement.
    versions.push_back({*pack->meta.game_version, *pack->meta.data_version});
    packs.push_back(std::move(*pack));
    if (auto added = add_english(names, jar); !added) return std::unexpected(added.error());
  }
  // Chinese names need both values; with only one of them set, this step is skipped without an
  // error.
  if (inputs.assets && inputs.asset_index) {
    if (auto added = add_chinese(names, *inputs.assets, *inputs.asset_index); !added)
      return std::unexpected(added.error());
  }

  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  if (failure) return std::unexpected(fmt::format("cannot create {}: {}", folder.string(), failure.message()));

  sa::BundleIndex index;
  std::vector<std::pair<std::string, const ba::BakedPack*>> named;
  for (std::size_t i = 0; i < packs.size(); ++i) {
    // The pointers stay valid because packs no longer grows after the first loop.
    named.emplace_back(versions[i].id, &packs[i]);
    sa::BundleVersion version{.id = versions[i].id, .data_version = versions[i].data_version, .file = {},
                              .size = {}, .sha256 = {}};
    std::string slice_name = versions[i].id + ".tbk";
    // An id that does not make a plain file name, such as one with a slash, gets no slice. Its
    // index entry then keeps an empty file, size and digest, and the version is found only in the
    // whole bundle.
    if (sa::is_plain_file_with_digest(slice_name, std::string(64, '0'))) {
      std::vector<std::pair<std::string, const ba::BakedPack*>> one{{versions[i].id, &packs[i]}};
      auto slice = ba::write_bundle(one);
      if (!slice) return std::unexpected(slice.error().message());
      if (auto written = publish_file(folder / slice_name, *slice); !written) return std::unexpected(written.error());
      version.file = slice_name;
      version.size = slice->size();
      version.sha256 = sa::sha256_hex(*slice);
    }
    index.versions.push_back(std::move(version));
  }
  auto whole = ba::write_bundle(named);
  if (!whole) return std::unexpected(whole.error().message());
  if (auto written = publish_file(folder / "bundle.tbk", *whole); !written) return std::unexpected(written.error());
  index.file = "bundle.tbk";
  index.size = whole->size();
  index.sha256 = sa::sha256_hex(*whole);

  // Without any names no file is written and the index leaves its names field unset.
  if (!names.is_empty()) {
    auto bytes = names.to_bytes();
    if (!bytes) return std::unexpected(bytes.error().message());
    if (auto written = publish_file(folder / "names.tbn", *bytes); !written) return std::unexpected(written.error());
    index.names = sa::NamesIndex{.file = "names.tbn", .size = bytes->size(), .sha256 = sa::sha256_hex(*bytes)};
  }
  // The index goes last: it names only files that are already in place.
  auto document = tervane_json::write_pretty(index);
  if (!document) return std::unexpected(document.error().message());
  if (auto written = publish_file(folder / std::string(sa::index_name), bytes_of(*document)); !written)
    return std::unexpected(written.error());
  return versions;
}

}  // namespace tervane_asset_baker
