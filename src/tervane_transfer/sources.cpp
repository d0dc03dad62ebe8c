#include "tervane_transfer/sources.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace tervane_transfer {
std::vector<std::string> OfficialSource::candidates(std::string_view url) const { return {std::string(url)}; }

std::expected<PrefixMirror, TransferError> PrefixMirror::create(std::string official_prefix, std::string mirror_prefix) {
  if (official_prefix.empty() || mirror_prefix.empty()) {
    return std::unexpected(TransferError::invalid_request("mirror prefixes must not be empty"));
  }
  return PrefixMirror(std::move(official_prefix), std::move(mirror_prefix));
}

PrefixMirror PrefixMirror::as_local() const {
  PrefixMirror copy = *this;
  copy.local_ = true;
  return copy;
}

PrefixMirror PrefixMirror::with_maximum_concurrency(std::size_t connections) const {
  PrefixMirror copy = *this;
  copy.maximum_concurrency_ = connections;
  return copy;
}

std::vector<std::string> PrefixMirror::candidates(std::string_view url) const {
  if (!url.starts_with(official_prefix_)) return {};
  return {mirror_prefix_ + std::string(url.substr(official_prefix_.size()))};
}

std::expected<SourceChain, TransferError> SourceChain::create(std::vector<std::shared_ptr<const SourceProvider>> providers) {
  std::erase(providers, nullptr);
  if (providers.empty()) return std::unexpected(TransferError::invalid_request("at least one source provider is required"));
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

std::size_t SourceChain::preferred_concurrency() const { return std::max<std::size_t>(providers_.front()->maximum_concurrency(), 1); }

std::optional<std::string> url_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const auto scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return std::nullopt;
  const bool valid = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
  });
  if (!valid) return std::nullopt;
  std::string lower(scheme);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::optional<std::string> refuse_source(std::string_view url, bool local) {
  const auto scheme = url_scheme(url);
  if (scheme == "http" || scheme == "https") return std::nullopt;
  if (scheme == "file" && local) return std::nullopt;
  if (!scheme) return fmt::format("invalid source URL: {}", url);
  return fmt::format("unsupported source scheme: {}", *scheme);
}

}  // namespace tervane_transfer
