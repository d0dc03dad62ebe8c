/*
 * Sends translation work as JSON over HTTP and checks the answers against what was asked. The two
 * callers, one for body pieces and one for project summaries, build a JSON body and pass it to
 * `request`, which loops over single attempts. Each attempt reports its result together with the
 * wait before another try, and the loop waits through `Exchange::pause`. Parsing of `Retry-After`
 * supplies that wait when the server names one. Pieces are matched to answers by position,
 * summaries by project id, and one malformed entry rejects the whole answer.
 */
#include "tervane_core/content/translation/protocol.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <set>

#include "tervane_core/clock.hpp"
#include "tervane_core/random.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_transfer/exchange.hpp"

namespace tervane_core::content::translation {

namespace {

using SteadyClock = std::chrono::steady_clock;
using tervane_json::Value;
using tervane_json::ValueRef;

// Keeps the outcome and the decision to retry together, so the loop in `request` needs no
// knowledge of statuses. A success never carries a wait.
struct Attempt {
  std::expected<Value, TranslationError> result;
  // The wait before the next attempt; none when this result is final.
  std::optional<std::chrono::milliseconds> retry;
};

// Makes one exchange. `n` counts from 0, so with three attempts only 0 and 1 can ask for another
// try, and a failure at 2 is final.
Attempt attempt(const Exchange& exchange, const std::string& url, const tervane_transfer::Bytes& bytes, int n) {
  auto network_failure = [&] {
    return Attempt{std::unexpected(TranslationError::network()),
                   n + 1 < attempts ? std::optional(protocol::backoff(n, exchange.jitter())) : std::nullopt};
  };
  auto cancelled = [] { return Attempt{std::unexpected(TranslationError::disabled()), std::nullopt}; };

  tervane_transfer::HttpRequest request;
  request.method = tervane_transfer::HttpMethod::Post;
  request.url = url;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = bytes;
  // The deadline is taken from the clock at each attempt, so earlier attempts and the waits
  // between them do not shorten it.
  auto reply = tervane_transfer::exchange(exchange.transport, std::move(request), SteadyClock::now() + exchange.deadline,
                                          {.body_limit = max_answer_bytes,
                                           .cancel = &exchange.token,
                                           .redirects = tervane_transfer::Redirects::Follow,
                                           .error_bodies = false});
  if (!reply) {
    switch (reply.error().kind) {
      case tervane_transfer::ExchangeError::Kind::Cancelled: return cancelled();
      case tervane_transfer::ExchangeError::Kind::TooLarge:
        return {std::unexpected(TranslationError::too_large()), std::nullopt};
      case tervane_transfer::ExchangeError::Kind::Unreachable:
      case tervane_transfer::ExchangeError::Kind::TimedOut:
      case tervane_transfer::ExchangeError::Kind::RedirectedAway: return network_failure();
    }
  }
  const auto& response = *reply;

  if (response.status < 200 || response.status > 299) {
    Attempt failed{std::unexpected(TranslationError::http(response.status)), std::nullopt};
    // Only 429 and statuses from 500 up are worth another try; a 404, for example, is returned at
    // once.
    if (n + 1 >= attempts || (response.status != 429 && response.status < 500)) return failed;
    // The backoff applies only when the header is absent or unreadable. A readable `Retry-After`
    // replaces it even when shorter, and 0 means retrying without a wait.
    std::chrono::milliseconds wait = protocol::backoff(n, exchange.jitter());
    if (auto header = response.header("retry-after")) {
      if (auto seconds = protocol::retry_after(*header, exchange.now())) {
        // Compared while still in whole seconds, because a huge value would overflow when
        // converted to milliseconds. A server asking for 31 seconds ends the request with its HTTP
        // error instead of a shortened wait.
        if (*seconds > static_cast<std::uint64_t>(longest_retry_wait.count())) return failed;
        wait = std::chrono::seconds(*seconds);
      }
    }
    if (wait > longest_retry_wait) return failed;
    failed.retry = wait;
    return failed;
  }
  const std::string& text = response.body;
  auto parsed = tervane_json::parse(text);
  // A successful status with a body that is not JSON is final and is not asked for again.
  if (!parsed) return {std::unexpected(TranslationError::protocol()), std::nullopt};
  return {std::move(*parsed), std::nullopt};
}

// RFC 2822 date-time ("Wed, 21 Oct 2015 07:28:00 GMT", "21 Oct 2015 07:28 +0200") in seconds
// since the Unix epoch.
std::optional<std::int64_t> rfc2822(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < text.size();) {
    const auto start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    // The last word has no blank after it, so the search returns `npos`, and the minimum turns
    // that into the end of the text.
    const auto end = std::min(text.find_first_of(" \t", start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  // The weekday is optional. Its name must be a known one, but it is not compared with the date,
  // so a wrong day of the week is still accepted.
  if (!words.empty() && words.front().ends_with(',')) {
    static constexpr std::array<std::string_view, 7> days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (std::ranges::find(days, words.front().substr(0, words.front().size() - 1)) == days.end()) return std::nullopt;
    words.erase(words.begin());
  }
  // Day, month, year, time and zone must remain, in that order.
  if (words.size() != 5) return std::nullopt;
  // Accepts only digits, within the given length. `from_chars` would read "-1" as a number, hence
  // the check of the first character; the minimum length, at least 1 in each call, keeps `front()`
  // from being used on an empty view.
  auto number = [](std::string_view digits, std::size_t min, std::size_t max) -> std::optional<int> {
    int value = 0;
    if (digits.size() < min || digits.size() > max) return std::nullopt;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-') return std::nullopt;
    return value;
  };
  static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto day = number(words[0], 1, 2);
  const auto month = std::ranges::find(months, words[1]);
  const auto year = number(words[2], 4, 4);
  if (!day || month == months.end() || !year) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(month - months.begin() + 1)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // Refuses days the month does not have, such as 30 Feb, or 29 Feb outside a leap year.
  if (!date.ok()) return std::nullopt;

  const auto clock = words[3];
  // The length is settled first, because the colons and digits below are read at fixed positions.
  if (clock.size() != 5 && clock.size() != 8) return std::nullopt;
  if (clock[2] != ':' || (clock.size() == 8 && clock[5] != ':')) return std::nullopt;
  const auto hour = number(clock.substr(0, 2), 2, 2);
  const auto minute = number(clock.substr(3, 2), 2, 2);
  const auto second = clock.size() == 8 ? number(clock.substr(6, 2), 2, 2) : std::optional(0);
  // Second 60 is allowed for a leap second; the sum at the end then counts it as the first second
  // of the next minute.
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

  std::int64_t offset = 0;
  const auto zone = words[4];
  static constexpr std::array<std::pair<std::string_view, int>, 11> named = {{{"UT", 0},
                                                                              {"GMT", 0},
                                                                              {"Z", 0},
                                                                              {"EST", -5},
                                                                              {"EDT", -4},
                                                                              {"CST", -6},
                                                                              {"CDT", -5},
                                                                              {"MST", -7},
                                                                              {"MDT", -6},
                                                                              {"PST", -8},
                                                                              {"PDT", -7}}};
  if (auto found = std::ranges::find(named, zone, &std::pair<std::string_view, int>::first); found != named.end()) {
    offset = found->second * 3600;
  } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
    // The sign is left out here and applied to hours and minutes together: -0130 gives -(3600 +
    // 1800) = -5400 seconds.
    const auto hours = number(zone.substr(1, 2), 2, 2);
    const auto minutes = number(zone.substr(3, 2), 2, 2);
    if (!hours || !minutes || *minutes > 59) return std::nullopt;
    offset = (*hours * 3600 + *minutes * 60) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const auto days = std::chrono::sys_days(date).time_since_epoch().count();
  // Subtracting the offset turns local time into UTC: 07:28 +0200 is 26880 - 7200 = 19680 seconds
  // into the day, which is 05:28.
  return days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
}

std::string_view catalog_path(Catalog catalog) { return catalog == Catalog::Modrinth ? "modrinth" : "curseforge"; }

}  // namespace

// The transport is kept by reference and must outlive the exchange. The three functions set here
// are defaults that a caller may replace.
Exchange::Exchange(const tervane_transfer::Transport& transport, tervane_transfer::CancellationToken token)
    : transport(transport), token(std::move(token)) {
  // The parameter was moved from above, so the copy is taken from the member. The function owns
  // that copy: assigning another token to the exchange later does not change which one `pause`
  // listens to.
  pause = [token = this->token](std::chrono::milliseconds wait) {
    return token.sleep_for(wait) != tervane_transfer::CancellationToken::Sleep::Cancelled && !token.is_cancelled();
  };
  jitter = [] {
    std::byte byte{};
    // A failed draw only makes the wait less random.
    (void)RandomSource::system().fill(std::span(&byte, 1));
    return static_cast<std::uint8_t>(byte);
  };
  now = [] { return static_cast<std::int64_t>(clock::now()); };
}

namespace protocol {

// Tries the decimal form first, so "+120" gives 120. Digits too large for 64 bits give none rather
// than a capped value. Everything else, including an empty value, goes to the date parser.
std::optional<std::uint64_t> retry_after(std::string_view value, std::int64_t now) {
  auto digits = value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (!digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    std::uint64_t seconds = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    if (error == std::errc() && end == digits.data() + digits.size()) return seconds;
    return std::nullopt;
  }
  const auto date = rfc2822(value);
  if (!date) return std::nullopt;
  // Comparing before subtracting keeps a past date from wrapping round to an enormous unsigned
  // wait.
  return *date > now ? static_cast<std::uint64_t>(*date - now) : 0;
}

// With `attempt` counted from 0, the first wait is 500 to 755 ms and the second 1000 to 1255 ms.
// The shift is done in `int`, so `attempt` must stay small and not be negative.
std::chrono::milliseconds backoff(int attempt, std::uint8_t jitter) {
  return std::chrono::milliseconds((500 << attempt) + jitter);
}

// The body is serialised once and the same bytes serve every attempt. The loop has no bound of its
// own: it ends because `attempt` offers no wait on its last try.
std::expected<Value, TranslationError> request(const Exchange& exchange, const std::string& url, const Value& body) {
  const auto text = body.dump();
  const tervane_transfer::Bytes bytes(text.begin(), text.end());
  for (int n = 0;; ++n) {
    // Checked before each attempt, so a token that is already cancelled sends nothing.
    if (exchange.token.is_cancelled()) return std::unexpected(TranslationError::disabled());
    auto outcome = attempt(exchange, url, bytes, n);
    if (outcome.result || !outcome.retry) return std::move(outcome.result);
    if (!exchange.pause(*outcome.retry)) return std::unexpected(TranslationError::disabled());
  }
}

// Any entry that does not fit fails the whole batch, so a caller gets either one translation for
// each text or an error.
std::expected<std::vector<std::string>, TranslationError> edge(const Exchange& exchange,
                                                               const std::vector<std::string>& texts) {
  Value body = Value::array();
  for (const auto& text : texts) body.push_back(Value(text));
  auto answer =
      request(exchange, exchange.endpoints.edge + "/translate/translatetext?to=zh-Hans&isEnterpriseClient=false", body);
  if (!answer) return std::unexpected(answer.error());
  const ValueRef items = answer->ref();
  // Answers carry no reference to the text they belong to, only their position, so a different
  // count cannot be matched up.
  if (!items.is_array() || items.size() != texts.size()) return std::unexpected(TranslationError::protocol());
  std::vector<std::string> out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto translations = items.at(i).find("translations");
    if (!translations || !translations->is_array() || translations->size() != 1)
      return std::unexpected(TranslationError::protocol());
    const auto only = translations->at(0);
    const auto to = only.find("to");
    const auto translated = only.find("text");
    if (!to || to->as_string() != "zh-Hans" || !translated || !translated->as_string())
      return std::unexpected(TranslationError::protocol());
    const auto core = tervane_text::trim(*translated->as_string());
    // A blank translation is an error; accepting it would silently erase the piece from the page.
    if (core.empty()) return std::unexpected(TranslationError::protocol());
    // The spacing around a piece is the original's, whatever the service did with it.
    const std::string_view original = texts[i];
    const auto kept = tervane_text::trim(original);
    // `kept` is a view into `original`, so the distance between their starts is the length of the
    // leading white space. For " done" the lead is 1 and the trail 0; for "Run " they are 0 and 1.
    const auto lead = static_cast<std::size_t>(kept.data() - original.data());
    const auto trail = original.size() - lead - kept.size();
    out.push_back(std::string(original.substr(0, lead)) + std::string(core) +
                  std::string(original.substr(original.size() - trail)));
  }
  return out;
}

// Returns none on any failure, whether of the request, an id or an entry. A project the service
// leaves out is no failure: it is just missing from the map.
std::optional<std::map<std::string, SummaryAnswer>> summaries(const Exchange& exchange, std::string_view base,
                                                              Catalog catalog, const std::vector<std::string>& ids) {
  // The decimal form an answer names each asked project by.
  std::map<std::string, std::string> asked;
  Value list = Value::array();
  for (const auto& id : ids) {
    if (catalog == Catalog::Modrinth) {
      asked.emplace(id, id);
      list.push_back(Value(id));
      continue;
    }
    // These ids are sent as JSON numbers. One that is not wholly a 32-bit integer ends the call
    // before anything is sent.
    std::int32_t number = 0;
    auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (id.empty() || error != std::errc() || end != id.data() + id.size()) return std::nullopt;
    // Keyed by the number written out again, so an id given as "007" is found under "7" and still
    // returned to the caller as "007".
    asked.emplace(std::to_string(number), id);
    list.push_back(Value(static_cast<std::int64_t>(number)));
  }
  Value body = Value::object();
  body.set(catalog == Catalog::Modrinth ? "project_ids" : "modid", std::move(list));
  auto answer = request(exchange, std::string(base) + "/translate/" + std::string(catalog_path(catalog)), body);
  if (!answer || !answer->ref().is_array()) return std::nullopt;

  std::map<std::string, SummaryAnswer> out;
  const ValueRef items = answer->ref();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto item = items.at(i);
    std::string named;
    if (catalog == Catalog::Modrinth) {
      const auto id = item.find("project_id");
      if (!id || !id->as_string()) return std::nullopt;
      named = std::string(*id->as_string());
    } else {
      const auto id = item.find("modid");
      if (!id || !id->as_i64()) return std::nullopt;
      named = std::to_string(*id->as_i64());
    }
    const auto original = item.find("original");
    const auto translated = item.find("translated");
    if (!original || !original->as_string() || !translated || !translated->as_string()) return std::nullopt;
    const auto project = asked.find(named);
    // An entry for a project that was not asked for makes the whole answer unusable.
    if (project == asked.end()) return std::nullopt;
    const bool fresh = out.emplace(project->second, SummaryAnswer{std::string(*original->as_string()),
                                                                  std::string(*translated->as_string())})
                           .second;
    // So does a project named twice, since nothing tells which of the two summaries to believe.
    if (!fresh) return std::nullopt;
  }
  return out;
}

}  // namespace protocol

}  // namespace tervane_core::content::translation
