// The Edge translator's answer, as the loopback peers of tests and the review tool give it.
#pragma once

#include <functional>
#include <string>

#include "tervane_testkit/http_server.hpp"

namespace tervane_testkit {

// Answers a translation request (a JSON array of texts) with each text passed through `translate`.
HttpResponse edge_translation(const HttpRequest& request, const std::function<std::string(const std::string&)>& translate);

}  // namespace tervane_testkit
