/*
 * Turns an official download URL into the URLs to try for it. SourceChain asks its providers in
 * order, joins their answers and passes them through distinct_sources. OfficialSource answers with
 * the URL itself, while PrefixMirror swaps its official prefix for the mirror's and answers
 * nothing for other URLs. A local mirror on a file URL also has to keep the result inside its
 * folder. Apart from that, refuse_source judges a single URL by the scheme url_scheme finds.
 */
#include "tervane_transfer/sources.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/format.h>

#include "tervane_transfer/detail/url.hpp"

namespace tervane_transfer {
std::vector<std::string> OfficialSource::candidates(std::string_view url) const { return {std::string(url)}; }

std::expected<PrefixMirror, TransferError> PrefixMirror::create(std::string official_prefix,
                                                                std::string mirror_prefix) {
  if (official_prefix.empty() || mirror_prefix.empty()) {
    return std::unexpected(TransferError::invalid_request("mirror prefixes must not be empty"));
  }
  return PrefixMirror(std::move(official_prefix), std::move(mirror_prefix));
}

// Changes a copy, so a mirror already handed to a chain keeps its setting.
PrefixMirror PrefixMirror::as_local() const {
  PrefixMirror copy = *this;
  copy.local_ = true;
  return copy;
}

// Zero is accepted here; preferred_concurrency raises it to one.
PrefixMirror PrefixMirror::with_maximum_concurrency(std::size_t connections) const {
  PrefixMirror copy = *this;
  copy.maximum_concurrency_ = connections;
  return copy;
}

namespace {

// The decoded path of a file URL, or nothing when it is not one the local transport would read.
std::optional<std::string> local_path(std::string_view url) {
  auto parsed = detail::parse_url(url);
  if (!parsed || parsed->scheme != "file" || parsed->path.empty() || parsed->path.front() != '/') return std::nullopt;
  if (parsed->host && *parsed->host != "localhost") return std::nullopt;
  return std::move(parsed->path);
}

// Whether the file a local mirror's candidate names lies in the mirror's folder. The rest of the
// URL comes from a downloaded document, so "..", in any spelling, must not lead out of it.
bool stays_in_mirror(std::string_view mirror_prefix, std::string_view candidate) {
  const auto folder_path = local_path(mirror_prefix);
  const auto path = local_path(candidate);
  // A path that cannot be read counts as outside, so the candidate is dropped.
  if (!folder_path || !path) return false;
  // The folder is the prefix up to its last slash: "file:///m/lib-" serves from "/m/".
  const std::filesystem::path folder =
      std::filesystem::path(folder_path->substr(0, folder_path->rfind('/') + 1)).lexically_normal();
  const std::filesystem::path file = std::filesystem::path(*path).lexically_normal();
  // The path is searched as it was before normalising: "/m/a/../b" folds to "/m/b" and would pass
  // below, but the system may resolve it elsewhere when "a" is a link.
  for (const auto& part : std::filesystem::path(*path)) {
    if (part == "..") return false;
  }
  // With the folder "/m/", "/m/a/b" becomes "a/b" and passes, "/n/b" becomes "../n/b" and fails,
  // and the folder itself becomes "." and fails too.
  const auto inside = file.lexically_relative(folder);
  return !inside.empty() && *inside.begin() != ".." && *inside.begin() != ".";
}

}  // namespace

std::vector<std::string> PrefixMirror::candidates(std::string_view url) const {
  if (!url.starts_with(official_prefix_)) return {};
  std::string candidate = mirror_prefix_ + std::string(url.substr(official_prefix_.size()));
  if (local_ && url_scheme(mirror_prefix_) == "file" && !stays_in_mirror(mirror_prefix_, candidate)) return {};
  return {std::move(candidate)};
}

std::expected<SourceChain, TransferError> SourceChain::create(
    std::vector<std::shared_ptr<const SourceProvider>> providers) {
  // Null providers go before the empty check, so a list of nothing but nulls is refused too, and
  // the loops below can use each provider without testing it.
  std::erase(providers, nullptr);
  if (providers.empty())
    return std::unexpected(TransferError::invalid_request("at least one source provider is required"));
  return SourceChain(std::move(providers));
}

std::vector<std::string> SourceChain::candidates(std::string_view url) const {
  std::vector<std::string> all;
  for (const auto& provider : providers_) {
    auto more = provider->candidates(url);
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return distinct_sources(std::move(all));
}

std::vector<std::string> SourceChain::local_candidates(std::string_view url) const {
  std::vector<std::string> local;
  for (const auto& provider : providers_) {
    if (!provider->local()) continue;
    auto more = provider->candidates(url);
    local.insert(local.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return distinct_sources(std::move(local));
}

// The first provider alone decides. Calling front needs a non-empty list, which create makes sure
// of.
std::size_t SourceChain::preferred_concurrency() const {
  return std::max<std::size_t>(providers_.front()->maximum_concurrency(), 1);
}

std::optional<std::string> url_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const auto scheme = url.substr(0, colon);
  // The cast matters: a negative char passed to isalpha is undefined behaviour.
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return std::nullopt;
  const bool valid = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
  });
  if (!valid) return std::nullopt;
  std::string lower(scheme);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Returns the reason for refusing, so an empty result means the URL is accepted.
std::optional<std::string> refuse_source(std::string_view url, bool local) {
  const auto scheme = url_scheme(url);
  // An absent scheme compares unequal to any string, so an invalid URL falls through to its own
  // message below.
  if (scheme == "http" || scheme == "https") return std::nullopt;
  if (scheme == "file" && local) return std::nullopt;
  if (!scheme) return fmt::format("invalid source URL: {}", url);
  return fmt::format("unsupported source scheme: {}", *scheme);
}

}  // namespace tervane_transfer
