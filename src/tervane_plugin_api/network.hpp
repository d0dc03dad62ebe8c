// The HTTP request a plug-in hands to the host, and the answer it gets back.
//
//   auto response = context.request(FetchRequest::json("https://api.example.org/v1", "{}"));
//   if (response && response->status == 200) use(response->body);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tervane_plugin_api::network {

using Bytes = std::vector<std::uint8_t>;

enum class FetchMethod : std::uint8_t { Get, Post };

struct FetchRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::optional<Bytes> body;
  FetchMethod method = FetchMethod::Get;

  // A POST of `body` with content-type application/json; an empty body is present, not absent.
  static FetchRequest json(std::string_view url, std::string_view body);
  bool operator==(const FetchRequest&) const = default;
};

// A query value in the application/x-www-form-urlencoded form: ASCII letters, digits and "*-._"
// stay, a space becomes "+", every other byte "%XX" (upper-case hexadecimal).
std::string form_encode(std::string_view text);

// Response headers are not passed on.
struct FetchResponse {
  std::uint16_t status = 0;
  Bytes body;
  bool operator==(const FetchResponse&) const = default;
};

}  // namespace tervane_plugin_api::network
