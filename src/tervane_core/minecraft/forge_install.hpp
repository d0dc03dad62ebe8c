// Forge and NeoForge installer jars: where they come from, checking them against the digest their
// Maven repository publishes, reading the install profile and the embedded release document,
// copying embedded files out, and running the client-side processors as child Java processes.
//
//   auto url = forge_install::installer_url(Loader::Forge, "1.20.1", "47.2.0", endpoints);
//   auto jar = forge_install::installer_path(versions, id);          // versions/<id>/<id>-installer.jar
//   ... download *url to jar ...
//   forge_install::verify_installer(engine, Loader::Forge, "1.20.1", "47.2.0", endpoints, jar, token);
//   auto installer = forge_install::read_installer(jar);
//   if (!forge_install::patched(installer->profile, libraries)) {
//     forge_install::run_processors(installer->profile, paths, game, java, note, token);
//     std::filesystem::remove_all(paths.work);                        // the caller's job
//   }
//
// The installer's own program is never started; only its processors run, and only once the jar
// matches the digest kept beside it by `verify_installer`. Every path the profile names
// (coordinates, data values, output templates, embedded files) stays inside its folder.
// Everything but `verify_installer` (which fetches) and `run_processors` (which runs programs)
// is local file work; nothing is cached between calls.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_minecraft/artifact.hpp"
#include "tervane_minecraft/environment.hpp"
#include "tervane_minecraft/release/library.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::minecraft::forge_install {

using instances::Loader;

class ForgeError {
 public:
  enum class Kind : std::uint8_t {
    LegacyFormat,
    Unreadable,
    Profile,
    ProcessorFailed,
    Output,
    Unverified,
    Io,
    Cancelled
  };

  static ForgeError legacy_format() { return ForgeError(Kind::LegacyFormat, {}); }
  static ForgeError unreadable(std::string detail) { return ForgeError(Kind::Unreadable, std::move(detail)); }
  static ForgeError profile(std::string detail) { return ForgeError(Kind::Profile, std::move(detail)); }
  static ForgeError processor_failed(std::string name, std::string detail) {
    ForgeError error(Kind::ProcessorFailed, std::move(detail));
    error.name_ = std::move(name);
    return error;
  }
  static ForgeError output(std::string detail) { return ForgeError(Kind::Output, std::move(detail)); }
  // The jar does not match what its repository publishes, or no such check was made.
  static ForgeError unverified(std::string detail) { return ForgeError(Kind::Unverified, std::move(detail)); }
  static ForgeError io(std::error_code code) { return ForgeError(Kind::Io, code.message(), code); }
  // An input/output failure whose text is not an error code's (a program that could not start).
  static ForgeError io(std::string text, std::error_code code = {}) {
    return ForgeError(Kind::Io, std::move(text), code);
  }
  static ForgeError cancelled() { return ForgeError(Kind::Cancelled, {}); }

  Kind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  const std::string& name() const noexcept { return name_; }
  std::error_code code() const noexcept { return code_; }

  // "this installer uses the pre-1.13 format", "installer unreadable: {}", "install profile: {}",
  // "processor {} failed: {}", "processor output: {}", "installer not verified: {}", the system's
  // text, "cancelled".
  std::string message() const;

  bool operator==(const ForgeError&) const = default;

 private:
  ForgeError(Kind kind, std::string detail, std::error_code code = {})
      : kind_(kind), detail_(std::move(detail)), code_(code) {}
  Kind kind_;
  std::string detail_;
  std::string name_;
  std::error_code code_;
};

// One `data` value of the install profile.
struct Sided {
  std::string client;
  bool operator==(const Sided&) const = default;
};

struct Processor {
  tervane_minecraft::PackageCoordinate jar;
  std::vector<tervane_minecraft::PackageCoordinate> classpath;
  std::vector<std::string> args;
  std::map<std::string, std::string> outputs;  // output path template to expected SHA-1 template
  std::optional<std::vector<std::string>> sides;

  // No sides list, or one that names "client".
  bool runs_on_client() const;
};

