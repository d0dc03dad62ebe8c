/*
 * Turns the text of the runtime list and of a runtime's manifest into checked values, without
 * fetching anything or writing to disk. A host is mapped to platform keys, the components under a
 * key are filtered and sorted, and one becomes a RuntimeChoice whose manifest field names the next
 * document. The bytes of that document go through read_manifest, which compares size and SHA-1
 * before parse_manifest looks at their content. Problems with a document or a request come back as
 * a JavaRuntimeError, and a refused manifest yields no partial entries. placed_relative and place
 * have to agree on where a path ends up, because links are judged by the first and placed by the
 * second.
 */
#include "tervane_core/java/downloads/distribution.hpp"

#include <algorithm>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/java/downloads/graalvm.hpp"
#include "tervane_core/java/runtime.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_core::java {

namespace {

using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;
using Arch = MachineArchitecture::Kind;
using Family = PlatformFamily::Kind;

// The game maker's hosts: the runtime list, metadata documents, and data files.
constexpr std::string_view trusted_hosts[] = {"launchermeta.mojang.com", "piston-meta.mojang.com",
                                              "piston-data.mojang.com"};

struct RawVersion {
  std::string name;
};
// Holds just the keys the choice needs; other keys of an entry, such as "availability", are
// ignored when it is read.
struct RawEntry {
  Download manifest;
  RawVersion version;
};
using RuntimeList = std::map<std::string, std::map<std::string, std::vector<RawEntry>>>;
using PlatformRuntimes = std::map<std::string, std::vector<RawEntry>>;

// One shape for the three entry types. Which of the optional fields must be present depends on
// `type`, and parse_manifest checks that, not the JSON reader.
struct RawFile {
  std::string type;
  bool executable = false;
  std::optional<std::map<std::string, Download>> downloads;
  std::optional<std::string> target;
};
struct RawManifest {
  std::map<std::string, RawFile> files;
};

tervane_json::Record<RawVersion> json_record(tervane_json::Tag<RawVersion>) {
  return tervane_json::Record<RawVersion>("struct RawVersion").field("name", &RawVersion::name);
}
tervane_json::Record<RawEntry> json_record(tervane_json::Tag<RawEntry>) {
  return tervane_json::Record<RawEntry>("struct RawEntry")
      .field("manifest", &RawEntry::manifest)
      .field("version", &RawEntry::version);
}
tervane_json::Record<RawFile> json_record(tervane_json::Tag<RawFile>) {
  using namespace tervane_json;
  // A missing or null "executable" reads as false. "downloads" and "target" may be missing, since
  // a directory has neither.
  return Record<RawFile>("struct RawFile")
      .field("type", &RawFile::type)
      .field("executable", &RawFile::executable, Default | NullDefault)
      .field("downloads", &RawFile::downloads)
      .field("target", &RawFile::target);
}
// "files" has no default, so a manifest of "{}" is an error and not an empty runtime.
tervane_json::Record<RawManifest> json_record(tervane_json::Tag<RawManifest>) {
  return tervane_json::Record<RawManifest>("struct RawManifest").field("files", &RawManifest::files);
}

// Parsed through a value tree, so a repeated key keeps its last value.
template <class T>
std::expected<T, JavaRuntimeError> read_document(std::string_view text) {
  auto tree = tervane_json::parse(text);
  // Broken JSON and well-formed JSON of the wrong shape end in the same error kind, so callers
  // have one case to handle.
  if (!tree) return std::unexpected(JavaRuntimeError::unusable_list(tree.error().message()));
  // The reference points into `tree`, which therefore has to live until the read is done.
  auto value = tervane_json::read<T>(tree->ref());
  if (!value) return std::unexpected(JavaRuntimeError::unusable_list(value.error().message()));
  return std::move(*value);
}

// The key of the x86_64 build for a host that is asked to take it. An ARM Mac gets "mac-os" and
// not its own "mac-os-arm64". ARM Linux and 32-bit hosts get no key, which choose_for_host reports
// as no download for the system.
std::vector<std::string> intel_keys(const HostProfile& host) {
  const auto family = host.family.kind();
  const auto arch = host.architecture.kind();
  const bool arm_or_intel = arch == Arch::X86_64 || arch == Arch::Arm64;
  if (family == Family::Osx && arm_or_intel) return {"mac-os"};
  if (family == Family::Windows && arm_or_intel) return {"windows-x64"};
  if (family == Family::Linux && arch == Arch::X86_64) return {"linux"};
  return {};
}

// The eligible components of one platform, in component-name order.
std::vector<RuntimeChoice> eligible(const PlatformRuntimes& platform, std::string_view key) {
  std::vector<RuntimeChoice> choices;
  for (const auto& [name, entries] : platform) {
    if (!name.starts_with("java-runtime-") && !name.starts_with("jre-")) continue;
    // The test for an empty list has to come before front() below, which is undefined on an empty
    // vector.
    if (name.find("snapshot") != std::string::npos || entries.empty()) continue;
    // The first entry alone stands for the component; later ones are not looked at.
    const auto& first = entries.front();
    auto major = parse_major(first.version.name);
    // A version without a readable major, such as "ea-2", drops this component and leaves the rest
    // of the list usable.
    if (!major) continue;
    choices.push_back(RuntimeChoice{name, std::string(key), first.version.name, first.manifest, *major});
  }
  return choices;
}

// Sorts by major, then by version text, and searches from the back, so the last version text of
// the wanted major wins. The text is compared byte by byte: "17.0.9" beats "17.0.10" because '9'
// sorts after '1'. With equal versions the stable sort keeps component-name order, and the later
// name wins.
std::optional<RuntimeChoice> choose_component(const PlatformRuntimes& platform, std::string_view key,
                                              std::optional<std::uint32_t> major) {
  auto choices = eligible(platform, key);
  std::stable_sort(choices.begin(), choices.end(), [](const RuntimeChoice& a, const RuntimeChoice& b) {
    if (a.major != b.major) return a.major < b.major;
    return a.version < b.version;
  });
  // Without a request 21 is tried first, even when a higher major is offered.
  const std::uint32_t wanted = major.value_or(21);
  auto last = std::find_if(choices.rbegin(), choices.rend(), [&](const RuntimeChoice& c) { return c.major == wanted; });
  if (last != choices.rend()) return *last;
  // The fallback to the highest major applies only when none was asked for: a list of 8 and 16
  // then gives 16. A requested major that is missing gives nothing, so the caller can try its next
  // key.
  if (!major && !choices.empty()) return choices.back();
  return std::nullopt;
}

// The path below the install root where `place` puts a manifest path.
std::string_view placed_relative(std::string_view path) {
  // The empty result stands for the install root itself.
  if (path == "jre.bundle") return {};
  // 11 is the length of "jre.bundle/" with its slash. The slash keeps a folder like "jre.bundlex"
  // out of this case.
  if (path.starts_with("jre.bundle/")) return path.substr(11);
  return path;
}

std::string hex_sha1(std::string_view bytes) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha1);
  hasher.update(bytes);
  return std::move(hasher).finish_hex();
}

}  // namespace

