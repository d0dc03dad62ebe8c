/*
 * Turns a loader's installer jar into finished library files. The jar is first checked against a
 * digest from its repository, by `verify_installer` or `publish_verified_installer`, and that
 * digest is kept beside it; `run_processors` compares the jar with the kept digest before it
 * starts anything. `read_installer` gets the install profile and version JSON out of the jar,
 * `place_libraries` puts the profile's libraries on disk, and `complete_processors` runs its
 * programs. Their arguments and expected outputs are expanded from one `Variables` map. Processors
 * whose declared outputs already match are skipped, so a run can be repeated.
 */
#include "tervane_core/minecraft/forge_install.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <utility>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/minecraft/install/files.hpp"
#include "tervane_core/minecraft/loader.hpp"
#include "tervane_core/network/fetch_document.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_core/process/child.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"
#include "tervane_minecraft/launch.hpp"
#include "tervane_minecraft/release/descriptors.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/batch.hpp"

namespace tervane_core::minecraft::forge_install {

namespace fs = std::filesystem;
namespace zip_archive = tervane_archive::zip;
using tervane_minecraft::PackageCoordinate;

// Io gives its detail without a prefix, and `name_` is used for a failed processor alone. The
// return after the switch covers a value outside the enumeration.
std::string ForgeError::message() const {
  switch (kind_) {
    case Kind::LegacyFormat: return "this installer uses the pre-1.13 format";
    case Kind::Unreadable: return fmt::format("installer unreadable: {}", detail_);
    case Kind::Profile: return fmt::format("install profile: {}", detail_);
    case Kind::ProcessorFailed: return fmt::format("processor {} failed: {}", name_, detail_);
    case Kind::Output: return fmt::format("processor output: {}", detail_);
    case Kind::Unverified: return fmt::format("installer not verified: {}", detail_);
    case Kind::Io: return detail_;
    case Kind::Cancelled: return "cancelled";
  }
  return detail_;
}

// A processor without a `sides` list runs everywhere. With a list it has to name "client":
// `["server"]` and an empty list both give false.
bool Processor::runs_on_client() const {
  if (!sides) return true;
  return std::ranges::find(*sides, std::string_view("client")) != sides->end();
}

tervane_json::Record<Sided> json_record(tervane_json::Tag<Sided>) {
  using namespace tervane_json;
  return Record<Sided>("struct Sided", ObjectOnly).field("client", &Sided::client);
}

tervane_json::Record<Processor> json_record(tervane_json::Tag<Processor>) {
  using namespace tervane_json;
  return Record<Processor>("struct Processor", ObjectOnly)
      .field("jar", &Processor::jar)
      .field("classpath", &Processor::classpath, Default)
      .field("args", &Processor::args, Default)
      .field("outputs", &Processor::outputs, Default)
      .field("sides", &Processor::sides);
}

tervane_json::Record<InstallProfile> json_record(tervane_json::Tag<InstallProfile>) {
  using namespace tervane_json;
  return Record<InstallProfile>("struct InstallProfile", ObjectOnly)
      .field("data", &InstallProfile::data, Default)
      .field("processors", &InstallProfile::processors, Default)
      .field("libraries", &InstallProfile::libraries, Default)
      .field("json", &InstallProfile::json, Default);
}

namespace {

// The size check keeps a single quote from counting as both ends: `'` is not enclosed, while `''`
// is, with nothing inside.
bool enclosed(std::string_view text, char first, char last) {
  return text.size() >= 2 && text.front() == first && text.back() == last;
}

// Call it after `enclosed` has said yes: `substr(1)` throws on an empty text.
std::string_view inner(std::string_view text) { return text.substr(1, text.size() - 2); }

std::string path_text(const fs::path& path) { return tervane_text::lossy_utf8(path.native()); }

// Profile values write entries of the jar with a leading slash, while the names looked up in the
// zip have none. A name of slashes alone becomes empty, which callers have to expect.
std::string_view without_leading_slashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

// True when `path`, taken lexically, is `folder` or lies below it.
bool inside(const fs::path& path, const fs::path& folder) {
  // A relative path has no fixed place and an empty folder no extent, so both count as outside.
  if (folder.empty() || !path.is_absolute()) return false;
  // For the folder /g/libs, the path /g/libs/a/../b becomes "b" and is inside, while /g/libs/../x
  // becomes "../x" and is not. Comparing the first component instead of the text keeps a folder
  // named "..x" from being taken for a step upwards.
  const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  if (relative.empty()) return false;
  const auto first = relative.begin();
  return *first != ".." && !relative.is_absolute();
}

// Digest files a Maven repository may publish beside an artifact, strongest first.
struct DigestFile {
  tervane_io::DigestKind kind;
  std::string_view extension;
  std::string_view label;
};
// The order matters to the two checks that walk this list, since they settle on the first digest
// they find. The extension is added both to the repository address and to the kept file's name,
// and `keep_digest` tells the kinds apart by it.
constexpr std::array<DigestFile, 3> digest_files{{{tervane_io::DigestKind::Sha512, ".sha512", "SHA-512"},
                                                  {tervane_io::DigestKind::Sha256, ".sha256", "SHA-256"},
                                                  {tervane_io::DigestKind::Sha1, ".sha1", "SHA-1"}}};

fs::path kept_digest_path(const fs::path& installer, const DigestFile& file) {
  // The extension is appended to the whole name, so "x-installer.jar" gives
  // "x-installer.jar.sha256" and ".jar" stays.
  fs::path kept = installer;
  kept += std::string(file.extension);
  return kept;
}

// The hex digest at the start of a published digest file ("<hex>" or "<hex>  <name>").
std::optional<std::string> read_digest_text(std::string_view text, const DigestFile& file) {
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  const std::string_view hex = text.substr(0, text.find_first_of(" \t\r\n"));
  // Two hex digits stand for one byte, so SHA-1 needs 40 characters, SHA-256 needs 64 and SHA-512
  // needs 128. An error page or a file cut short fails here or at the digit test below.
  if (hex.size() != tervane_io::digest_size(file.kind) * 2) return std::nullopt;
  // The cast is needed because `isxdigit` is undefined for negative values, which a plain char may
  // have.
  if (!std::ranges::all_of(hex, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
    return std::nullopt;
  // Lower case, because the check against the repository compares the two digests exactly.
  return tervane_text::ascii_lower(hex);
}

std::expected<std::string, ForgeError> file_digest(const fs::path& path, tervane_io::DigestKind kind) {
  tervane_io::Hasher hasher(kind);
  if (auto hashed = tervane_io::hash_file(path, hasher); !hashed) {
    // A system error code is passed on as it is; a failure without one is reported by its text.
    if (hashed.error().code) return std::unexpected(ForgeError::io(hashed.error().code));
    return std::unexpected(ForgeError::io(hashed.error().message()));
  }
  return std::move(hasher).finish_hex();
}

// Writes `bytes` to a temporary sibling of `destination` and renames it into place.
std::expected<void, ForgeError> publish_bytes(const fs::path& destination, std::string_view bytes,
                                              const tervane_io::PublishOptions& options = {}) {
  // The temporary file is a sibling of the destination, so the rename stays within one folder and
  // readers do not see a half-written file under the final name.
  const fs::path staged = install::unique_sibling(destination, "part");
  if (auto published = tervane_io::write_and_publish(destination, bytes, staged, options); !published) {
    std::error_code ignored;
    // A failed clean-up is ignored so that the caller gets the error that stopped the publishing.
    fs::remove(staged, ignored);
    return std::unexpected(ForgeError::io(published.error().code));
  }
  return {};
}

}  // namespace

std::optional<std::string> installer_url(Loader loader, std::string_view game_version, std::string_view loader_version,
                                         const Endpoints& endpoints) {
  // The versions may come from a modpack: each is one encoded segment, so none can lead the
  // address to another file of the repository ("#", "?" or an encoded "/" in a version).
  const std::string both = fmt::format("{}-{}", game_version, loader_version);
  switch (loader) {
    case Loader::Forge:
      // Forge names both versions together: 1.20.1 with 47.2.0 gives the folder "1.20.1-47.2.0"
      // and the file "forge-1.20.1-47.2.0-installer.jar".
      return loader::join(endpoints.forge_maven,
                          {"net", "minecraftforge", "forge", both, fmt::format("forge-{}-installer.jar", both)});
    case Loader::NeoForge:
      // For this one game version the NeoForge installer is published under "forge" and named by
      // both versions. For the others the loader version is enough: 21.1.5 gives
      // "neoforge-21.1.5-installer.jar".
      if (game_version == "1.20.1")
        return loader::join(endpoints.neoforge_maven, {"releases", "net", "neoforged", "forge", both,
                                                       fmt::format("forge-{}-installer.jar", both)});
      return loader::join(endpoints.neoforge_maven, {"releases", "net", "neoforged", "neoforge", loader_version,
                                                     fmt::format("neoforge-{}-installer.jar", loader_version)});
    case Loader::Vanilla:
    case Loader::Fabric:
    case Loader::Quilt: return std::nullopt;
  }
  return std::nullopt;
}

// The name is used twice, for a folder of its own and for the file: "a" gives a/a-installer.jar.
// The kept digest lies in the same folder.
fs::path installer_path(const fs::path& folder, std::string_view name) {
  return folder / fs::path(std::string(name)) / fs::path(std::string(name) + "-installer.jar");
}

namespace {

struct PublishedDigest {
  // Points into the constant `digest_files` table, so it stays valid for as long as the program
  // runs.
  const DigestFile* file;
  std::string hex;
};

// A repository that does not offer a digest kind answers 404 for it.
bool not_offered(const network::FetchError& error) {
  // Only a 404 counts as not offered. If a lost connection or a server error counted too, an
  // outage would make the check move on to a weaker digest. The empty test guards `back()`.
  return error.kind() == network::FetchError::Kind::AllFailed && !error.failures().empty() &&
         error.failures().back().status == 404;
}

// Checks `jar` against the strongest digest the loader's official repository publishes for the
// installer; the digest on a match. Messages name the jar as `installer`. `mismatched` tells a
// jar that differs from the published digest apart from a check that could not be made.
// Nothing on disk is changed.
std::expected<PublishedDigest, ForgeError> check_against_repository(
    const tervane_transfer::TransferEngine& engine, Loader loader, std::string_view game_version,
    std::string_view loader_version, const Endpoints& endpoints, const fs::path& jar, const fs::path& installer,
    const tervane_transfer::CancellationToken& token, bool& mismatched) {
  // Reset on entry and set at the one comparison below, so a caller can act on it after any kind
  // of failure.
  mismatched = false;
  const auto address = installer_url(loader, game_version, loader_version, endpoints);
  if (!address) return std::unexpected(ForgeError::unverified("this loader has no installer"));
  const std::string_view official_url = *address;
  // The digest is what the jar is trusted by: it comes over TLS from the loader's own origin.
  if (!official_url.starts_with("https://"))
    return std::unexpected(ForgeError::unverified(fmt::format("{} is not an https address", official_url)));
  // Asks for SHA-512, then SHA-256, then SHA-1. A 404 moves on to the next kind; any other failure
  // ends the check.
  for (const DigestFile& file : digest_files) {
    const std::string url = std::string(official_url) + std::string(file.extension);
    // The list holds the official address alone, not the candidates of a source chain, so a mirror
    // cannot supply the digest.
    auto published = network::fetch_document(engine, {url}, token);
    if (!published) {
      if (published.error().kind() == network::FetchError::Kind::Cancelled)
        return std::unexpected(ForgeError::cancelled());
      if (not_offered(published.error())) continue;
      return std::unexpected(
          ForgeError::unverified(fmt::format("could not fetch its published digest: {}", published.error().message())));
    }
    const std::string_view text(reinterpret_cast<const char*>(published->data()), published->size());
    // An answer that is no digest of the expected length ends the check as well and does not fall
    // back to a weaker kind.
    auto expected = read_digest_text(text, file);
    if (!expected)
      return std::unexpected(ForgeError::unverified(fmt::format("{} is not a {} digest", url, file.label)));
    auto found = file_digest(jar, file.kind);
    if (!found) return std::unexpected(found.error());
    if (*found != *expected) {
      // The one place where the jar is known to differ. `verify_installer` deletes the jar on this
      // flag, so a failed fetch or an unreadable digest must not set it.
      mismatched = true;
      return std::unexpected(ForgeError::unverified(fmt::format("{} has {} {}, the repository publishes {}",
                                                                path_text(installer), file.label, *found, *expected)));
    }
    return PublishedDigest{&file, std::move(*expected)};
  }
  // Reached when all three digest kinds were answered with 404.
  return std::unexpected(
      ForgeError::unverified(fmt::format("the repository publishes no digest for {}", official_url)));
}

// One kept digest per jar: weaker or stale ones from an earlier check are dropped.
std::expected<void, ForgeError> keep_digest(const fs::path& installer, const PublishedDigest& digest) {
  // `check_installer` uses the first kept digest it finds, strongest first. An old ".sha512" left
  // beside a new ".sha256" would be compared instead of the new one and refuse the jar. The file
  // of the current kind is replaced by the publish below.
  for (const DigestFile& other : digest_files) {
    std::error_code ignored;
    if (other.extension != digest.file->extension) fs::remove(kept_digest_path(installer, other), ignored);
  }
  // Not flushed: a digest torn by a power cut holds no digest, and the jar is checked against
  // its repository again.
  return publish_bytes(kept_digest_path(installer, *digest.file), digest.hex + "\n");
}

}  // namespace

std::expected<void, ForgeError> verify_installer(const tervane_transfer::TransferEngine& engine, Loader loader,
                                                 std::string_view game_version, std::string_view loader_version,
                                                 const Endpoints& endpoints, const fs::path& installer,
                                                 const tervane_transfer::CancellationToken& token) {
  bool mismatched = false;
  // The jar is already at its final place, so it is both the file that is hashed and the name used
  // in messages.
  auto digest = check_against_repository(engine, loader, game_version, loader_version, endpoints, installer, installer,
                                         token, mismatched);
  if (!digest) {
    // A jar that does not match is never run; removing it makes the next launch fetch it again.
    std::error_code ignored;
    if (mismatched) fs::remove(installer, ignored);
    return std::unexpected(digest.error());
  }
  return keep_digest(installer, *digest);
}

std::expected<void, ForgeError> publish_verified_installer(const tervane_transfer::TransferEngine& engine,
                                                           Loader loader, std::string_view game_version,
                                                           std::string_view loader_version, const Endpoints& endpoints,
                                                           const fs::path& downloaded, const fs::path& installer,
                                                           const tervane_transfer::CancellationToken& token) {
  // The steps run in a lambda so that each failing exit comes back to one place, where the
  // download is removed.
  auto published = [&]() -> std::expected<void, ForgeError> {
    bool mismatched = false;
    auto digest = check_against_repository(engine, loader, game_version, loader_version, endpoints, downloaded,
                                           installer, token, mismatched);
    if (!digest) return std::unexpected(digest.error());
    // The digest first: a jar in place always has the digest it was verified by beside it.
    if (auto kept = keep_digest(installer, *digest); !kept) return kept;
    std::error_code code;
    // A rename does not copy between file systems, so `downloaded` has to lie on the same one as
    // `installer`. After it succeeds nothing is left to remove.
    fs::rename(downloaded, installer, code);
    if (code) return std::unexpected(ForgeError::io(code));
    return {};
  }();
  if (!published) {
    std::error_code ignored;
    // Unlike in `verify_installer`, any failure removes the file, even a digest that could not be
    // fetched: the download never got its final name, and a later try has to fetch it again.
    fs::remove(downloaded, ignored);
  }
  return published;
}

std::expected<void, ForgeError> check_installer(const fs::path& installer) {
  // Works without the network, from the digest kept by an earlier check. The first kept file
  // decides: one that is torn or differs from the jar is an error, and the weaker kinds are not
  // tried after it.
  for (const DigestFile& file : digest_files) {
    const fs::path kept = kept_digest_path(installer, file);
    std::error_code code;
    // With an error code a missing file gives false instead of throwing, and the next kind is
    // looked for.
    if (!fs::is_regular_file(kept, code)) continue;
    std::ifstream in(kept, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto expected = read_digest_text(text, file);
    if (!expected)
      return std::unexpected(ForgeError::unverified(fmt::format("{} holds no {} digest", path_text(kept), file.label)));
    auto found = file_digest(installer, file.kind);
    if (!found) return std::unexpected(found.error());
    if (!tervane_text::equals_ignoring_ascii_case(*found, *expected))
      return std::unexpected(ForgeError::unverified(
          fmt::format("{} has {} {}, it was verified as {}", path_text(installer), file.label, *found, *expected)));
    return {};
  }
  return std::unexpected(
      ForgeError::unverified(fmt::format("no verified digest is kept beside {}", path_text(installer))));
}

// Keeps the zip reader out of the class declaration, where `State` is just a name.
struct Archive::State {
  tervane_archive::zip::Reader reader;
};

Archive::Archive(std::unique_ptr<State> state) : state_(std::move(state)) {}
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;
// Defined after `State` because destroying a `unique_ptr` needs the complete type; the same goes
// for the move assignment above, which frees the state it replaces.
Archive::~Archive() = default;

std::expected<Archive, ForgeError> open(const fs::path& path) {
  auto reader = tervane_archive::zip::Reader::open(path);
  if (!reader) {
    // A system error code means that the file could not be read, reported as Io; without one the
    // content is not a zip that can be used.
    if (reader.error().code) return std::unexpected(ForgeError::io(reader.error().code));
    return std::unexpected(ForgeError::unreadable(reader.error().text));
  }
  return Archive(std::make_unique<Archive::State>(Archive::State{std::move(*reader)}));
}

std::expected<std::string, ForgeError> read_entry(const Archive& archive, std::string_view name) {
  const tervane_archive::zip::Reader& reader = archive.state_->reader;
  // The lookup drops leading slashes, while the messages below quote the name as the caller gave
  // it.
  const auto index = reader.find(without_leading_slashes(name));
  if (!index)
    return std::unexpected(ForgeError::unreadable(fmt::format("{}: specified file not found in archive", name)));
  if (auto checked = reader.check(*index); !checked)
    return std::unexpected(ForgeError::unreadable(fmt::format("{}: {}", name, checked.error().text)));
  auto entry = reader.entry(*index);
  if (!entry) return std::unexpected(ForgeError::unreadable(fmt::format("{}: {}", name, entry.error().text)));
  // Entries are read whole; a declared size no installer needs is a damaged or hostile archive.
  constexpr std::uint64_t entry_limit = std::uint64_t{1} << 30;
  // The limit is 1,073,741,824 bytes and an entry of exactly that size still passes. Testing the
  // declared size first keeps a false one from asking for that much memory, and makes the cast
  // below fit.
  if (entry->size > entry_limit)
    return std::unexpected(
        ForgeError::unreadable(fmt::format("{}: entry of {} bytes is too large", name, entry->size)));
  auto bytes = reader.read_prefix(*index, static_cast<std::size_t>(entry->size));
  if (!bytes) {
    if (bytes.error().code) return std::unexpected(ForgeError::io(bytes.error().code));
    return std::unexpected(ForgeError::io(fmt::format("{}: {}", name, bytes.error().text)));
  }
  return std::move(*bytes);
}

// The profile has to be read first, because its `json` field names the entry that holds the
// version JSON. That name may start with a slash, which `read_entry` drops.
std::expected<Installer, ForgeError> read_installer(const fs::path& path) {
  auto archive = open(path);
  if (!archive) return std::unexpected(archive.error());
  auto bytes = read_entry(*archive, "install_profile.json");
  if (!bytes) return std::unexpected(bytes.error());
  auto profile = read_install_profile(*bytes);
  if (!profile) return std::unexpected(profile.error());
  auto version_json = read_entry(*archive, profile->json);
  if (!version_json) return std::unexpected(version_json.error());
  return Installer{std::move(*version_json), std::move(*profile)};
}

std::expected<InstallProfile, ForgeError> read_install_profile(std::string_view text) {
  auto tree = tervane_json::parse(text);
  if (!tree) return std::unexpected(ForgeError::unreadable(tree.error().message()));
  // Tested before the typed read, so that the old format gets an error of its own instead of
  // whatever the current fields make of it. Either key is enough.
  if (tree->ref().is_object() && (tree->find("install") || tree->find("versionInfo")))
    return std::unexpected(ForgeError::legacy_format());
  auto profile = tervane_json::read<InstallProfile>(tree->ref());
  if (!profile) return std::unexpected(ForgeError::unreadable(profile.error().message()));
  return std::move(*profile);
}

// Turns an artifact coordinate into its file below `libraries`, following the repository layout:
// "net.example:tool:1.0" belongs at net/example/tool/1.0/tool-1.0.jar. The file need not exist.
std::expected<fs::path, ForgeError> artifact_path(const fs::path& libraries, std::string_view coordinate) {
  auto parsed = PackageCoordinate::from_str(coordinate);
  if (!parsed) return std::unexpected(ForgeError::profile(fmt::format("not an artifact: {}", coordinate)));
  // The coordinate comes from the profile, so the join has to refuse a path that would climb out
  // of the library folder.
  auto joined = tervane_minecraft::join_relative(libraries, parsed->repository_path());
  if (!joined) return std::unexpected(ForgeError::profile(fmt::format("{} leaves the library folder", coordinate)));
  return std::move(*joined);
}

namespace {

std::expected<void, ForgeError> extract_entry(const fs::path& installer, std::string_view entry,
                                              const fs::path& destination, const tervane_io::PublishOptions& options) {
  auto archive = open(installer);
  if (!archive) return std::unexpected(archive.error());
  auto bytes = read_entry(*archive, entry);
  if (!bytes) return std::unexpected(bytes.error());
  // A bare file name has no parent, and creating a folder with an empty name would be an error.
  if (destination.has_parent_path()) {
    std::error_code code;
    fs::create_directories(destination.parent_path(), code);
    if (code) return std::unexpected(ForgeError::io(code));
  }
  return publish_bytes(destination, *bytes, options);
}

}  // namespace

std::expected<void, ForgeError> extract(const fs::path& installer, std::string_view entry,
                                        const fs::path& destination) {
  // Only the processors of this run read it, and the work folder goes when they are done.
  return extract_entry(installer, entry, destination, {});
}

// The reason for a failure is dropped, since false just sends `place_libraries` on to the
// download. Libraries inside the jar lie under "maven/", in the same layout as the library folder.
bool extract_embedded(const fs::path& installer, std::string_view relative, const fs::path& destination) {
  // A library without a digest that is present is kept as it is, so one torn by a power cut
  // would stay torn: its bytes go to disk before it takes its name. A lost name is only
  // extracted again.
  return extract_entry(installer, "maven/" + std::string(relative), destination, {.flush_data = true}).has_value();
}

std::expected<Variables, ForgeError> variables(const InstallProfile& profile, std::string_view game_version,
                                               const ProcessorPaths& paths) {
  Variables out;
  // The form of a value decides what it becomes: `[a:b:1]` is the path of a library, `'x'` the
  // bare text x, `/data/x` an entry of the jar that is extracted, and anything else is taken as
  // written.
  for (const auto& [name, sided] : profile.data) {
    const std::string_view value = sided.client;
    if (enclosed(value, '[', ']')) {
      auto path = artifact_path(paths.libraries, inner(value));
      if (!path) return std::unexpected(path.error());
      out[name] = path_text(*path);
    } else if (enclosed(value, '\'', '\'')) {
      out[name] = std::string(inner(value));
    } else if (!value.empty() && value.front() == '/') {
      // "/data/client.lzma" is extracted to data/client.lzma below the work folder, and the
      // variable holds the path of that copy.
      const std::string_view relative = without_leading_slashes(value);
      auto destination = tervane_minecraft::join_relative(paths.work, relative);
      // A value of "/" leaves an empty name, which would stand for the work folder itself, so it
      // is refused like a path that leads out of it.
      if (relative.empty() || !destination)
        return std::unexpected(ForgeError::profile(fmt::format("{} leaves the work folder", value)));
      if (auto extracted = extract(paths.installer, value, *destination); !extracted)
        return std::unexpected(extracted.error());
      out[name] = path_text(*destination);
    } else {
      out[name] = std::string(value);
    }
  }
  // Set after the profile's own values, so an entry with one of these names is overwritten.
  // `expected_outputs` depends on that: it takes ROOT as a folder that outputs may lie in, and the
  // profile must not choose it.
  out["SIDE"] = "client";
  out["MINECRAFT_JAR"] = path_text(paths.minecraft_jar);
  out["MINECRAFT_VERSION"] = std::string(game_version);
  out["ROOT"] = path_text(paths.root);
  out["INSTALLER"] = path_text(paths.installer);
  out["LIBRARY_DIR"] = path_text(paths.libraries);
  return out;
}

std::expected<std::string, ForgeError> expand(std::string_view argument, const Variables& variables,
                                              const fs::path& libraries) {
  // Quoted text is finished as it is: braces inside it are not replaced.
  if (enclosed(argument, '\'', '\'')) return std::string(inner(argument));
  if (enclosed(argument, '[', ']')) {
    auto path = artifact_path(libraries, inner(argument));
    if (!path) return std::unexpected(path.error());
    return path_text(*path);
  }
  // An argument that starts and ends with braces is looked up as one name, and a name that is not
  // found is an error. In the longer text handled below an unknown name is left standing.
  if (enclosed(argument, '{', '}')) {
    const auto found = variables.find(std::string(inner(argument)));
    if (found == variables.end())
      return std::unexpected(ForgeError::profile(fmt::format("unknown value {}", argument)));
    return found->second;
  }
  std::string out;
  std::size_t at = 0;
  // Copies the text up to the next brace, then replaces the name that follows. With ROOT as /g,
  // `--out={ROOT}/a` gives `--out=/g/a`.
  while (at < argument.size()) {
    const auto open_brace = argument.find('{', at);
    if (open_brace == std::string_view::npos) break;
    out.append(argument.substr(at, open_brace - at));
    const auto close_brace = argument.find('}', open_brace + 1);
    if (close_brace == std::string_view::npos) {
      // A brace without an end is plain text: the loop stops there and the rest is copied below,
      // brace included.
      at = open_brace;
      break;
    }
    const auto found = variables.find(std::string(argument.substr(open_brace + 1, close_brace - open_brace - 1)));
    if (found != variables.end()) {
      // The value goes straight to the output and is not searched for braces again, so a value
      // cannot bring in another variable.
      out += found->second;
      at = close_brace + 1;
    } else {
      out += '{';
      // Goes on right behind the unknown brace instead of behind its end, so a known name further
      // in is still found: with ROOT as /g, `a{x{ROOT}` gives `a{x/g`.
      at = open_brace + 1;
    }
  }
  if (at < argument.size()) out.append(argument.substr(at));
  return out;
}

std::expected<std::vector<ExpectedOutput>, ForgeError> expected_outputs(const Processor& processor,
                                                                        const Variables& variables,
                                                                        const fs::path& libraries) {
  // Outputs may lie in the library folder or below ROOT. Without a ROOT value the library folder
  // is the only one left.
  std::vector<fs::path> folders{libraries};
  if (const auto root = variables.find("ROOT"); root != variables.end()) folders.emplace_back(root->second);
  std::vector<ExpectedOutput> out;
  for (const auto& [path_template, sha_template] : processor.outputs) {
    auto path = expand(path_template, variables, libraries);
    if (!path) return std::unexpected(path.error());
    auto sha = expand(sha_template, variables, libraries);
    if (!sha) return std::unexpected(sha.error());
    // A processor may only be judged by files of the game's folders, never by one elsewhere.
    const fs::path output(*path);
    if (std::ranges::none_of(folders, [&](const fs::path& folder) { return inside(output, folder); }))
      return std::unexpected(ForgeError::profile(fmt::format("output {} is outside the game's folders", *path)));
    // The digest is lower-cased because callers compare it exactly with `sha1_of`. The path is
    // stored in the normal form that the folder test judged.
    out.push_back({output.lexically_normal(), tervane_text::ascii_lower(*sha)});
  }
  return out;
}

std::expected<bool, ForgeError> outputs_present(const Processor& processor, const Variables& variables,
                                                const fs::path& libraries) {
  auto outputs = expected_outputs(processor, variables, libraries);
  if (!outputs) return std::unexpected(outputs.error());
  // A processor that declares no outputs gives no sign of having run, so it is not skipped.
  if (outputs->empty()) return false;
  for (const ExpectedOutput& output : *outputs) {
    auto found = sha1_of(output.path);
    // A file that is missing or cannot be read means that the processor has to run; it is not an
    // error of this check.
    if (!found || *found != output.sha1) return false;
  }
  return true;
}

// Tells whether the client file that the processors build is in place. A profile without PATCHED,
// or with a value that names no library, has nothing to check and gives true.
bool patched(const InstallProfile& profile, const fs::path& libraries) {
  const auto client = profile.data.find("PATCHED");
  if (client == profile.data.end() || !enclosed(client->second.client, '[', ']')) return true;
  auto path = artifact_path(libraries, inner(client->second.client));
  if (!path) return false;
  const auto sha = profile.data.find("PATCHED_SHA");
  // Without a quoted digest in the profile there is nothing to compare with, so it is enough that
  // the file exists.
  if (sha == profile.data.end() || !enclosed(sha->second.client, '\'', '\'')) {
    std::error_code code;
    return fs::is_regular_file(*path, code);
  }
  auto found = sha1_of(*path);
  return found && tervane_text::equals_ignoring_ascii_case(inner(sha->second.client), *found);
}

std::expected<std::string, ForgeError> sha1_of(const fs::path& path) {
  return file_digest(path, tervane_io::DigestKind::Sha1);
}

// Builds the command line in the order program, "-cp", class path, main class, arguments;
// `run_processors` takes the first element as the program. The processor's jar has to be on disk
// already, since its manifest names the main class.
std::expected<std::vector<std::string>, ForgeError> command(const Processor& processor, const Variables& variables,
                                                            const fs::path& libraries, const fs::path& java,
                                                            const tervane_minecraft::HostProfile& host) {
  auto jar = artifact_path(libraries, processor.jar.to_string());
  if (!jar) return std::unexpected(jar.error());
  auto archive = open(*jar);
  if (!archive) return std::unexpected(archive.error());
  auto manifest = read_entry(*archive, "META-INF/MANIFEST.MF");
  if (!manifest) return std::unexpected(manifest.error());
  const std::string text = tervane_text::lossy_utf8(*manifest);
  std::optional<std::string> main_class;
  // Each round moves `at` one past the line's end, so after the last line it is larger than the
  // size and the loop stops, with or without a final newline.
  for (std::size_t at = 0; at <= text.size();) {
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r' && end < text.size()) line.remove_suffix(1);
    if (line.size() >= 11 && line.starts_with("Main-Class:")) {
      // 11 is the length of "Main-Class:". The spaces around the value are then cut, so
      // "Main-Class: net.example.Tool" gives net.example.Tool.
      std::string_view rest = line.substr(11);
      const auto first = rest.find_first_not_of(" \t\r\n\f\v");
      rest = first == std::string_view::npos ? std::string_view{} : rest.substr(first);
      // For an empty value the search gives npos, which wraps to 0 when 1 is added, and the value
      // stays empty.
      rest = rest.substr(0, rest.find_last_not_of(" \t\r\n\f\v") + 1);
      if (!rest.empty()) main_class = std::string(rest);
      // The first such line decides. If it is blank, the search ends without a class and the error
      // below is returned.
      break;
    }
    at = end + 1;
  }
  if (!main_class) return std::unexpected(ForgeError::profile(fmt::format("{} names no main class", path_text(*jar))));

  // Java separates class path entries by ";" on Windows and by ":" elsewhere.
  const std::string_view separator = host.family == tervane_minecraft::PlatformFamily::windows() ? ";" : ":";
  // The processor's own jar comes first, then the profile's entries in their order; Java takes a
  // class from the first entry that has it.
  std::string classpath = path_text(*jar);
  for (const PackageCoordinate& coordinate : processor.classpath) {
    auto path = artifact_path(libraries, coordinate.to_string());
    if (!path) return std::unexpected(path.error());
    classpath += separator;
    classpath += path_text(*path);
  }
  std::vector<std::string> line{path_text(java), "-cp", std::move(classpath), std::move(*main_class)};
  for (const std::string& argument : processor.args) {
    auto expanded = expand(argument, variables, libraries);
    if (!expanded) return std::unexpected(expanded.error());
    line.push_back(std::move(*expanded));
  }
  return line;
}

namespace {

// Bytes of standard error kept while a processor runs; far more than the lines quoted.
constexpr std::size_t stderr_tail_bytes = 64 * 1024;

// Gives at most `count` lines from the end, joined by newlines: the last 2 of "a\nb\nc" are
// "b\nc". A final newline does not add an empty line, so the last 1 of "a\nb\n" is "b".
std::string last_lines(std::string_view text, std::size_t count) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find('\n', at);
    const bool terminated = end != std::string_view::npos;
    if (!terminated) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (terminated && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  const std::size_t first = lines.size() > count ? lines.size() - count : 0;
  std::string out;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace

std::expected<void, ForgeError> run_processors(const InstallProfile& profile, const ProcessorPaths& paths,
                                               std::string_view game_version, const fs::path& java,
                                               const std::function<void(std::string_view)>& note,
                                               const tervane_transfer::CancellationToken& token) {
  // The processors are programs from the installer: nothing runs unless the jar is the one
  // its repository published.
  if (auto verified = check_installer(paths.installer); !verified) return verified;
  std::error_code code;
  // The processors start in this folder, so it has to exist even when the profile has no data
  // entry to extract into it.
  fs::create_directories(paths.work, code);
  if (code) return std::unexpected(ForgeError::io(code));
  // Built once for all processors. This is also the step that extracts the data files their
  // arguments point to.
  auto vars = variables(profile, game_version, paths);
  if (!vars) return std::unexpected(vars.error());
  const auto host = tervane_minecraft::HostProfile::current();

  // One at a time and in the profile's order, so a processor can read what an earlier one wrote.
  for (const Processor& processor : profile.processors) {
    if (!processor.runs_on_client()) continue;
    // Looked at before each processor is prepared; while one runs, the token passed to
    // `process::run` does the same.
    if (token.is_cancelled()) return std::unexpected(ForgeError::cancelled());
    // An error here means that the profile cannot be used, and it ends the run. A missing or
    // differing file just means that the processor has to run.
    auto present = outputs_present(processor, *vars, paths.libraries);
    if (!present) return std::unexpected(present.error());
    if (*present) continue;
    auto line = command(processor, *vars, paths.libraries, java, host);
    if (!line) return std::unexpected(line.error());
    const std::string name = processor.jar.to_string();
    // The callback is optional; calling an empty `std::function` would throw.
    if (note) note(fmt::format("running {}", name));

    process::Command run;
    run.program = line->front();
    run.arguments.assign(line->begin() + 1, line->end());
    run.environment = platform::current_environment();
    run.directory = paths.work;
    run.input = process::Input::empty();
    run.out = process::Output::discarded();
    // Standard output is dropped. The end of standard error is kept, since it is quoted when the
    // processor fails.
    run.err = process::Output::tail(stderr_tail_bytes);
    auto finished = process::run(std::move(run), {.token = &token});
    if (!finished) {
      // A stop through the token is reported as Cancelled, so that callers can tell it from a
      // program that could not be started or waited for.
      if (finished.error().kind() == process::ProcessError::Kind::Cancelled)
        return std::unexpected(ForgeError::cancelled());
      return std::unexpected(ForgeError::io(finished.error().message(), finished.error().code()));
    }
    if (!finished->status.success()) {
      const auto& code = finished->status.code;
      // A process that ended without an exit code, for example by a signal, is shown as None; an
      // exit code of 1 reads "exit Some(1)".
      const std::string exit = code ? fmt::format("Some({})", *code) : std::string("None");
      return std::unexpected(ForgeError::processor_failed(
          name, fmt::format("exit {}: {}", exit, last_lines(finished->err_tail, stderr_lines))));
    }
    // A successful exit is not enough: each declared output has to exist and match its SHA-1
    // before the next processor starts.
    auto outputs = expected_outputs(processor, *vars, paths.libraries);
    if (!outputs) return std::unexpected(outputs.error());
    for (const ExpectedOutput& output : *outputs) {
      auto found = sha1_of(output.path);
      if (!found)
        return std::unexpected(ForgeError::output(fmt::format("{} was not produced", path_text(output.path))));
      if (*found != output.sha1)
        return std::unexpected(ForgeError::output(
            fmt::format("{} has SHA-1 {}, expected {}", path_text(output.path), *found, output.sha1)));
    }
  }
  return {};
}

std::expected<void, ForgeError> place_libraries(const InstallProfile& profile, const fs::path& installer,
                                                const fs::path& libraries,
                                                const tervane_transfer::TransferEngine& engine,
                                                const tervane_transfer::SourceChain& chain,
                                                const tervane_transfer::CancellationToken& token) {
  const auto host = tervane_minecraft::HostProfile::current();
  std::vector<tervane_transfer::TransferRequest> requests;
  // Each library goes through up to three steps: keep the file that is there, extract the copy
  // inside the installer, or queue a download. The downloads then run as one batch.
  for (const auto& library : profile.libraries) {
    const auto file = library.resolve_file(host);
    const std::string relative = file.path.generic_string();
    auto target = tervane_minecraft::join_relative(libraries, relative);
    if (!target) return std::unexpected(ForgeError::profile(fmt::format("{} leaves the library folder", relative)));
    const auto sha1 = file.download.expected_sha1();
    // With a SHA-1 the present file has to match, and a differing one is replaced. Without one its
    // existence is all that can be checked.
    if (sha1) {
      auto found = sha1_of(*target);
      if (found && tervane_text::equals_ignoring_ascii_case(*found, *sha1)) continue;
    } else {
      std::error_code code;
      if (fs::exists(*target, code)) continue;
    }
    // A false result covers any reason, from an entry that is not in the jar to a failed write,
    // and leads on to the download.
    if (extract_embedded(installer, relative, *target)) continue;
    const auto url = file.download.download_url();
    if (!url) return std::unexpected(ForgeError::profile(fmt::format("{} has no address", relative)));
    // The processors run what is placed here, so it is held to the launch's own rule.
    if (!tervane_minecraft::release::download_address_allowed(*url, sha1))
      return std::unexpected(ForgeError::profile(
          fmt::format("{}: download address {} is refused: only https, or http with a SHA-1 to check, is allowed",
                      relative, *url)));
    // The relative path doubles as the request's id, so a failure in the batch report can name its
    // library.
    auto request = tervane_transfer::TransferRequest::create(relative, chain.candidates(*url), *target);
    // The SHA-1 is added only when the request could be created; an error from either step is
    // reported just below.
    if (request && sha1) request = std::move(*request).expect_sha1(*sha1);
    if (!request)
      return std::unexpected(ForgeError::profile(fmt::format("{}: {}", relative, request.error().message())));
    requests.push_back(std::move(*request));
  }
  // Everything was present or came out of the installer, so no transfer is started.
  if (requests.empty()) return {};
  const auto report = tervane_transfer::transfer_batch(engine, std::move(requests), token);
  // Checked before the results: a cancelled batch may hold failed downloads, which would otherwise
  // be reported as an error of the profile.
  if (token.is_cancelled()) return std::unexpected(ForgeError::cancelled());
  for (const auto& [id, result] : report.results) {
    if (!result) return std::unexpected(ForgeError::profile(fmt::format("{}: {}", id, result.error().message())));
  }
  return {};
}

std::expected<void, ForgeError> complete_processors(const InstallProfile& profile, const ProcessorPaths& paths,
                                                    std::string_view game_version, const fs::path& java,
                                                    const std::function<void(std::string_view)>& note,
                                                    const tervane_transfer::CancellationToken& token) {
  // The result is held back so that the work folder is removed after a failure too.
  auto ran = run_processors(profile, paths, game_version, java, note, token);
  // Extracted data files and scratch output are of no use once the run is over.
  std::error_code ignored;
  fs::remove_all(paths.work, ignored);
  if (!ran) return ran;
  // Checked even after a successful run: a processor that declares no outputs can exit without an
  // error and still not have left the patched client.
  if (!patched(profile, paths.libraries))
    return std::unexpected(ForgeError::output("the patched client is missing after the processors ran"));
  return {};
}

}  // namespace tervane_core::minecraft::forge_install
