#include "tervane_core/appearance/skin/session.hpp"

#include <string>

#include "tervane_core/appearance/skin/url_parts.hpp"

namespace tervane_core::appearance::skin::session {

std::expected<std::vector<std::uint8_t>, SkinError> read(const tervane_transfer::Transport& transport,
                                                         std::string_view address, std::size_t limit) {
  const auto parts = url_parts(address);
  if (!parts || (parts->scheme != "https" && parts->scheme != "http") || parts->host.empty() || parts->user) {
    return std::unexpected(SkinError::address(std::string(address)));
  }
  auto response = transport.get(address).wait();
  if (!response) return std::unexpected(SkinError::unreachable(response.error().message));
  const std::uint16_t status = response->status;
  if (status == 404 || status == 204) return std::vector<std::uint8_t>{};
  if (status < 200 || status > 299) return std::unexpected(SkinError::unreachable("HTTP " + std::to_string(status)));
  tervane_transfer::Body body = std::move(*response).into_body();
  std::vector<std::uint8_t> out;
  while (auto chunk = body.next()) {
    if (!*chunk) return std::unexpected(SkinError::unreachable(chunk->error().message));
    if ((*chunk)->size() > limit - out.size()) return std::unexpected(SkinError::answer("answer exceeds size limit"));
    out.insert(out.end(), (*chunk)->begin(), (*chunk)->end());
  }
  return out;
}

}  // namespace tervane_core::appearance::skin::session
