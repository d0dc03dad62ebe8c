// The installation half of the Java service: downloading a runtime from the game maker's list or
// a GraalVM archive into "runtimes", as one task on the activity board.
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/java/downloads/archive.hpp"
#include "tervane_core/java/downloads/graalvm.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/minecraft/install/files.hpp"
#include "tervane_core/network/fetch_decoded.hpp"
#include "tervane_core/network/fetch_error.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/batch.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/resource_lock.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::java::installations {
namespace {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;
using tervane_minecraft::HostProfile;

// Written without a trailing slash, so the rest of an address that `install_graalvm` appends to
// the configured origin still begins with its own slash.
constexpr std::string_view oracle_origin = "https://download.oracle.com";

// One document over the source chain that counts only when it is UTF-8 text and `parse` takes
// it; every candidate's failure is listed in the error.
template <class Parse>
auto read_document(const network::Network& net, const tt::SourceChain& chain, const std::string& url,
                   const tt::CancellationToken& token, Parse parse)
    -> Result<typename std::invoke_result_t<Parse&, std::string_view>::value_type> {
  using Value = typename std::invoke_result_t<Parse&, std::string_view>::value_type;
  // A body that is not text or does not parse counts as a failure of its candidate, just like a
  // failed fetch.
  auto decode = [&](const tt::Bytes& bytes) -> std::expected<Value, std::string> {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!tervane_text::is_valid_utf8(text)) {
      return std::unexpected(ServiceError::install_failed("the document is not UTF-8 text").message());
    }
    auto value = parse(text);
    if (!value) return std::unexpected(ServiceError::install_failed(value.error().message()).message());
    return std::move(*value);
  };
  auto value = network::fetch_decoded(net.fetcher(), chain.candidates(url), decode, token, chain.local_candidates(url));
  // Cancellation wins over whatever the last fetch gave.
  if (token.is_cancelled() || (!value && value.error().kind() == network::FetchError::Kind::Cancelled)) {
    return std::unexpected(ServiceError::cancelled());
  }
  if (!value) return std::unexpected(ServiceError::install_failed(value.error().message()));
  return std::move(*value);
}

// The lambda copies `net`, so the work handed to the executor does not hang on the caller's
// reference.
Result<tt::SourceChain> read_chain(const network::Network& net, const tt::CancellationToken& token) {
  return network::read_unless_cancelled(token, net.executor(), [net] { return net.chain(); });
}

// The engine's lock on the install folder: no two installs of one runtime overlap.
Result<tt::resource_lock::Guards> lock_folder(const fs::path& folder, const tt::CancellationToken& token) {
  auto guards = tt::resource_lock::acquire({folder}, &token);
  if (guards) return std::move(*guards);
  // The token is asked as well as the error kind, so a cancelled wait is reported as cancelled
  // even when the lock names another error.
  if (guards.error().kind == tt::resource_lock::Error::Kind::Cancelled || token.is_cancelled()) {
    return std::unexpected(ServiceError::cancelled());
  }
  return std::unexpected(ServiceError::io(guards.error().message));
}

// For cleanup whose outcome must not change the result already decided. A missing path is no
// error, and a link is removed without touching its target.
void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// The hidden names a runtime's folder takes beside itself: the old copy a swap sets aside, and
// the new one being filled.
constexpr std::string_view set_aside_suffix = ".replaced";
// `settle_interrupted_installs` finds leftovers by these two suffixes; after a change it no longer
// recognises folders left under the old ones.
constexpr std::string_view staging_suffix = ".installing";

// With suffix ".installing", "runtimes/java-17" gives "runtimes/.java-17.installing". Sharing the
// parent folder lets a plain rename move one to the other. `folder` must not end in a separator,
// or its file name is empty.
fs::path hidden_sibling(const fs::path& folder, std::string_view suffix) {
  return folder.parent_path() / fmt::format(".{}{}", folder.filename().string(), suffix);
}

fs::path set_aside_name(const fs::path& folder) { return hidden_sibling(folder, set_aside_suffix); }

