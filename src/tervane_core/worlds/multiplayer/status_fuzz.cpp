// Fuzz target of the server status reader: any server on the player's list may answer with any
// bytes. They must read or fail cleanly, and the same bytes read as a legacy message of the day.
// A message must keep its invariants (no empty run, no two neighbouring runs of one style, at
// most 1024 characters) and an icon its caps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "tervane_core/worlds/multiplayer/motd.hpp"
#include "tervane_core/worlds/multiplayer/ping.hpp"
#include "tervane_text/utf8.hpp"

namespace {

using tervane_core::worlds::multiplayer::Motd;

void check(const Motd& motd) {
  std::size_t characters = 0;
  const auto& spans = motd.spans();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].text.empty()) std::abort();
    if (i > 0 && spans[i - 1].style == spans[i].style) std::abort();
    characters += tervane_text::code_points(spans[i].text).size();
  }
  if (characters > tervane_core::worlds::multiplayer::motd_limit) std::abort();
  if (motd.lines().empty()) std::abort();
}

}  // namespace

namespace fuzz_targets {

int status_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace ping = tervane_core::worlds::multiplayer::ping;
  check(Motd::from_legacy(std::string_view(reinterpret_cast<const char*>(data), size)));
  auto status = ping::read_status(std::span(data, size));
  if (!status) {
    (void)status.error().message();
    return 0;
  }
  check(status->motd);
  if (const auto& icon = status->favicon) {
    if (icon->width > ping::favicon_edge_limit || icon->height > ping::favicon_edge_limit) std::abort();
    if (icon->pixels.size() != std::size_t{icon->width} * icon->height * 4) std::abort();
  }
  return 0;
}

}  // namespace fuzz_targets