tervane_json::Enumeration<JavaBuild> json_enum(tervane_json::Tag<JavaBuild>) {
  return {"enum JavaBuild", {{JavaBuild::Any, "any"}, {JavaBuild::Intel, "intel"}}};
}

tervane_json::Record<Download> json_record(tervane_json::Tag<Download>) {
  using namespace tervane_json;
  // A missing or null size becomes 0, which read_manifest takes as unknown. The address and
  // checksum have no default and must be present.
  return Record<Download>("struct Download")
      .field("url", &Download::url)
      .field("sha1", &Download::sha1)
      .field("size", &Download::size, Default | NullDefault);
}

std::string JavaRuntimeError::message() const {
  switch (kind_) {
    case Kind::UnusableList: return "unusable Java runtime list: " + detail_;
    case Kind::NoDownloadForSystem: return "no downloadable Java for this system";
    case Kind::NoDownloadForMajor:
      // The major is empty when the request named none. The text then equals that of
      // NoDownloadForSystem, so tell the two apart by kind().
      if (major_) return fmt::format("no downloadable Java {} for this system", *major_);
      return "no downloadable Java for this system";
    case Kind::Refused: return fmt::format("refused {} in the Java runtime list", quoted(detail_));
  }
  return {};
}

std::optional<std::string> folder_name(JavaSource source, std::uint32_t major) {
  if (source == JavaSource::OracleGraalVm) return fmt::format("graalvm-{}", major);
  return std::nullopt;
}

// A requested major must be offered exactly; there is no step to a nearby one. If GraalVM offers
// 21 but not 17 on a host, a request for 17 goes to Mojang even though GraalVM is preferred.
JavaSource source_for(JavaSource preferred, const HostProfile& host, std::optional<std::uint32_t> major) {
  if (preferred == JavaSource::Mojang) return JavaSource::Mojang;
  auto offers = graalvm::offered_majors(host);
  if (major) {
    return std::find(offers.begin(), offers.end(), *major) != offers.end() ? JavaSource::OracleGraalVm
                                                                           : JavaSource::Mojang;
  }
  return offers.empty() ? JavaSource::Mojang : JavaSource::OracleGraalVm;
}