// A swap killed between its steps leaves the old runtime under its set-aside name: it goes back
// when nothing took its place, otherwise it goes. Called with the folder's lock held.
void settle_set_aside(const fs::path& folder) {
  const fs::path aside = set_aside_name(folder);
  std::error_code ec;
  // The status is read without following links, so a link or file of that name is left alone, as
  // is the usual case of nothing there.
  if (fs::symlink_status(aside, ec).type() != fs::file_type::directory) return;
  const auto current = fs::symlink_status(folder, ec).type();
  // A runtime name that cannot be looked at leaves both: the set-aside copy may be the only one.
  if (current == fs::file_type::none) return;
  if (current == fs::file_type::not_found) {
    // An error is dropped: the old copy then keeps its set-aside name.
    fs::rename(aside, folder, ec);
    return;
  }
  remove_quietly(aside);
}

// Puts the complete `staging` folder in place of `folder`. An old folder is exchanged with it in
// one step, so a kill never leaves the runtime missing, and deleted afterwards. Where names
// cannot be exchanged, it is set aside first and deleted only once the new one is in place; a
// failed rename puts it back.
std::error_code swap_in(const fs::path& staging, const fs::path& folder) {
  std::error_code ec;
  const fs::path aside = set_aside_name(folder);
  // A leftover here would block the rename to `aside` below. Both installs call `settle_set_aside`
  // first, which puts a lone old copy back; without that call this line would delete it.
  fs::remove_all(aside, ec);
  ec.clear();
  // Only a clear "not found" counts as absent. A folder that cannot be looked at counts as present
  // and goes through the exchange, which reports its own error.
  const bool had_folder = fs::symlink_status(folder, ec).type() != fs::file_type::not_found;
  ec.clear();
  if (had_folder) {
    auto exchanged = minecraft::install::exchange_paths(staging, folder);
    if (!exchanged) return exchanged.error();
    if (*exchanged) {
      // After the exchange the staging name holds the old runtime, so this deletes the old files
      // and not the new ones.
      remove_quietly(staging);
      return {};
    }
    // The exchange answered false, so two renames do the work. Between them the runtime is missing
    // under its own name, the state `settle_set_aside` repairs after a kill.
    fs::rename(folder, aside, ec);
    if (ec) return ec;
  }
  fs::rename(staging, folder, ec);
  if (ec) {
    std::error_code ignored;
    // The caller gets the error of the failed swap, not that of putting the old folder back.
    if (had_folder) fs::rename(aside, folder, ignored);
    return ec;
  }
  std::error_code ignored;
  fs::remove_all(aside, ignored);
  return {};
}

// Judges the finished folder with the same `runtime_in` as the early exits, so what passes here is
// found present by the next install.
Result<JavaRuntime> installed(const fs::path& folder) {
  if (auto runtime = Java::runtime_in(folder)) return std::move(*runtime);
  return std::unexpected(ServiceError::install_failed("the downloaded Java does not start"));
}

}  // namespace

void settle_interrupted_installs(const storage::Layout& layout) {
  const fs::path runtimes = layout.runtimes();
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(runtimes, ec))) return;
  // Names are collected first and handled after the walk, because renaming and deleting while a
  // directory iterator runs leaves open which entries it still shows.
  std::vector<fs::path> set_aside;
  std::vector<fs::path> staging;
  fs::directory_iterator entries(runtimes, ec);
  for (auto it = entries; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (!fs::is_directory(it->symlink_status(type_ec)) || type_ec) continue;
    const std::string name = it->path().filename().string();
    if (!name.starts_with('.')) continue;
    if (name.ends_with(set_aside_suffix) && name.size() > 1 + set_aside_suffix.size()) {
      // ".java-17.replaced" has 17 characters; taking off the leading dot and the 9 of the suffix
      // leaves 7, "java-17". The size test above keeps out "..replaced", whose name would be
      // empty.
      const std::string folder = name.substr(1, name.size() - 1 - set_aside_suffix.size());
      // These two would stand for "runtimes" itself and its parent, not for a runtime.
      if (folder != "." && folder != "..") set_aside.push_back(runtimes / folder);
    } else if (name.ends_with(staging_suffix) && name.size() > 1 + staging_suffix.size()) {
      staging.push_back(it->path());
    }
  }
  for (const fs::path& folder : set_aside) settle_set_aside(folder);
  for (const fs::path& folder : staging) remove_quietly(folder);
}