struct InstallProfile {
  std::map<std::string, Sided> data;
  std::vector<Processor> processors;
  std::vector<tervane_minecraft::release::LibraryDependency> libraries;
  std::string json = "/version.json";
};

tervane_json::Record<Sided> json_record(tervane_json::Tag<Sided>);
tervane_json::Record<Processor> json_record(tervane_json::Tag<Processor>);
tervane_json::Record<InstallProfile> json_record(tervane_json::Tag<InstallProfile>);

struct Installer {
  std::string version_json;  // the embedded release document, unparsed
  InstallProfile profile;
};

// The HTTPS address of the installer jar on the loader's official repository; none for loaders
// without installers.
std::optional<std::string> installer_url(Loader loader, std::string_view game_version, std::string_view loader_version,
                                         const Endpoints& endpoints = {});

// `folder`/`name`/`name`-installer.jar.
std::filesystem::path installer_path(const std::filesystem::path& folder, std::string_view name);

// Checks a downloaded installer against the digest its repository publishes beside it
// (".sha512", ".sha256" or ".sha1", the strongest offered), fetched from the loader's official
// https origin in `endpoints` alone, never from a mirror, whichever source gave the jar. On a
// match the digest is kept beside the jar ("<jar>.sha256", ...); on a mismatch the jar is
// removed so that it is fetched again.
std::expected<void, ForgeError> verify_installer(const tervane_transfer::TransferEngine& engine, Loader loader,
                                                 std::string_view game_version, std::string_view loader_version,
                                                 const Endpoints& endpoints, const std::filesystem::path& installer,
                                                 const tervane_transfer::CancellationToken& token = {});
// The same check for a jar just downloaded to `downloaded` (a temporary sibling of `installer`):
// on a match the digest is kept beside `installer` and the jar is renamed to it; on any failure
// the download is removed, so that an unverified jar never stands at the installer's path.
std::expected<void, ForgeError> publish_verified_installer(const tervane_transfer::TransferEngine& engine,
                                                           Loader loader, std::string_view game_version,
                                                           std::string_view loader_version, const Endpoints& endpoints,
                                                           const std::filesystem::path& downloaded,
                                                           const std::filesystem::path& installer,
                                                           const tervane_transfer::CancellationToken& token = {});
// Re-checks a cached installer against the digest `verify_installer` kept beside it. A jar
// without a kept digest is refused.
std::expected<void, ForgeError> check_installer(const std::filesystem::path& installer);

// An open zip archive; closed when destroyed.
class Archive {
 public:
  Archive(Archive&&) noexcept;
  Archive& operator=(Archive&&) noexcept;
  ~Archive();

  struct State;

