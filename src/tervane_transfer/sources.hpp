#pragma once
// Source chains: one canonical URL expanded into the ordered URLs to try (the official one and
// the same file on mirrors), in the order of the user's download-source choice.
//
//   auto chain = SourceChain::create({std::make_shared<PrefixMirror>(*PrefixMirror::create(p, m)),
//                                     std::make_shared<OfficialSource>()});
//   auto request = TransferRequest::create(id, chain->candidates(url), destination);
//   // then mark what the user's own mirrors yield as local, so `file` URLs of theirs are served:
//   for (auto& local : chain->local_candidates(url)) request = std::move(*request).with_local_source(local);

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_transfer/request.hpp"

namespace tervane_transfer {

class SourceProvider {
 public:
  virtual ~SourceProvider() = default;
  // The URLs under which this provider offers the file, possibly none.
  virtual std::vector<std::string> candidates(std::string_view url) const = 0;
  virtual std::size_t maximum_concurrency() const { return 16; }
  // True for a provider the user set up (a mirror on their own disk): its candidates may be
  // local `file` URLs. Everything else is held to http and https.
  virtual bool local() const { return false; }
};

class OfficialSource final : public SourceProvider {
 public:
  std::vector<std::string> candidates(std::string_view url) const override;
};

class PrefixMirror final : public SourceProvider {
 public:
  // Refuses an empty prefix; a prefix of spaces is kept as it is.
  [[nodiscard]] static std::expected<PrefixMirror, TransferError> create(std::string official_prefix,
                                                                         std::string mirror_prefix);

  // Marks the mirror as the user's own, so `file` URLs it yields are served from disk. A local
  // `file` mirror yields a candidate only when its decoded path stays inside the mirror's folder
  // (the part up to the prefix's last slash).
  PrefixMirror as_local() const;
  PrefixMirror with_maximum_concurrency(std::size_t connections) const;

  std::vector<std::string> candidates(std::string_view url) const override;
  std::size_t maximum_concurrency() const override { return maximum_concurrency_; }
  bool local() const override { return local_; }

  const std::string& official_prefix() const { return official_prefix_; }
  const std::string& mirror_prefix() const { return mirror_prefix_; }

 private:
  PrefixMirror(std::string official_prefix, std::string mirror_prefix)
      : official_prefix_(std::move(official_prefix)), mirror_prefix_(std::move(mirror_prefix)) {}

  std::string official_prefix_;
  std::string mirror_prefix_;
  std::size_t maximum_concurrency_ = 16;
  bool local_ = false;
};

// An ordered, non-empty list of providers; copies share them.
class SourceChain {
 public:
  [[nodiscard]] static std::expected<SourceChain, TransferError> create(
      std::vector<std::shared_ptr<const SourceProvider>> providers);

  // Every provider's candidates in chain order, without blank entries and exact duplicates.
  std::vector<std::string> candidates(std::string_view url) const;
  // The subset of `candidates` that came from local providers.
  std::vector<std::string> local_candidates(std::string_view url) const;
  // The first provider's preference, at least 1.
  std::size_t preferred_concurrency() const;

 private:
  explicit SourceChain(std::vector<std::shared_ptr<const SourceProvider>> providers)
      : providers_(std::move(providers)) {}
  std::vector<std::shared_ptr<const SourceProvider>> providers_;
};

// Whether a source may be fetched: http and https always; `file` only when the caller marked the
// source as local. Gives the refusal text otherwise.
std::optional<std::string> refuse_source(std::string_view url, bool local);

// The URL's scheme in lower case, or nothing when the text has none.
std::optional<std::string> url_scheme(std::string_view url);

}  // namespace tervane_transfer