Result<JavaRuntime> Java::install_java(std::optional<std::uint32_t> major, JavaBuild build,
                                       tt::CancellationToken token) const {
  JavaSource source = JavaSource::Mojang;
  // An Intel build is taken from the game maker's list whatever the settings prefer, as
  // `install_graalvm` has no parameter for the build. Otherwise `source_for` settles the source
  // from the preference, the host and the major.
  if (build != JavaBuild::Intel) {
    const JavaSource preferred = h_.settings->snapshot().java_source;
    source = source_for(preferred, HostProfile::current(), major);
  }
  return install_java_from(source, major, build, std::move(token));
}

Result<JavaRuntime> Java::install_java_from(JavaSource source, std::optional<std::uint32_t> major, JavaBuild build,
                                            tt::CancellationToken token) const {
  // The retry action carries the source already settled, so a retry asks the same one even if the
  // setting has changed since.
  auto lease =
      h_.tasks
          .begin(activity::TaskCategory::Install,
                 activity::TaskLabel::typed(activity::TaskAction::InstallJava, install_subject(source, major, build)),
                 std::nullopt, token)
          .retrying(activity::RetryAction{activity::RetryAction::InstallJava{major, source, build}});
  // Taken now because the lease is moved away when the task ends.
  const auto task = lease.id();
  // The lambda gives both installs' many returns and their standard exceptions one way out, so the
  // task is ended and the revision raised in a single place below.
  Result<JavaRuntime> result = [&]() -> Result<JavaRuntime> {
    try {
      if (source == JavaSource::OracleGraalVm) return install_graalvm(major, token, task, graalvm_check());
      return install_java_inner(major, build, token, task, mojang_check());
    } catch (const std::exception& failure) {
      return std::unexpected(ServiceError::unexpected(failure.what()));
    }
  }();
  h_.tasks.end(std::move(lease), result);
  if (result) h_.context.bump(context::RevisionKind::JavaRuntimes);
  return result;
}

Result<JavaRuntime> Java::install_instance_java(const std::string& instance_id, std::optional<std::uint32_t> major,
                                                tt::CancellationToken token) const {
  // Only the build comes from this answer; the major stays the caller's. An unknown game returns
  // here, before a task appears on the board.
  auto answer = instance_java(instance_id);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return install_java(major, answer->build_to_install, std::move(token));
}

