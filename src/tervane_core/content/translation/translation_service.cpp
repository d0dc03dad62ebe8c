/*
 * Runs translation jobs one at a time through a gate, answering from the cache where it can and
 * asking the network for the rest. A job joins its cancellation token to an exchange, enters the
 * gate, notes the cache generation, and then looks up, asks and stores. Writes carry that
 * generation, so invalidating the service voids those of a job still running. Bodies are
 * translated piece by piece and may come back partial, while summaries pass from one provider to
 * the next until none are pending. The two free functions at the end wrap a job in the user's
 * switch.
 */
#include "tervane_core/content/translation/translation_service.hpp"

#include <cstdio>

#include "tervane_core/content/client.hpp"
#include "tervane_core/content/translation/document.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::content::translation {

namespace {

constexpr std::string_view edge_provider = "edge";

// Appends the text as a quoted JSON string, byte by byte. UTF-8 bytes from 0x80 up are copied
// unchanged, so the digest in key depends on these exact escapes.
void json_string(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Without the cast, a signed char would make the bytes of Chinese text negative and send
        // them down the escape branch.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Leaves the gate however the job ends.
struct Inside {
  std::function<void()> leave;
  ~Inside() { leave(); }
};

}  // namespace

// Quoting each part keeps the borders clear: "a","bc" and "ab","c" give different digests.
// Changing the order, the constants or the escaping makes entries already stored unreachable.
std::string key(std::string_view source, std::string_view project, std::string_view kind, std::string_view provider,
                std::string_view text) {
  std::string array = "[";
  bool first = true;
  for (auto part :
       {source, project, kind, provider, std::string_view("zh-Hans"), std::string_view("format-v1"), text}) {
    if (!first) array += ',';
    first = false;
    json_string(part, array);
  }
  array += ']';
  return tervane_io::digest_hex(tervane_io::DigestKind::Sha256, array);
}

bool TranslationService::Gate::enter(const tervane_transfer::CancellationToken& token) {
  // The callback takes and drops the mutex before notifying, so a cancel cannot slip in between a
  // waiter's check and its sleep. Subscribing comes before the lock because the callback needs the
  // same mutex; on return the lock is released first, then the subscription.
  auto subscription = token.on_change([this] {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !busy_ || token.is_cancelled(); });
  // Cancellation wins even when the gate is free. busy_ is left alone, so a caller that gets false
  // must not call leave.
  if (token.is_cancelled()) return false;
  busy_ = true;
  return true;
}

void TranslationService::Gate::leave() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  // Wakes all waiters; the first to get the mutex sets busy_ and the others go back to waiting.
  changed_.notify_all();
}

// The clock is kept by address and must outlive the service.
TranslationService::TranslationService(const std::filesystem::path& data_root, TranslationOptions options,
                                       const Clock& clock)
    : cache_(data_root / "cache" / "translations.sqlite"), options_(std::move(options)), clock_(&clock) {}

// Hands out a copy under the lock, because invalidate may replace the member at the same time. The
// copy still sees a cancel of the token it was taken from.
tervane_transfer::CancellationToken TranslationService::current_token() const {
  std::lock_guard lock(token_lock_);
  return token_;
}

// Cancels before replacing, so running jobs stop and later ones start with a fresh token. The
// cache is invalidated under the same lock: a job that gets the new token reads its generation
// after this, and its writes count.
void TranslationService::invalidate() const {
  std::lock_guard lock(token_lock_);
  token_.cancel();
  token_ = tervane_transfer::CancellationToken();
  cache_.invalidate();
}

Exchange TranslationService::exchange(const tervane_transfer::Transport& transport,
                                      tervane_transfer::CancellationToken token) const {
  Exchange out(transport, std::move(token));
  out.endpoints = options_.endpoints;
  // Runs after the endpoints are set, so it may replace them too.
  if (options_.adjust) options_.adjust(out);
  return out;
}

std::expected<TranslatedDocument, TranslationError> TranslationService::body(
    const tervane_transfer::Transport& transport, std::string_view source, std::string_view project,
    std::string_view text, TextFormat format, const tervane_transfer::CancellationToken& token) const {
  // One token for the job that either side can cancel: the caller (nobody waits any more) or
  // the service (translation switched off).
  tervane_transfer::CancellationToken joined;
  const auto own = current_token();
  auto follow = [joined](const tervane_transfer::CancellationToken& from) {
    return from.on_change([joined, from]() mutable {
      if (from.is_cancelled()) joined.cancel();
    });
  };
  // Both subscriptions are held in locals so that they last as long as the job.
  const auto by_service = follow(own);
  const auto by_caller = follow(token);
  // A cancel before the subscriptions began is seen here.
  if (own.is_cancelled() || token.is_cancelled()) joined.cancel();
  const auto exchange = this->exchange(transport, joined);
  auto result = body_inner(exchange, source, project, text, format);
  // Cancelled first: whatever the work made is dropped.
  if (exchange.token.is_cancelled()) return std::unexpected(TranslationError::disabled());
  return result;
}

