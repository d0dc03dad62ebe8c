#include "tervane_plugin_api/network.hpp"

namespace tervane_plugin_api::network {

FetchRequest FetchRequest::json(std::string_view url, std::string_view body) {
  return FetchRequest{.url = std::string(url),
                      .headers = {{"content-type", "application/json"}},
                      .body = Bytes(body.begin(), body.end()),
                      .method = FetchMethod::Post};
}

std::string form_encode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace tervane_plugin_api::network