// Reads the list for a choice, whose name gives the folder, then the manifest for the files.
// Folders are made in staging, files downloaded into them, links and execute rights added last,
// and the whole is swapped in. The lock is held from before the manifest is read until the return.
Result<JavaRuntime> Java::install_java_inner(std::optional<std::uint32_t> major, JavaBuild build,
                                             const tt::CancellationToken& token, std::uint64_t task,
                                             const AddressCheck& trusted) const {
  const auto host = HostProfile::current();
  if (platform_keys(host).empty()) {
    return std::unexpected(ServiceError::install_failed(JavaRuntimeError::no_download_for_system().message()));
  }
  auto chain = read_chain(h_.network, token);
  if (!chain) return std::unexpected(std::move(chain.error()));

  const bool intel = build == JavaBuild::Intel;
  auto choice = read_document(h_.network, *chain, runtime_list_url(), token,
                              [&](std::string_view text) { return choose_for_host(text, host, major, intel); });
  if (!choice) return std::unexpected(std::move(choice.error()));

  const std::string name = choice->folder(host);
  const fs::path runtimes = h_.layout.runtimes();
  const fs::path folder = runtimes / name;
  // Spares a present runtime the wait for the lock and the manifest download.
  if (auto present = runtime_in(folder)) return std::move(*present);

  // Held until the new folder is in place; whoever waited finds it installed.
  auto guard = lock_folder(folder, token);
  if (!guard) return std::unexpected(std::move(guard.error()));
  settle_set_aside(folder);
  // Asked again under the lock: another install may have finished meanwhile, or the line above may
  // have put the old runtime back.
  if (auto present = runtime_in(folder)) return std::move(*present);

  auto entries = read_document(h_.network, *chain, choice->manifest.url, token,
                               [&](std::string_view text) { return read_manifest(text, choice->manifest, trusted); });
  if (!entries) return std::unexpected(std::move(entries.error()));

  const fs::path staging = hidden_sibling(folder, staging_suffix);
  {
    std::error_code ec;
    // Files of a killed install would otherwise be swapped in with the new ones. A failed removal
    // is not reported here.
    fs::remove_all(staging, ec);
    ec.clear();
    // Also makes "runtimes" itself on the first install.
    fs::create_directories(staging, ec);
    if (ec) return std::unexpected(ServiceError(ec));
    for (const auto& [path, entry] : *entries) {
      // Listed folders are made up front, so that one without files in it exists too.
      if (!std::holds_alternative<Entry::Directory>(entry.value)) continue;
      fs::create_directories(place(staging, path), ec);
      if (ec) return std::unexpected(ServiceError(ec));
    }
  }

  std::vector<tt::TransferRequest> requests;
  for (const auto& [path, entry] : *entries) {
    const auto* file = std::get_if<Entry::File>(&entry.value);
    if (!file) continue;
    auto request = tt::TransferRequest::create(fmt::format("java:{}:{}", name, path),
                                               chain->candidates(file->download.url), place(staging, path));
    // Creating the request and setting its digest can both fail; the second runs only after the
    // first succeeded, and the one check below covers both.
    if (request) request = std::move(*request).expect_sha1(file->download.sha1);
    if (!request) return std::unexpected(ServiceError::install_failed(request.error().message()));
    // A size of 0 is taken as not stated and sets no expectation; the SHA-1 is still required.
    if (file->download.size != 0) request->expected_size = file->download.size;
    for (auto& local : chain->local_candidates(file->download.url)) {
      *request = std::move(*request).with_local_source(std::move(local));
    }
    requests.push_back(std::move(*request));
  }

  auto engine = h_.network.transfer_engine();
  // Subscribed before the batch starts, so the task's progress misses none of its first events.
  auto events = engine.subscribe();
  auto report =
      h_.tasks.metered(task, std::move(events), [&] { return tt::transfer_batch(engine, std::move(requests), token); });
  if (const auto failed = report.failed(); failed > 0) {
    remove_quietly(staging);
    // A cancel shows up as failed transfers, so the token is asked before they are reported as a
    // fetch error.
    if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
    return std::unexpected(ServiceError::install_failed(fmt::format("{} Java files could not be fetched", failed)));
  }

  std::error_code ec;
  // Runs after the downloads: permissions need the file to exist, and no download meets a link in
  // staging.
  for (const auto& [path, entry] : *entries) {
    const fs::path at = place(staging, path);
    if (const auto* link = std::get_if<Entry::Link>(&entry.value)) {
      // The manifest need not list the folder a link lies in.
      fs::create_directories(at.parent_path(), ec);
      // The target is written as the manifest gives it. A relative one still resolves after the
      // swap, since the whole tree moves together.
      if (!ec) fs::create_symlink(link->target, at, ec);
    } else if (const auto* file = std::get_if<Entry::File>(&entry.value); file && file->executable) {
      fs::permissions(at, static_cast<fs::perms>(0755), fs::perm_options::replace, ec);
    }
    if (ec) break;
  }
  // An error from the loop skips the swap, so the old runtime stays in place; either failure ends
  // in the same cleanup.
  if (!ec) ec = swap_in(staging, folder);
  if (ec) {
    remove_quietly(staging);
    return std::unexpected(ServiceError(ec));
  }
  return installed(folder);
}

