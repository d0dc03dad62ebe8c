// A transport that answers from a script instead of the network, for the fuzz targets of the
// sign-in clients: one answer per request, in order, and nobody there once they run out. It
// keeps the address of every request it was given.
//
// A script is answers separated by a line "--". Each is written like an HTTP answer: a status
// line ("401"), header lines ("location: https://login.example/next"), an empty line, the body.
// A first line that is no three-digit status makes the whole answer a 200 body.
//
// The targets plant a secret wherever a script says "@@", so that they can tell whether an
// error text quotes a token an answer carried.
//
//   ScriptedTransport transport(read_script("200\n\n{\"access_token\":\"a\"}\n--\n500\n\n"));
//   auto client = MicrosoftClient(transport, endpoints, now);
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::accounts::fuzzing {

struct ScriptedAnswer {
  std::uint16_t status = 200;
  tervane_transfer::HeaderList headers;
  std::string body;
};

// Enough answers for any one sign-in exchange; the rest of a longer script is dropped, so a
// client that polls reaches the end.
inline constexpr std::size_t script_answers = 32;

inline ScriptedAnswer read_answer(std::string_view text) {
  ScriptedAnswer answer;
  const auto line_end = text.find('\n');
  const auto status = text.substr(0, line_end);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const bool has_status = status.size() == 3 && digit(status[0]) && digit(status[1]) && digit(status[2]);
  if (!has_status) {
    answer.body = std::string(text);
    return answer;
  }
  answer.status = static_cast<std::uint16_t>((status[0] - '0') * 100 + (status[1] - '0') * 10 + (status[2] - '0'));
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : text.substr(line_end + 1);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const auto line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) {
      answer.body = std::string(rest);
      break;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    answer.headers.emplace_back(tervane_text::ascii_lower(tervane_text::trim(line.substr(0, colon))),
                                std::string(tervane_text::trim(line.substr(colon + 1))));
  }
  return answer;
}