// The order carries meaning: folder() and choose_for_host take the first key as the host's own
// build. The second key, on ARM Macs and ARM Windows, names the x86_64 build. An empty result
// means the list has nothing for the host.
std::vector<std::string> platform_keys(const HostProfile& host) {
  const auto family = host.family.kind();
  const auto arch = host.architecture.kind();
  if (family == Family::Osx && arch == Arch::Arm64) return {"mac-os-arm64", "mac-os"};
  if (family == Family::Osx && arch == Arch::X86_64) return {"mac-os"};
  if (family == Family::Windows && arch == Arch::X86) return {"windows-x86"};
  if (family == Family::Windows && arch == Arch::X86_64) return {"windows-x64"};
  if (family == Family::Windows && arch == Arch::Arm64) return {"windows-arm64", "windows-x64"};
  if (family == Family::Linux && arch == Arch::X86) return {"linux-i386"};
  if (family == Family::Linux && arch == Arch::X86_64) return {"linux"};
  return {};
}

// The suffix keeps two builds of one component apart on disk. On an ARM Mac "java-runtime-delta"
// from "mac-os-arm64" keeps its plain name, while the one from "mac-os" goes to
// "java-runtime-delta-mac-os".
std::string RuntimeChoice::folder(const HostProfile& host) const {
  auto keys = platform_keys(host);
  if (!keys.empty() && keys.front() == platform) return component;
  return fmt::format("{}-{}", component, platform);
}

// The list is read before the keys are looked up, so unusable text is an error even on a host
// without keys. A good list with nothing for the host gives an empty vector, not an error.
std::expected<std::vector<std::uint32_t>, JavaRuntimeError> offered_majors(std::string_view list_text,
                                                                           const HostProfile& host) {
  auto list = read_document<RuntimeList>(list_text);
  if (!list) return std::unexpected(list.error());
  std::vector<std::uint32_t> majors;
  for (const auto& key : platform_keys(host)) {
    auto platform = list->find(key);
    if (platform == list->end()) continue;
    for (const auto& choice : eligible(platform->second, key)) majors.push_back(choice.major);
  }
  // Two keys can offer the same major, and std::unique removes only neighbours, so the sort has to
  // come first.
  std::sort(majors.begin(), majors.end());
  majors.erase(std::unique(majors.begin(), majors.end()), majors.end());
  return majors;
}

std::expected<RuntimeChoice, JavaRuntimeError> choose_for_host(std::string_view list_text, const HostProfile& host,
                                                               std::optional<std::uint32_t> major, bool intel) {
  auto keys = intel ? intel_keys(host) : platform_keys(host);
  // Checked before the list is read, so such a host gets this error whatever the text holds. It
  // also guarantees that resize(1) below shortens the keys and never adds an empty one.
  if (keys.empty()) return std::unexpected(JavaRuntimeError::no_download_for_system());
  auto list = read_document<RuntimeList>(list_text);
  if (!list) return std::unexpected(list.error());
  // Without a major only the host's own key counts: a translated build is taken only on request.
  if (!major) keys.resize(1);
  // The first key with a match wins, even if a later key has a newer version. On an ARM Mac a
  // request for 16 passes over "mac-os-arm64" when it has none and is answered from "mac-os".
  for (const auto& key : keys) {
    auto platform = list->find(key);
    if (platform == list->end()) continue;
    if (auto choice = choose_component(platform->second, key, major)) return *choice;
  }
  return std::unexpected(JavaRuntimeError::no_download_for_major(major));
}

std::expected<std::vector<std::pair<std::string, Entry>>, JavaRuntimeError> parse_manifest(
    std::string_view manifest_text, const AddressCheck& trusted) {
  auto manifest = read_document<RawManifest>(manifest_text);
  if (!manifest) return std::unexpected(manifest.error());
  std::vector<std::pair<std::string, Entry>> entries;
  // A link is checked against its own folder; an entry below a link would be made wherever the
  // link points, so a second link there could lead out of the root after all.
  std::vector<std::string_view> links;
  // The character after the prefix must be '/': with a link at "lib", "lib/x" is below it and
  // "library" is not. The length test keeps that index in range.
  const auto below_a_link = [&](std::string_view path) {
    return std::ranges::any_of(links, [&](std::string_view link) {
      return path.size() > link.size() && path.starts_with(link) && path[link.size()] == '/';
    });
  };
  // The map is ordered by path, and a link's path is a prefix of the paths listed below it, so the
  // link is recorded before they are reached.
  for (auto& [path, file] : manifest->files) {
    // Links are judged where the entry is made: a dissolved "jre.bundle" sits one folder lower
    // in the manifest than on disk, so "../x" from inside it would lead out of the root.
    const std::string_view placed = placed_relative(path);
    // The whole manifest path is checked, not just the placed part. This also refuses
    // "jre.bundle/", so `placed` is empty for "jre.bundle" alone.
    if (!is_safe_relative(path) || below_a_link(placed)) return std::unexpected(JavaRuntimeError::refused(path));
    if (file.type == "directory") {
      entries.emplace_back(path, Entry{Entry::Directory{}});
    } else if (file.type == "file") {
      const Download* raw = nullptr;
      if (file.downloads) {
        auto found = file.downloads->find("raw");
        if (found != file.downloads->end()) raw = &found->second;
      }
      // Reached both without "downloads" and with other forms only, such as "lzma".
      if (!raw) return std::unexpected(JavaRuntimeError::unusable_list(fmt::format("{} has no raw file", path)));
      if (!trusted(raw->url)) return std::unexpected(JavaRuntimeError::refused(raw->url));
      entries.emplace_back(path, Entry{Entry::File{*raw, file.executable}});
    } else if (file.type == "link") {
      // A missing target is a malformed list, while an empty one is present but refused by
      // link_stays_inside.
      if (!file.target) return std::unexpected(JavaRuntimeError::unusable_list(fmt::format("{} has no target", path)));
      // A link at "jre.bundle" would stand for the root itself.
      if (placed.empty() || !link_stays_inside(placed, *file.target))
        return std::unexpected(JavaRuntimeError::refused(*file.target));
      entries.emplace_back(path, Entry{Entry::Link{*file.target}});
      // The view points into a key of the manifest's map, which stays in place until the function
      // returns.
      links.push_back(placed);
    } else {
      return std::unexpected(JavaRuntimeError::unusable_list(fmt::format("unknown entry type {}", file.type)));
    }
  }
  return entries;
}

