// TranslationService: project bodies and summaries in Simplified Chinese, one job at a time,
// with every result kept in the translation cache for 7 days.
//
// - `body` translates one project description piece by piece through the Microsoft Edge
//   browser translation endpoint and gives HTML with the markup intact; pieces already
//   translated are reused, so a partial result (`partial`) fills in on the next request.
// - `summaries` fetches ready-made Chinese one-line summaries by project id from the content
//   mirror's service and then the application's own site, each accepted only when its original
//   is exactly the summary shown and its markup is unchanged. It never fails.
// - `invalidate` (translation switched off, cache folder about to be cleared) cancels the jobs
//   running now, which end as `Disabled` or an empty map, and voids their pending cache writes.
//
//   TranslationService service(data_root);
//   auto html = service.body(transport, "tervane.modrinth", project.id, project.body, project.format);
//   auto stopped = service.body(transport, source, id, body, format, token);   // token.cancel() ends it
//
// Both jobs block; callers run them on a worker. The user's translation preference is applied
// by the caller around each call (and read again afterwards).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/clock.hpp"
#include "tervane_core/content/model.hpp"
#include "tervane_core/content/translation/cache.hpp"
#include "tervane_core/content/translation/protocol.hpp"
#include "tervane_core/content/translation/translation_error.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::plugins {
class PluginHost;
}

namespace tervane_core::content::translation {

inline constexpr std::size_t max_body_bytes = 2'097'152;
inline constexpr std::size_t max_translated_bytes = 8'388'608;
inline constexpr std::size_t summary_chunk = 50;

struct TranslatedDocument {
  std::string html;
  // Some pieces kept their own text because their batch could not be translated.
  bool partial = false;
  bool operator==(const TranslatedDocument&) const = default;
};

// The cache key: SHA-256 (lower-case hex) of the compact JSON array
// [source, project, kind, provider, "zh-Hans", "format-v1", text].
std::string key(std::string_view source, std::string_view project, std::string_view kind, std::string_view provider,
                std::string_view text);

struct TranslationOptions {
  TranslationEndpoints endpoints = TranslationEndpoints::of(Endpoints{});
  // Adjusts every exchange before use (tests shorten deadlines and waits).
  std::function<void(Exchange&)> adjust{};
};

class TranslationService {
 public:
  // The cache is `data_root`/cache/translations.sqlite; nothing is touched yet.
  explicit TranslationService(const std::filesystem::path& data_root, TranslationOptions options = {},
                              const Clock& clock = Clock::system());

  // Ends as `Disabled` once `token` or the service's own token is cancelled: checked between
  // pieces, while waiting for the running job, and inside every exchange.
  std::expected<TranslatedDocument, TranslationError> body(
      const tervane_transfer::Transport& transport, std::string_view source, std::string_view project,
      std::string_view text, TextFormat format,
      const tervane_transfer::CancellationToken& token = tervane_transfer::CancellationToken()) const;
  // Translated summaries by project id; projects no provider translated are absent.
  std::map<std::string, std::string> summaries(const tervane_transfer::Transport& transport, std::string_view source,
                                               std::optional<Catalog> catalog,
                                               const std::vector<std::pair<std::string, std::string>>& items) const;
  void invalidate() const;

  const Cache& cache() const noexcept { return cache_; }

 private:
  // Held by one job at a time; a job waiting for it stops when its token is cancelled.
  class Gate {
   public:
    bool enter(const tervane_transfer::CancellationToken& token);
    void leave();

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;  // guarded by mutex_
  };

  tervane_transfer::CancellationToken current_token() const;
  Exchange exchange(const tervane_transfer::Transport& transport, tervane_transfer::CancellationToken token) const;
  std::expected<TranslatedDocument, TranslationError> body_inner(const Exchange& exchange, std::string_view source,
                                                                 std::string_view project, std::string_view text,
                                                                 TextFormat format) const;
  std::map<std::string, std::string> summaries_inner(
      const Exchange& exchange, std::string_view source, Catalog catalog,
      const std::vector<std::pair<std::string, std::string>>& items) const;

  Cache cache_;
  TranslationOptions options_;
  const Clock* clock_;
  mutable std::mutex token_lock_;
  mutable tervane_transfer::CancellationToken token_;  // guarded by token_lock_; replaced by invalidate
  mutable Gate gate_;
};

// The content service's two entry points, which apply the user's translation switch around a
// job. `enabled` reads the saved switch now; it is read before the job and again after it, so
// a job that finishes just as translation is switched off is dropped. Nothing touches the
// cache or the network while translation is off.
std::expected<TranslatedDocument, TranslationError> translate_body(const TranslationService& service,
                                                                   const std::function<bool()>& enabled,
                                                                   const tervane_transfer::Transport& transport,
                                                                   std::string_view source, std::string_view project,
                                                                   std::string_view text, TextFormat format,
                                                                   const tervane_transfer::CancellationToken& token =
                                                                       tervane_transfer::CancellationToken());
// The catalogue is the one whose ids the source `source` (a plug-in id) reads; a source the
// host cannot reach gives an empty map, and so does any other failure.
std::map<std::string, std::string> translate_summaries(const TranslationService& service,
                                                       const std::function<bool()>& enabled,
                                                       const plugins::PluginHost& host,
                                                       const tervane_transfer::Transport& transport,
                                                       std::string_view source,
                                                       const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace tervane_core::content::translation