 private:
  friend std::expected<Archive, ForgeError> open(const std::filesystem::path& path);
  friend std::expected<std::string, ForgeError> read_entry(const Archive& archive, std::string_view name);
  explicit Archive(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

std::expected<Archive, ForgeError> open(const std::filesystem::path& path);
// The whole entry; leading slashes of `name` are ignored when it is looked up.
std::expected<std::string, ForgeError> read_entry(const Archive& archive, std::string_view name);

std::expected<Installer, ForgeError> read_installer(const std::filesystem::path& path);
// The install profile of `read_installer` from its text: the pre-1.13 format is `LegacyFormat`,
// any other text that does not read is `Unreadable`.
std::expected<InstallProfile, ForgeError> read_install_profile(std::string_view text);

// `libraries` joined with the coordinate's repository path, which must stay inside it.
std::expected<std::filesystem::path, ForgeError> artifact_path(const std::filesystem::path& libraries,
                                                               std::string_view coordinate);

// Copies an entry to `destination` through a temporary sibling published by rename: a failure
// leaves nothing at `destination`.
std::expected<void, ForgeError> extract(const std::filesystem::path& installer, std::string_view entry,
                                        const std::filesystem::path& destination);
// Copies "maven/<relative>" to `destination`, its bytes flushed before the rename; false (and
// nothing written) when the installer does not carry it or it cannot be copied.
bool extract_embedded(const std::filesystem::path& installer, std::string_view relative,
                      const std::filesystem::path& destination);

using Variables = std::map<std::string, std::string>;

struct ProcessorPaths {
  std::filesystem::path installer;
  std::filesystem::path libraries;
  std::filesystem::path minecraft_jar;
  std::filesystem::path root;
  std::filesystem::path work;
};

struct ExpectedOutput {
  std::filesystem::path path;
  std::string sha1;  // lower case
  bool operator==(const ExpectedOutput&) const = default;
};

// The profile's client data values (files named by a leading slash extracted into `work`) and
// SIDE, MINECRAFT_JAR, MINECRAFT_VERSION, ROOT, INSTALLER and LIBRARY_DIR.
std::expected<Variables, ForgeError> variables(const InstallProfile& profile, std::string_view game_version,
                                               const ProcessorPaths& paths);
// One argument template: 'literal', [coordinate], {NAME}, or text with {NAME} references.
std::expected<std::string, ForgeError> expand(std::string_view argument, const Variables& variables,
                                              const std::filesystem::path& libraries);
// The declared outputs; each must lie inside LIBRARY_DIR or ROOT.
std::expected<std::vector<ExpectedOutput>, ForgeError> expected_outputs(const Processor& processor,
                                                                        const Variables& variables,
                                                                        const std::filesystem::path& libraries);
// Every declared output exists with its SHA-1; false for a processor that declares none.
std::expected<bool, ForgeError> outputs_present(const Processor& processor, const Variables& variables,
                                                const std::filesystem::path& libraries);
// Whether the patched client named by PATCHED (and PATCHED_SHA) is in place; true when the
// profile names none.
bool patched(const InstallProfile& profile, const std::filesystem::path& libraries);
std::expected<std::string, ForgeError> sha1_of(const std::filesystem::path& path);
// The command line: java, "-cp", the class path, the jar's main class, the expanded arguments.
std::expected<std::vector<std::string>, ForgeError> command(const Processor& processor, const Variables& variables,
                                                            const std::filesystem::path& libraries,
                                                            const std::filesystem::path& java,
                                                            const tervane_minecraft::HostProfile& host);

// Lines of a processor's standard error quoted in its failure.
inline constexpr std::size_t stderr_lines = 12;

// Runs the client-side processors whose outputs are missing, one at a time, and checks what
// each produced. Blocks until done; `token` kills a running processor and its children. The
// installer must pass `check_installer` first. The work folder is left for the caller.
std::expected<void, ForgeError> run_processors(const InstallProfile& profile, const ProcessorPaths& paths,
                                               std::string_view game_version, const std::filesystem::path& java,
                                               const std::function<void(std::string_view)>& note,
                                               const tervane_transfer::CancellationToken& token);

// The launch's side of completing a loader, around the Java choice that stays with the launch:
//
//   if (!patched(profile, libraries)) {
//     note("preparing the loader from its installer");
//     place_libraries(profile, installer, libraries, engine, chain, token);
//     ... choose Java ...
//     complete_processors(profile, paths, game, java, note, token);
//   }

// Makes every library of the profile present in `libraries`: a file with its SHA-1 (any letter
// case), or any file when the entry names none, is kept; one the installer embeds is copied
// out; the rest are downloaded together from the chain's candidates with their SHA-1, every
// download attempted before the first failure (by path) is reported.
std::expected<void, ForgeError> place_libraries(const InstallProfile& profile, const std::filesystem::path& installer,
                                                const std::filesystem::path& libraries,
                                                const tervane_transfer::TransferEngine& engine,
                                                const tervane_transfer::SourceChain& chain,
                                                const tervane_transfer::CancellationToken& token);

// `run_processors`, then the work folder removed whatever happened, then the patched client
// required ("the patched client is missing after the processors ran").
std::expected<void, ForgeError> complete_processors(const InstallProfile& profile, const ProcessorPaths& paths,
                                                    std::string_view game_version, const std::filesystem::path& java,
                                                    const std::function<void(std::string_view)>& note,
                                                    const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::minecraft::forge_install
