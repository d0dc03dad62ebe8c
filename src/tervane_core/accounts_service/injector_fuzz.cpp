// Fuzz target of the authentication agent's update: the artifact index and the jar come from
// servers, answered here from memory. The input after its first byte is up to three parts split
// by lines "--": the installed jar, the index, the served jar. A jar part is a manifest the
// target zips, or the raw jar bytes when the first byte says so (bit 1 for the installed one,
// bit 2 for the served one); bit 0 says whether a jar is installed at all. "@sha@" in the index
// stands for the served jar's SHA-256 ("@SHA@" in capitals), so that the digest can match.
// The update holds to: the index is asked for first and only at its https address, the jar only
// over https; a jar is installed only with the index's digest and never below the installed
// build; what it reports is what the folder then holds; a refusal has a message and leaves the
// folder as it was; nothing but the jar stays in the agent folder and nothing outside changes.
// A version read from any jar is one trimmed manifest line of UTF-8.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_archive/zip.hpp"
#include "tervane_core/accounts/scripted_transport.hpp"
#include "tervane_core/accounts_service/injector.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/budget.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/sources.hpp"

namespace fuzz_targets {
namespace injector_fuzz_parts {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;
namespace injector = tervane_core::accounts_service::injector;
using tervane_core::accounts::fuzzing::ScriptedAnswer;
using tervane_core::accounts::fuzzing::ScriptedTransport;

constexpr std::string_view agent_host = "https://agent.example";
constexpr std::string_view outside_text = "not the agent's";

std::vector<std::string_view> parts_of(std::string_view text) {
  constexpr std::string_view separator = "\n--\n";
  std::vector<std::string_view> parts;
  while (parts.size() < 2) {
    const auto end = text.find(separator);
    if (end == std::string_view::npos) break;
    parts.push_back(text.substr(0, end));
    text.remove_prefix(end + separator.size());
  }
  parts.push_back(text);
  while (parts.size() < 3) parts.emplace_back();
  return parts;
}

std::string zipped_manifest(std::string_view manifest) {
  auto writer = tervane_archive::zip::Writer::create_in_memory({});
  if (!writer || !writer->add_bytes("META-INF/MANIFEST.MF", std::string(manifest))) std::abort();
  auto bytes = writer->finish_bytes();
  if (!bytes) std::abort();
  return std::move(*bytes);
}

std::string sha256_hex(std::string_view bytes) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  hasher.update(bytes);
  return std::move(hasher).finish_hex();
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::optional<std::string> file_bytes(const fs::path& path) {
  std::error_code code;
  if (!fs::is_regular_file(fs::symlink_status(path, code))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) std::abort();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

// One scratch folder per process, for the agent folder and a file beside it; gone at exit.
struct Scratch {
  fs::path root = fs::temp_directory_path() / ("tervane_injector_fuzz." + std::to_string(::getpid()));
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code code;
    fs::remove_all(root, code);
  }
};

const fs::path& scratch() {
  static const Scratch made;
  return made.root;
}

void check_inspected(std::string_view jar) {
  const auto found = injector::inspect(jar);
  if (!found) return;
  const std::string_view version = found->version;
  // One manifest line: read up to its line feed, trimmed.
  if (!tervane_text::is_valid_utf8(version) || version.find('\n') != std::string_view::npos ||
      tervane_text::trim(version) != version)
    std::abort();
}

}  // namespace injector_fuzz_parts

int injector_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace injector_fuzz_parts;
  if (size == 0) return 0;
  const auto flags = data[0];
  const auto parts = parts_of(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::string installed_jar = (flags & 2) != 0 ? std::string(parts[0]) : zipped_manifest(parts[0]);
  const std::string served_jar = (flags & 4) != 0 ? std::string(parts[2]) : zipped_manifest(parts[2]);
  const std::string digest = sha256_hex(served_jar);
  const std::string index = tervane_text::replace_all(tervane_text::replace_all(std::string(parts[1]), "@sha@", digest),
                                                      "@SHA@", upper(digest));
  check_inspected(served_jar);

  const fs::path& root = scratch();
  const fs::path folder = root / "agent";
  const fs::path outside = root / "outside.txt";
  std::error_code code;
  fs::remove_all(root, code);
  fs::create_directories(root);
  write_file(outside, outside_text);
  if ((flags & 1) != 0) {
    fs::create_directories(folder);
    write_file(folder / injector::jar_name, installed_jar);
  }
  const auto before = injector::installed(folder);
  const auto before_bytes = file_bytes(folder / injector::jar_name);

  auto transport =
      std::make_shared<ScriptedTransport>(std::vector<ScriptedAnswer>{{200, {}, index}, {200, {}, served_jar}});
  const auto engine = tt::TransferEngine::with_budget(transport, *tt::ConnectionBudget::create(2));
  const auto chain = *tt::SourceChain::create({std::make_shared<tt::OfficialSource>()});
  tervane_core::Endpoints endpoints;
  endpoints.authlib_injector = std::string(agent_host);
  const auto result = injector::update(engine, chain, endpoints, folder);

  const auto& urls = transport->urls();
  if (urls.size() > 2) std::abort();
  if (!urls.empty() && urls[0] != injector::index_address(endpoints)) std::abort();
  if (urls.size() == 2 && !urls[1].starts_with("https://")) std::abort();

  const auto after_bytes = file_bytes(folder / injector::jar_name);
  if (result) {
    if (result->path != folder / injector::jar_name) std::abort();
    const auto now = injector::installed(folder);
    if (!now || *now != *result) std::abort();
    if (before && result->build < before->build) std::abort();
    if (after_bytes != before_bytes) {
      // Replaced: by the served jar, and only when the index vouched for its digest.
      if (after_bytes != served_jar || urls.size() != 2) std::abort();
      if (tervane_text::ascii_lower(index).find(digest) == std::string::npos) std::abort();
    }
  } else {
    if (result.error().message().empty()) std::abort();
    if (after_bytes != before_bytes) std::abort();
  }
  // Nothing left aside in the agent folder, and nothing else touched.
  if (fs::exists(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename() != injector::jar_name) std::abort();
    }
  }
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path() != folder && entry.path() != outside) std::abort();
  }
  if (file_bytes(outside) != std::optional<std::string>(outside_text)) std::abort();
  return 0;
}

}  // namespace fuzz_targets