std::expected<std::vector<std::pair<std::string, Entry>>, JavaRuntimeError> read_manifest(
    std::string_view manifest_bytes, const Download& expected, const AddressCheck& trusted) {
  // A size of 0 means the list gave none, and the checksum alone decides.
  if (expected.size != 0 && manifest_bytes.size() != expected.size) {
    return std::unexpected(JavaRuntimeError::unusable_list(
        fmt::format("the runtime manifest has {} bytes, expected {}", manifest_bytes.size(), expected.size)));
  }
  auto actual = hex_sha1(manifest_bytes);
  // Only the expected text is lowered, because the computed digest is already lower case.
  if (actual != tervane_text::ascii_lower(expected.sha1)) {
    return std::unexpected(JavaRuntimeError::unusable_list(
        fmt::format("the runtime manifest's SHA-1 is {}, expected {}", actual, quoted(expected.sha1))));
  }
  return parse_manifest(manifest_bytes, trusted);
}

std::optional<std::pair<std::string, std::string>> scheme_and_host(std::string_view url) {
  // Other schemes are let through here so that the caller can judge them; is_trusted_source then
  // insists on https.
  auto parsed = tervane_transfer::parse_url(url, {.any_scheme = true});
  if (!parsed || parsed->host.empty()) return std::nullopt;
  return std::pair{std::move(parsed->scheme), std::move(parsed->host)};
}

bool is_trusted_source(std::string_view url) {
  auto parts = scheme_and_host(url);
  if (!parts || parts->first != "https") return false;
  // The whole host has to be equal. A suffix or prefix match would let in names that merely
  // contain a trusted host.
  return std::find(std::begin(trusted_hosts), std::end(trusted_hosts), parts->second) != std::end(trusted_hosts);
}

bool link_stays_inside(std::string_view link_path, std::string_view target) {
  if (target.empty() || target.front() == '/' || target.find_first_of(":\\") != std::string_view::npos) return false;
  // The slashes count the folders between the root and the link: "a/b/link" starts at depth 2.
  // From there "../../file" goes to 1, 0 and back to 1, while a third ".." would reach -1.
  long depth = std::count(link_path.begin(), link_path.end(), '/');
  std::size_t at = 0;
  while (at <= target.size()) {
    auto slash = target.find('/', at);
    if (slash == std::string_view::npos) slash = target.size();
    auto part = target.substr(at, slash - at);
    if (part == "..") {
      // Tested at each step and not just at the end, since "../root/link" from the root leaves it
      // before coming back.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    // After the last part this moves past the end of the target and stops the loop.
    at = slash + 1;
  }
  return true;
}

// Expects a path that has passed is_safe_relative: joining an absolute path with "/" would replace
// the root instead of extending it.
std::filesystem::path place(const std::filesystem::path& root, std::string_view path) {
  if (path == "jre.bundle") return root;
  if (path.starts_with("jre.bundle/")) return root / path.substr(11);
  return root / path;
}

bool is_safe_relative(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find_first_of(":\\") != std::string_view::npos) return false;
  for (char32_t c : tervane_text::code_points(path))
    if (tervane_text::is_control(c)) return false;
  std::size_t at = 0;
  // The "<=" allows one more round after a trailing slash, so "bin/" yields an empty last part and
  // is refused.
  while (at <= path.size()) {
    auto slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    auto part = path.substr(at, slash - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = slash + 1;
  }
  return true;
}

}  // namespace tervane_core::java
