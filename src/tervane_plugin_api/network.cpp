/*
 * Builds the JSON POST request and passes form encoding on to tervane_transfer.
 */
#include "tervane_plugin_api/network.hpp"

#include "tervane_transfer/url.hpp"

namespace tervane_plugin_api::network {

// Copies both texts, so the views need not outlive the call.
FetchRequest FetchRequest::json(std::string_view url, std::string_view body) {
  return FetchRequest{.url = std::string(url),
                      .headers = {{"content-type", "application/json"}},
                      .body = Bytes(body.begin(), body.end()),
                      .method = FetchMethod::Post};
}

std::string form_encode(std::string_view text) { return tervane_transfer::form_encode(text); }

}  // namespace tervane_plugin_api::network