// Follows the same path as `install_java_inner`, but with one archive that is checked by its
// SHA-256 and unpacked. The folder name follows from the major alone, so a present runtime is
// found before the source chain is read.
Result<JavaRuntime> Java::install_graalvm(std::optional<std::uint32_t> major, const tt::CancellationToken& token,
                                          std::uint64_t task, const AddressCheck& trusted) const {
  // Without a wanted major, 21 is installed, and the folder name and messages follow from it.
  const std::uint32_t wanted = major.value_or(21);
  auto archive = graalvm::archive(HostProfile::current(), wanted);
  if (!archive) return std::unexpected(ServiceError::install_failed(archive.error().message()));
  // The configured download origin stands for Oracle's.
  for (auto* url : {&archive->url, &archive->checksum_url}) {
    if (url->starts_with(oracle_origin)) *url = h_.endpoints.graalvm_download + url->substr(oracle_origin.size());
  }
  // Checked after the origin was replaced, so the address judged is the one really asked.
  if (!trusted(archive->url)) {
    return std::unexpected(ServiceError::install_failed(JavaRuntimeError::refused(archive->url).message()));
  }
  // The archive is verified against this document, so its address has to pass the same check.
  if (!trusted(archive->checksum_url)) {
    return std::unexpected(ServiceError::install_failed(JavaRuntimeError::refused(archive->checksum_url).message()));
  }

  const std::string name = *folder_name(JavaSource::OracleGraalVm, wanted);
  const fs::path runtimes = h_.layout.runtimes();
  const fs::path folder = runtimes / name;
  if (auto present = runtime_in(folder)) return std::move(*present);

  auto chain = read_chain(h_.network, token);
  if (!chain) return std::unexpected(std::move(chain.error()));

  auto guard = lock_folder(folder, token);
  if (!guard) return std::unexpected(std::move(guard.error()));
  settle_set_aside(folder);
  if (auto present = runtime_in(folder)) return std::move(*present);

  // Fetched before the archive, because the transfer request carries the digest it must match.
  auto digest = read_document(h_.network, *chain, archive->checksum_url, token,
                              [](std::string_view text) { return graalvm::parse_checksum(text); });
  if (!digest) return std::unexpected(std::move(digest.error()));

  std::error_code ec;
  // The archive is stored in "runtimes" itself, which may not exist before the first install.
  fs::create_directories(runtimes, ec);
  if (ec) return std::unexpected(ServiceError::install_failed(ServiceError(ec).message()));
  // Named after the runtime, so the lock on the install folder also keeps two downloads from
  // writing the same archive.
  const fs::path file = runtimes / fmt::format(".{}.{}", name, archive->zip ? "zip" : "tar.gz");
  auto request = tt::TransferRequest::create(fmt::format("java:{}", name), chain->candidates(archive->url), file);
  if (request) request = std::move(*request).expect_sha256(*digest);
  if (!request) return std::unexpected(ServiceError::install_failed(request.error().message()));
  for (auto& local : chain->local_candidates(archive->url)) *request = std::move(*request).with_local_source(local);

  auto engine = h_.network.transfer_engine();
  auto events = engine.subscribe();
  std::vector<tt::TransferRequest> batch;
  batch.push_back(std::move(*request));
  auto report =
      h_.tasks.metered(task, std::move(events), [&] { return tt::transfer_batch(engine, std::move(batch), token); });
  if (report.failed() > 0) {
    remove_quietly(file);
    if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
    return std::unexpected(ServiceError::install_failed(fmt::format("Oracle GraalVM {} could not be fetched", wanted)));
  }
  // A cancel that arrives once the download is complete still stops here; unpacking and the swap
  // no longer look at the token.
  if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());

  const fs::path staging = hidden_sibling(folder, staging_suffix);
  remove_quietly(staging);
  std::string failure;
  // The swap runs only after a complete unpack. `unpack` returns a result that is false on
  // failure, `swap_in` an error code that is true on failure, hence the opposite tests.
  if (auto unpacked = archive::unpack(file, archive->zip, staging); !unpacked) {
    failure = unpacked.error().message();
  } else if (auto swapped = swap_in(staging, folder)) {
    failure = ServiceError(swapped).message();
  }
  // The archive goes on success and failure alike; an empty `failure` then means the new folder is
  // in place.
  remove_quietly(file);
  if (!failure.empty()) {
    remove_quietly(staging);
    return std::unexpected(ServiceError::install_failed(std::move(failure)));
  }
  return installed(folder);
}

}  // namespace tervane_core::java::installations