inline std::vector<ScriptedAnswer> read_script(std::string_view text) {
  constexpr std::string_view separator = "\n--\n";
  std::vector<ScriptedAnswer> answers;
  while (answers.size() < script_answers) {
    const auto end = text.find(separator);
    answers.push_back(read_answer(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + separator.size());
  }
  return answers;
}

inline constexpr std::string_view planted_secret = "pl4nted-s3cret-v4lue";

// The script with every "@@" replaced by the planted secret; nothing when the script holds the
// secret already.
inline std::optional<std::string> plant_secret(std::string_view script) {
  if (script.find(planted_secret) != std::string_view::npos) return std::nullopt;
  std::string out;
  std::size_t at = 0;
  for (auto found = script.find("@@"); found != std::string_view::npos; found = script.find("@@", at)) {
    out.append(script.substr(at, found - at));
    out.append(planted_secret);
    at = found + 2;
  }
  out.append(script.substr(at));
  return out;
}

// A member whose name speaks of a secret, as the excerpts of answers read names.
inline bool secret_name(std::string_view name) {
  const auto lower = tervane_text::ascii_lower(name);
  for (std::string_view word : {"token", "password", "code", "ticket", "secret"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// Whether `body` holds the planted secret, if at all, only inside the string values of secret
// members of a JSON document, or inside arrays and objects that are such values (their member
// names aside): then no text about the answer may quote it. Read from the text itself, so that
// a name given twice counts both times.
inline bool secret_confined(std::string_view body) {
  if (!tervane_json::parse(body)) return body.find(planted_secret) == std::string_view::npos;
  const auto decoded = [](std::string_view token) {
    const auto text = tervane_json::parse(token);
    const auto value = text ? text->ref().as_string() : std::nullopt;
    return value ? std::string(*value) : std::string();
  };
  std::string name;          // the last member name read
  bool after_colon = false;  // the last token was the colon after it
  std::vector<bool> secret;  // for each open array or object: whether it is a secret's value
  for (std::size_t at = 0; at < body.size(); ++at) {
    const char c = body[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '[' || c == '{') {
      secret.push_back((!secret.empty() && secret.back()) || (after_colon && secret_name(name)));
    } else if ((c == ']' || c == '}') && !secret.empty()) {
      secret.pop_back();
    }
    if (c != '"') {
      after_colon = c == ':';
      continue;
    }
    std::size_t end = at + 1;
    while (end < body.size() && body[end] != '"') end += body[end] == '\\' ? 2 : 1;
    if (end >= body.size()) return false;
    const auto token = body.substr(at, end + 1 - at);
    const auto text = decoded(token);
    auto next = end + 1;
    while (next < body.size() && (body[next] == ' ' || body[next] == '\t' || body[next] == '\n' || body[next] == '\r'))
      ++next;
    const bool is_name = next < body.size() && body[next] == ':';
    const bool holds =
        token.find(planted_secret) != std::string_view::npos || text.find(planted_secret) != std::string::npos;
    const bool in_secret = !secret.empty() && secret.back();
    if (holds && (is_name || (!in_secret && (!after_colon || !secret_name(name))))) return false;
    if (is_name) name = text;
    after_colon = false;
    at = end;
  }
  return true;
}

// The same for every answer of a script, headers included.
inline bool secret_confined(const std::vector<ScriptedAnswer>& answers) {
  for (const auto& answer : answers) {
    for (const auto& [name, value] : answer.headers) {
      if (name.find(planted_secret) != std::string::npos || value.find(planted_secret) != std::string::npos)
        return false;
    }
    if (!secret_confined(answer.body)) return false;
  }
  return true;
}

// A fuzz input as a script: its first byte is the target's own, the rest the script with the
// secret planted. Nothing for an empty input or one that holds the secret already.
struct Script {
  std::vector<ScriptedAnswer> answers;
  bool confined = false;  // `secret_confined` of the answers
};
inline std::optional<Script> script_of(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  const auto planted = plant_secret(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (!planted) return std::nullopt;
  Script script{read_script(*planted)};
  script.confined = secret_confined(script.answers);
  return script;
}

class ScriptedTransport final : public tervane_transfer::Transport {
 public:
  explicit ScriptedTransport(std::vector<ScriptedAnswer> answers) : answers_(std::move(answers)) {}

  tervane_transfer::PendingResponse start(tervane_transfer::HttpRequest request) const override {
    urls_.push_back(request.url);
    if (next_ == answers_.size()) {
      return tervane_transfer::PendingResponse::ready(
          std::unexpected(tervane_transfer::TransportError{"connection refused", false}));
    }
    const ScriptedAnswer& answer = answers_[next_++];
    tervane_transfer::TransportResponse response;
    response.status = answer.status;
    response.headers = answer.headers;
    response.content_length = answer.body.size();
    response.url = request.url;
    response.body = tervane_transfer::Body(std::make_unique<WholeBody>(answer.body));
    return tervane_transfer::PendingResponse::ready(std::move(response));
  }

  // Every request's address, in the order they came.
  const std::vector<std::string>& urls() const noexcept { return urls_; }
  // The answer the next request gets, or the number of answers once they ran out.
  std::size_t answered() const noexcept { return next_; }

 private:
  // The body in one chunk.
  class WholeBody final : public tervane_transfer::BodySource {
   public:
    explicit WholeBody(const std::string& body) : bytes_(body.begin(), body.end()) {}
    tervane_transfer::BodyPoll poll() override {
      if (given_ || bytes_.empty()) return {tervane_transfer::BodyPoll::State::End, {}, {}};
      given_ = true;
      return {tervane_transfer::BodyPoll::State::Chunk, std::move(bytes_), {}};
    }
    void set_waker(std::function<void()>) override {}

   private:
    tervane_transfer::Bytes bytes_;
    bool given_ = false;
  };

  std::vector<ScriptedAnswer> answers_;
  mutable std::size_t next_ = 0;
  mutable std::vector<std::string> urls_;
};

}  // namespace tervane_core::accounts::fuzzing
