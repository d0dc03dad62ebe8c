#include "tervane_core/accounts_service/injector.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "tervane_archive/zip.hpp"
#include "tervane_core/accounts/answer.hpp"
#include "tervane_core/network/fetch_document.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/record.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::accounts_service::injector {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;

namespace {

struct LatestWire {
  std::uint32_t build_number = 0;
  std::string download_url;
  std::map<std::string, std::string> checksums;
};

tervane_json::Record<LatestWire> json_record(tervane_json::Tag<LatestWire>) {
  using namespace tervane_json;
  return Record<LatestWire>("struct LatestWire", ObjectOnly)
      .field("build_number", &LatestWire::build_number)
      .field("download_url", &LatestWire::download_url)
      .field("checksums", &LatestWire::checksums);
}

// The background check and a launch may install at the same time; they take turns on the
// temporary file and the rename.
tervane_runtime::Mutex install_mutex;

std::optional<std::string_view> manifest_value(std::string_view manifest, std::string_view key) {
  while (!manifest.empty()) {
    const auto end = manifest.find('\n');
    std::string_view line = manifest.substr(0, end);
    manifest = end == std::string_view::npos ? std::string_view{} : manifest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (tervane_text::trim(line.substr(0, colon)) == key) return tervane_text::trim(line.substr(colon + 1));
  }
  return std::nullopt;
}

std::optional<std::uint32_t> build_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> read_manifest(std::string_view jar) {
  auto archive = tervane_archive::zip::Reader::open_bytes(jar);
  if (!archive) return std::nullopt;
  const auto index = archive->find("META-INF/MANIFEST.MF");
  if (!index) return std::nullopt;
  auto text = archive->read_prefix(*index, manifest_limit);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::string fetch_failure(const std::string& address, std::string text) {
  return network::FetchError::all_failed({{address, std::move(text)}}, false).message();
}

struct Latest {
  std::uint32_t build = 0;
  std::string download_url;
  std::string sha256;
};

std::expected<Latest, InjectorError> read_index(const tt::TransferEngine& engine, const Endpoints& endpoints) {
  const std::string address = index_address(endpoints);
  // The digest that vouches for the jar comes from here, so no mirror and no plain http.
  if (!address.starts_with("https://")) {
    return std::unexpected(InjectorError::fetch(fetch_failure(address, "the index address is not https")));
  }
  auto bytes = network::fetch_document(engine, {address});
  if (!bytes) return std::unexpected(InjectorError::fetch(bytes.error().message()));
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto wire = tervane_json::read<LatestWire>(text);
  if (!wire) {
    return std::unexpected(InjectorError::fetch(fetch_failure(
        address, fmt::format("the index is not understood: {}", accounts::reader_message(wire.error().message())))));
  }
  auto sha = wire->checksums.find("sha256");
  if (sha == wire->checksums.end()) {
    return std::unexpected(InjectorError::fetch(fetch_failure(address, "the index has no checksum")));
  }
  return Latest{wire->build_number, std::move(wire->download_url), std::move(sha->second)};
}

bool same_digest(std::string_view computed, std::string_view expected) {
  expected = tervane_text::trim(expected);
  if (computed.size() != expected.size()) return false;
  for (std::size_t i = 0; i < computed.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(computed[i]) != lower(expected[i])) return false;
  }
  return true;
}

std::expected<void, InjectorError> install(const fs::path& folder, std::string_view body) {
  tervane_runtime::MutexLock lock(install_mutex);
  std::error_code code;
  fs::create_directories(folder, code);
  if (code) return std::unexpected(InjectorError::storage(code));
  // A new file at the temporary's name: a link left there is replaced, never written through.
  const fs::path part = folder / fmt::format(".{}.part", jar_name);
  if (auto written = tervane_io::write_and_publish(folder / jar_name, body, part); !written) {
    std::error_code ignored;
    fs::remove(part, ignored);
    return std::unexpected(InjectorError::storage(written.error().code ? written.error().code
                                                                       : std::make_error_code(std::errc::io_error)));
  }
  return {};
}

}  // namespace

std::string InjectorError::message() const {
  switch (kind_) {
    case Kind::Storage: return fmt::format("authlib-injector storage failed: {}", text_);
    case Kind::Fetch: return fmt::format("could not get authlib-injector: {}", text_);
  }
  return {};
}

std::string index_address(const Endpoints& endpoints) {
  return join_origin(endpoints.authlib_injector, "/artifact/latest.json");
}

std::optional<Inspected> inspect(std::string_view jar) {
  auto manifest = read_manifest(jar);
  if (!manifest || !tervane_text::is_valid_utf8(*manifest)) return std::nullopt;
  if (manifest_value(*manifest, "Implementation-Title") != std::optional<std::string_view>("authlib-injector")) {
    return std::nullopt;
  }
  auto build_text = manifest_value(*manifest, "Build-Number");
  if (!build_text) return std::nullopt;
  auto build = build_number(*build_text);
  if (!build) return std::nullopt;
  auto version = manifest_value(*manifest, "Implementation-Version");
  if (!version) return std::nullopt;
  return Inspected{*build, std::string(*version)};
}

std::optional<Injector> installed(const fs::path& folder) {
  const fs::path path = folder / jar_name;
  std::error_code code;
  const auto size = fs::file_size(path, code);
  if (code || size > jar_limit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad() || bytes.size() > jar_limit) return std::nullopt;
  auto found = inspect(bytes);
  if (!found) return std::nullopt;
  return Injector{path, std::move(found->version), found->build};
}

std::expected<Injector, InjectorError> update(const tt::TransferEngine& engine, const tt::SourceChain& chain,
                                              const Endpoints& endpoints, const fs::path& folder) {
  auto latest = read_index(engine, endpoints);
  if (!latest) return std::unexpected(latest.error());
  const auto current = installed(folder);
  if (current && current->build >= latest->build) return *current;
  // Mirrors may serve the jar (the digest below holds them to the index), but the index's own
  // address must not send it over plain http.
  if (!latest->download_url.starts_with("https://")) {
    return std::unexpected(
        InjectorError::fetch(fetch_failure(latest->download_url, "the download address is not https")));
  }
  auto body = network::fetch_document(engine, chain.candidates(latest->download_url), {},
                                      chain.local_candidates(latest->download_url));
  if (!body) return std::unexpected(InjectorError::fetch(body.error().message()));
  if (body->size() > jar_limit) return std::unexpected(InjectorError::fetch("the file is too large"));
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  hasher.update(std::span<const std::uint8_t>(body->data(), body->size()));
  if (!same_digest(std::move(hasher).finish_hex(), latest->sha256)) {
    return std::unexpected(InjectorError::fetch("the file does not match its checksum"));
  }
  const std::string_view bytes(reinterpret_cast<const char*>(body->data()), body->size());
  auto found = inspect(bytes);
  if (!found) return std::unexpected(InjectorError::fetch("the file is not authlib-injector"));
  // The index's build number and its jar may disagree: never put an older agent over the one there.
  if (current && found->build < current->build) {
    return std::unexpected(InjectorError::fetch(
        fmt::format("the file is build {}, older than the installed build {}", found->build, current->build)));
  }
  if (auto written = install(folder, bytes); !written) return std::unexpected(written.error());
  return Injector{folder / jar_name, std::move(found->version), found->build};
}

std::expected<Injector, InjectorError> ensure(const tt::TransferEngine& engine, const tt::SourceChain& chain,
                                              const Endpoints& endpoints, const fs::path& folder) {
  if (auto current = installed(folder)) return *current;
  return update(engine, chain, endpoints, folder);
}

}  // namespace tervane_core::accounts_service::injector
