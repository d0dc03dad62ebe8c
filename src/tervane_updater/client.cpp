/*
 * Fetches the signed checksum list of the latest release, names where a release can be downloaded,
 * and swaps the running app bundle for a new one. from_build gathers the options; with_fallback
 * then asks fetch_manifest for the primary site and, if that fails, the fallback, with each
 * request going through the retrying fetch. The list's text is handed on after its signature has
 * been verified. The restriction kept in the options decides whether install may go ahead.
 */
#include "tervane_updater/client.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "tervane_core/version.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/batch.hpp"
#include "tervane_transfer/http_transport.hpp"
#include "tervane_updater/install/macos.hpp"

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace tervane_updater {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view latest_list = "/releases/latest/download/SHA256SUMS.txt";
constexpr std::string_view latest_signature = "/releases/latest/download/SHA256SUMS.txt.sig";
constexpr std::uint64_t signature_limit = 4096;

std::optional<fs::path> running_executable() {
  std::error_code error;
#if defined(__APPLE__)
  std::uint32_t size = 0;
  // Called first with no buffer, to learn the length needed, closing zero byte included.
  _NSGetExecutablePath(nullptr, &size);
  std::string buffer(size, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
  // Cuts the string at its first zero byte; left in, the zeros would become part of the path's
  // last name.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  fs::path path = fs::weakly_canonical(buffer, error);
#else
  fs::path path = fs::read_symlink("/proc/self/exe", error);
#endif
  if (error || path.empty()) return std::nullopt;
  return path;
}

// The executable's path itself or its nearest ancestor whose extension is exactly ".app".
std::optional<fs::path> enclosing_bundle(const fs::path& executable) {
  for (fs::path at = executable; !at.empty(); at = at.parent_path()) {
    if (at.extension() == ".app") return at;
    // The root is its own parent, so without this stop a path outside a bundle would loop for
    // ever.
    if (at == at.parent_path()) break;
  }
  return std::nullopt;
}

// Compares whole path parts, so "/usr/bin/x" is under "/usr" but "/usrlocal/x" is not. The folder
// itself counts as under.
bool under(const fs::path& path, const fs::path& folder) {
  auto inside = path.begin();
  for (const auto& part : folder) {
    if (inside == path.end() || *inside != part) return false;
    ++inside;
  }
  return true;
}

}  // namespace

Platform current_platform() {
#if defined(__APPLE__)
  return Platform::MacOS;
#elif defined(_WIN32)
  return Platform::Windows;
#else
  return Platform::Linux;
#endif
}

// An empty result means the launcher may replace itself. Linux gets a restriction whichever branch
// it takes, with a development build reported ahead of a "/usr" install; elsewhere the executable
// must sit inside an ".app" bundle.
std::optional<UpdateRestriction> runtime_restriction(const std::optional<fs::path>& executable, Platform platform,
                                                     bool development) {
  if (platform == Platform::Linux) {
    if (development) return UpdateRestriction::DebugBuild;
    if (executable && under(*executable, "/usr")) return UpdateRestriction::PackageManagedLinux;
    return UpdateRestriction::UnsupportedInstall;
  }
  if (!executable || !enclosing_bundle(*executable)) return UpdateRestriction::UnsupportedInstall;
  return std::nullopt;
}

const tervane_transfer::RetryPolicy& update_retry() {
  static const tervane_transfer::RetryPolicy policy{
      .attempts = 2, .initial_delay = std::chrono::milliseconds(500), .maximum_delay = std::chrono::seconds(2)};
  return policy;
}

UpdateClient::UpdateClient(ClientOptions options) : options_(std::move(options)) {
  if (!options_.system) options_.system = std::make_shared<install::macos::ProcessSystem>();
}

std::expected<UpdateClient, UpdateError> UpdateClient::from_build(const fs::path& data_root,
                                                                  tervane_transfer::ConnectionBudget budget,
                                                                  const tervane_core::Endpoints& endpoints) {
  auto transport = tervane_transfer::HttpTransport::create(
      {.user_agent = tervane_core::user_agent(), .thread_name = "tervane-update"});
  if (!transport) return std::unexpected(UpdateError::request(transport.error().message));
  // Not finding the executable is no error here: it becomes a restriction, so the client is still
  // built and install refuses.
  auto executable = running_executable();
  auto engine = tervane_transfer::TransferEngine::with_budget(
      std::make_shared<tervane_transfer::HttpTransport>(std::move(*transport)), std::move(budget), {});
  auto version = tervane_core::SemanticVersion::parse(tervane_core::launcher_version);
  return UpdateClient(ClientOptions{.engine = std::move(engine),
                                    .executable = executable,
                                    .restriction = runtime_restriction(executable),
                                    .version = version ? std::move(*version) : tervane_core::SemanticVersion{},
                                    .updates_folder = data_root / "updates",
                                    .primary = endpoints.update_site,
                                    .fallback = endpoints.update_mirror});
}

// Each pass makes one request. A cancelled or permanent error ends the loop at once, and a
// retryable one ends it on attempt 2. The message carries the URL, so the joined text in
// with_fallback tells the two sites apart.
std::expected<std::vector<std::uint8_t>, std::string> UpdateClient::fetch(
    const std::string& url, std::uint64_t limit, const tervane_transfer::CancellationToken& token) const {
  // One attempt per call, so the pause between attempts is the client's own (tests give theirs).
  static const auto once = *tervane_transfer::RetryPolicy::fixed(1, {}, {});
  const auto& retry = update_retry();
  for (std::uint64_t attempt = 1;; ++attempt) {
    auto body = tervane_transfer::fetch(options_.engine, url, limit, once, token);
    if (body) return std::move(*body);
    if (body.error().cancelled || !body.error().retryable || attempt >= retry.attempts) {
      return std::unexpected(url + ": " + body.error().message);
    }
    const auto pause = std::min(retry.delay_before_attempt(attempt + 1), retry.maximum_delay);
    // The token's own wait notices a cancel during the pause; a sleep given in the options takes
    // its place.
    if (options_.sleep) {
      options_.sleep(pause);
    } else if (token.sleep_for(pause) == tervane_transfer::CancellationToken::Sleep::Cancelled) {
      return std::unexpected(url + ": " + tervane_transfer::TransferError::cancelled().message());
    }
  }
}

// List and signature come from the same base, so a pair is not mixed from two sites. Transport
// failures become request errors, a bad signature or bad text a manifest error.
std::expected<std::string, UpdateError> UpdateClient::fetch_manifest(
    std::string_view base, const tervane_transfer::CancellationToken& token) const {
  auto list = fetch(tervane_core::join_origin(base, latest_list), checksum_list_limit, token);
  if (!list) return std::unexpected(UpdateError::request(std::move(list.error())));
  auto signature = fetch(tervane_core::join_origin(base, latest_signature), signature_limit, token);
  if (!signature) return std::unexpected(UpdateError::request(std::move(signature.error())));
  // Both views point into the fetched buffers, which must stay alive and unchanged until the text
  // is copied out at the end.
  const std::string_view text(reinterpret_cast<const char*>(list->data()), list->size());
  const std::string_view signed_bytes(reinterpret_cast<const char*>(signature->data()), signature->size());
  if (auto verified = verify_signature(text, signed_bytes, options_.key); !verified) {
    return std::unexpected(UpdateError::manifest(std::move(verified.error())));
  }
  if (!tervane_text::is_valid_utf8(text)) {
    return std::unexpected(UpdateError::manifest("SHA256SUMS.txt is not valid UTF-8"));
  }
  return std::string(text);
}

// Any primary failure, a bad signature included, sends the search to the fallback. After a cancel
// the primary's error is returned as it is, and the second site is not asked.
std::expected<std::string, UpdateError> UpdateClient::with_fallback(
    const tervane_transfer::CancellationToken& token) const {
  auto primary = fetch_manifest(options_.primary, token);
  if (primary || token.is_cancelled()) return primary;
  auto fallback = fetch_manifest(options_.fallback, token);
  if (fallback) return fallback;
  return std::unexpected(
      UpdateError::request(primary.error().message() + "; fallback failed: " + fallback.error().message()));
}

// Primary first, then the fallback. A version text of 1.2.3 and an asset "a.dmg" give the base
// followed by "/releases/download/v1.2.3/a.dmg".
std::vector<std::string> UpdateClient::download(const UpdateRelease& release) const {
  std::vector<std::string> out;
  for (const std::string* base : {&options_.primary, &options_.fallback}) {
    out.push_back(*base + "/releases/download/v" + release.version.text() + "/" + release.asset);
  }
  return out;
}

// Refuses on a restriction before the image is touched. The target is the bundle the launcher runs
// from; the returned Relaunch names it, and starting it is left to the caller.
std::expected<Relaunch, UpdateError> UpdateClient::install(const fs::path& image) const {
  if (options_.restriction) return std::unexpected(UpdateError::unavailable(*options_.restriction));
  if (!options_.executable) return std::unexpected(UpdateError::install("cannot locate the running launcher"));
  auto bundle = enclosing_bundle(*options_.executable);
  if (!bundle) return std::unexpected(UpdateError::install("Tervanex is not running from an app bundle"));
  if (auto installed = install::macos::install_bundle(image, *bundle, *options_.system); !installed) {
    return std::unexpected(UpdateError::install(std::move(installed.error())));
  }
  return Relaunch{.bundle = *bundle};
}

}  // namespace tervane_updater