std::map<std::string, std::string> TranslationService::summaries(
    const tervane_transfer::Transport& transport, std::string_view source, std::optional<Catalog> catalog,
    const std::vector<std::pair<std::string, std::string>>& items) const {
  if (!catalog) return {};
  // There is no caller token here; invalidate is what can cancel this job.
  const auto exchange = this->exchange(transport, current_token());
  auto result = summaries_inner(exchange, source, *catalog, items);
  if (exchange.token.is_cancelled()) return {};
  return result;
}

std::expected<TranslatedDocument, TranslationError> TranslationService::body_inner(const Exchange& exchange,
                                                                                   std::string_view source,
                                                                                   std::string_view project,
                                                                                   std::string_view text,
                                                                                   TextFormat format) const {
  // Checked before the gate, so an oversized text is refused without waiting for another job.
  if (text.size() > max_body_bytes) return std::unexpected(TranslationError::too_large());
  if (!gate_.enter(exchange.token)) return std::unexpected(TranslationError::disabled());
  Inside inside{[this] { gate_.leave(); }};
  // Read before any work: if invalidate runs after this point, the writes below carry an outdated
  // generation and are dropped.
  const auto generation = cache_.generation();

  // The kind differs by format because the same text gives different HTML when read as Markdown.
  const auto body_key =
      key(source, project, format == TextFormat::Markdown ? "body" : "body-html", edge_provider, text);
  // A stored body is a whole one, since partial documents are not put under this key; hence the
  // false.
  if (auto hit = cache_.get(body_key, clock_->now())) return TranslatedDocument{std::move(*hit), false};

  std::vector<std::string> texts;
  {
    // The parsed document is dropped once its texts are copied out, so it is not held during the
    // network calls.
    auto document = Document::parse(text, format);
    if (!document) return std::unexpected(document.error());
    texts = document->texts();
  }

  std::vector<std::string> translated;
  std::size_t translated_bytes = 0;
  bool partial = false;
  // translated grows in step with texts, so the batches have to come in order and without gaps.
  for (const auto& batch : batches(texts)) {
    if (exchange.token.is_cancelled()) return std::unexpected(TranslationError::disabled());
    std::vector<std::optional<std::string>> found(batch.count);
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < batch.count; ++i) {
      if (exchange.token.is_cancelled()) return std::unexpected(TranslationError::disabled());
      found[i] = cache_.get(key(source, project, "segment-v1", edge_provider, texts[batch.start + i]), clock_->now());
      if (!found[i]) missing.push_back(i);
    }
    const bool any_cached = missing.size() < batch.count;
    if (!missing.empty()) {
      std::vector<std::string> asked;
      asked.reserve(missing.size());
      for (auto i : missing) asked.push_back(texts[batch.start + i]);
      auto answer = protocol::edge(exchange, asked);
      if (answer) {
        // Answers line up with missing, not with the batch: if piece 1 of 3 was cached, missing is
        // {0, 2} and answer 1 belongs to piece 2. The cache write comes first because the next
        // line moves the string away.
        for (std::size_t m = 0; m < missing.size(); ++m) {
          const auto& piece = texts[batch.start + missing[m]];
          cache_.put(key(source, project, "segment-v1", edge_provider, piece), (*answer)[m], clock_->now(), generation);
          found[missing[m]] = std::move((*answer)[m]);
        }
      } else if (answer.error().kind() == TranslationError::Kind::Disabled) {
        // A cancelled exchange ends the job; it must not pass for a failed batch and yield a
        // partial document.
        return std::unexpected(answer.error());
      } else if (translated.empty() && !any_cached && batch.count == texts.size()) {
        // The error is passed on when this batch is the whole document and none of it was cached.
        // In a longer document even a failed first batch leads to a partial result.
        return std::unexpected(answer.error());
      } else {
        // The loop goes on, so later batches are still asked for.
        partial = true;
      }
    }
    for (std::size_t i = 0; i < batch.count; ++i) {
      if (!found[i]) partial = true;
      // A piece without a translation keeps its own text, which holds the count and order that
      // replace relies on.
      translated.push_back(found[i] ? std::move(*found[i]) : texts[batch.start + i]);
      translated_bytes += translated.back().size();
    }
    // Tested after each batch, kept source pieces included, so an oversized result stops before
    // more requests.
    if (translated_bytes > max_translated_bytes) return std::unexpected(TranslationError::too_large());
  }

  // Parsing the same text again has to give the same pieces in the same order, as translated is
  // matched to them by position.
  auto document = Document::parse(text, format);
  if (!document) return std::unexpected(document.error());
  auto html = document->replace(translated);
  if (!html) return std::unexpected(html.error());
  // Storing a partial body would serve it as whole until it expired. Its finished pieces are
  // cached above, so the next call asks just for the rest.
  if (!partial) cache_.put(body_key, *html, clock_->now(), generation);
  return TranslatedDocument{std::move(*html), partial};
}

