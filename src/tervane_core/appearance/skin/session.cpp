#include "tervane_core/appearance/skin/session.hpp"

#include <string>

#include "tervane_core/appearance/skin/url_parts.hpp"
#include "tervane_io/base64.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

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
  // Checked in the body, not the loop's head, where tidy loses the check.
  for (;;) {
    auto chunk = body.next();
    if (!chunk) break;
    const auto& piece = *chunk;
    if (!piece) return std::unexpected(SkinError::unreachable(piece.error().message));
    if (piece->size() > limit - out.size()) return std::unexpected(SkinError::answer("answer exceeds size limit"));
    out.insert(out.end(), piece->begin(), piece->end());
  }
  return out;
}

std::expected<ProfileTextures, SkinError> profile_textures(std::string_view body, const accounts::ProfileId& id) {
  ProfileTextures worn;
  const auto document = tervane_json::parse(body);
  if (!document) return std::unexpected(SkinError::answer("profile is not JSON"));
  const tervane_json::ValueRef profile = document->ref();
  const auto their_id = profile.find("id");
  const auto their_text = their_id ? their_id->as_string() : std::nullopt;
  std::optional<accounts::ProfileId> parsed;
  if (their_text) {
    if (auto read = accounts::ProfileId::parse(*their_text)) parsed = *read;
  }
  if (!parsed || *parsed != id) return std::unexpected(SkinError::answer("profile belongs to another account"));
  const auto properties = profile.find("properties");
  if (!properties || !properties->is_array()) return worn;
  std::optional<std::string_view> value;
  for (std::size_t i = 0; i < properties->size(); ++i) {
    const auto property = properties->at(i);
    const auto name = property.find("name");
    if (!name || name->as_string() != std::optional<std::string_view>("textures")) continue;
    const auto found = property.find("value");
    if (found) value = found->as_string();
    break;
  }
  if (!value) return worn;
  const auto decoded = tervane_io::decode_base64(*value);
  if (!decoded) return std::unexpected(SkinError::answer("textures are not base64"));
  const auto textures =
      tervane_json::parse(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
  if (!textures) return std::unexpected(SkinError::answer("textures are not JSON"));
  const auto container = textures->ref().find("textures");
  const auto skin = container ? container->find("SKIN") : std::nullopt;
  const auto cape = container ? container->find("CAPE") : std::nullopt;
  if (skin) {
    const auto metadata = skin->find("metadata");
    const auto model = metadata ? metadata->find("model") : std::nullopt;
    if (model && model->as_string() == std::optional<std::string_view>("slim")) worn.model = SkinModel::Slim;
  }
  const auto url_of = [](const std::optional<tervane_json::ValueRef>& texture) -> std::optional<std::string> {
    if (!texture) return std::nullopt;
    const auto url = texture->find("url");
    if (!url || !url->as_string()) return std::nullopt;
    return std::string(*url->as_string());
  };
  worn.skin_url = url_of(skin);
  worn.cape_url = url_of(cape);
  return worn;
}

}  // namespace tervane_core::appearance::skin::session
