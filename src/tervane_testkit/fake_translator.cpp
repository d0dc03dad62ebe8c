/*
 * Turns a JSON array of texts into an array of the same length and order, each item holding a
 * `translations` list with one entry.
 */
#include "tervane_testkit/fake_translator.hpp"

#include <utility>

#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace tervane_testkit {

HttpResponse edge_translation(const HttpRequest& request, const std::function<std::string(const std::string&)>& translate) {
  auto texts = tervane_json::parse(request.body);
  tervane_json::Value answer = tervane_json::Value::array();
  // A body that does not parse skips the loop and is answered with an empty array.
  for (std::size_t i = 0; texts && i < texts->size(); ++i) {
    tervane_json::Value translation = tervane_json::Value::object();
    // An element that is not a string is translated as "", so later answers keep their positions.
    translation.set("text", translate(std::string(texts->ref().at(i).as_string().value_or(""))));
    translation.set("to", "zh-Hans");
    tervane_json::Value list = tervane_json::Value::array();
    list.push_back(std::move(translation));
    tervane_json::Value item = tervane_json::Value::object();
    item.set("translations", std::move(list));
    answer.push_back(std::move(item));
  }
  return HttpResponse::ok(answer.dump(), "application/json");
}

}  // namespace tervane_testkit