std::map<std::string, std::string> TranslationService::summaries_inner(
    const Exchange& exchange, std::string_view source, Catalog catalog,
    const std::vector<std::pair<std::string, std::string>>& items) const {
  std::map<std::string, std::string> result;
  if (!gate_.enter(exchange.token)) return result;
  Inside inside{[this] { gate_.leave(); }};
  const auto generation = cache_.generation();

  // The mirror comes first; the site is asked about what the mirror left open. The pointers refer
  // into exchange, which outlives the loop.
  const std::pair<std::string_view, const std::string*> providers[] = {{"mcim", &exchange.endpoints.mirror},
                                                                       {"tervane", &exchange.endpoints.site}};
  auto pending = items;
  for (const auto& [provider, base] : providers) {
    if (pending.empty()) break;
    std::vector<std::pair<std::string, std::string>> unresolved;
    std::vector<std::pair<std::string, std::string>> misses;
    for (auto& item : pending) {
      if (exchange.token.is_cancelled()) return {};
      auto hit = cache_.get(key(source, item.first, "summary", provider, item.second), clock_->now());
      // No entry means the provider must be asked. An empty entry is a remembered miss, which goes
      // to the next provider without a request.
      if (!hit)
        misses.push_back(std::move(item));
      else if (hit->empty())
        unresolved.push_back(std::move(item));
      else
        result[item.first] = std::move(*hit);
    }
    // With 120 misses the requests carry 50, 50 and 20 ids.
    for (std::size_t start = 0; start < misses.size(); start += summary_chunk) {
      if (exchange.token.is_cancelled()) return {};
      const std::size_t end = std::min(misses.size(), start + summary_chunk);
      std::vector<std::string> ids;
      ids.reserve(end - start);
      for (std::size_t i = start; i < end; ++i) ids.push_back(misses[i].first);
      auto answer = protocol::summaries(exchange, *base, catalog, ids);
      for (std::size_t i = start; i < end; ++i) {
        auto& [id, summary] = misses[i];
        // A failed request leaves nothing in the cache, so a later call asks this provider again.
        if (!answer) {
          unresolved.push_back(std::move(misses[i]));
          continue;
        }
        // Built before the item can be moved, since id and summary are references into misses[i].
        const auto entry_key = key(source, id, "summary", provider, summary);
        auto found = answer->find(id);
        if (found == answer->end()) {
          // Remembers that this provider does not know the project, for a time of its own set by
          // empty_lifetime.
          cache_.put_for(entry_key, "", clock_->now(), generation, empty_lifetime);
          unresolved.push_back(std::move(misses[i]));
          continue;
        }
        const auto& [original, translated] = found->second;
        // The provider may have translated an older wording, so the original must match exactly. A
        // rejected answer is not cached, and a blank one would read as a remembered miss.
        if (original == summary && !tervane_text::is_blank(translated) && safe_summary(summary, translated)) {
          cache_.put(entry_key, translated, clock_->now(), generation);
          result[id] = translated;
        } else {
          unresolved.push_back(std::move(misses[i]));
        }
      }
    }
    // What is still left after the last provider is simply absent from the result.
    pending = std::move(unresolved);
  }
  return result;
}

std::expected<TranslatedDocument, TranslationError> translate_body(const TranslationService& service,
                                                                   const std::function<bool()>& enabled,
                                                                   const tervane_transfer::Transport& transport,
                                                                   std::string_view source, std::string_view project,
                                                                   std::string_view text, TextFormat format,
                                                                   const tervane_transfer::CancellationToken& token) {
  if (!enabled()) return std::unexpected(TranslationError::disabled());
  auto result = service.body(transport, source, project, text, format, token);
  if (!enabled()) return std::unexpected(TranslationError::disabled());
  return result;
}

std::map<std::string, std::string> translate_summaries(const TranslationService& service,
                                                       const std::function<bool()>& enabled,
                                                       const plugins::PluginHost& host,
                                                       const tervane_transfer::Transport& transport,
                                                       std::string_view source,
                                                       const std::vector<std::pair<std::string, std::string>>& items) {
  if (!enabled()) return {};
  auto client = content_client(host, source);
  if (!client) return {};
  // The catalogue may be empty, in which case summaries returns an empty map without entering the
  // gate.
  auto result = service.summaries(transport, source, client->catalog(), items);
  if (!enabled()) return {};
  return result;
}

}  // namespace tervane_core::content::translation
