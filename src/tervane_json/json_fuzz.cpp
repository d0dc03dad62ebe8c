// Fuzz target of the JSON reader: every answer of a web service and every file the program keeps
// passes through it. Any text must parse or fail cleanly, and a tree that parses must be written
// by both writers into text that parses back to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tervane_json/json.hpp"

namespace fuzz_targets {

int json_fuzz(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tree = tervane_json::parse(text);
  if (!tree) {
    (void)tree.error().message();
    return 0;
  }
  for (const bool pretty : {false, true}) {
    auto written = pretty ? tervane_json::write_pretty(*tree) : tervane_json::write_compact(*tree);
    if (!written) std::abort();
    auto again = tervane_json::parse(*written);
    if (!again || !(*again == *tree)) std::abort();
  }
  return 0;
}

}  // namespace fuzz_targets
