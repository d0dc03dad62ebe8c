#include "tervane_core/appearance/skin/textures.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "tervane_core/appearance/skin/session.hpp"
#include "tervane_core/appearance/skin/url_parts.hpp"
#include "tervane_core/network/fetch_document.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::appearance::skin::textures {
namespace {

// A site the player chose may still send the launcher on, and a public one is not to aim it at
// the player's own machine or network: every hop is checked against the root.
std::expected<std::vector<std::uint8_t>, SkinError> fetch(const tervane_transfer::TransferEngine& fetcher,
                                                          std::string_view root, std::string address) {
  auto named = std::make_shared<session::NamedTransport>(fetcher.transport, std::string(root));
  tervane_transfer::TransferEngine checked = fetcher;
  checked.transport = named;
  auto bytes = network::fetch_document(checked, {std::move(address)});
  if (!bytes) {
    if (auto refused = named->refusal()) return std::unexpected(std::move(*refused));
    return std::unexpected(SkinError::unreachable(bytes.error().message()));
  }
  return std::move(*bytes);
}

std::optional<std::string> first_text(const std::optional<tervane_json::ValueRef>& container, std::string_view key) {
  if (!container) return std::nullopt;
  return text_of(*container, key);
}

}  // namespace

std::string little_skin_root(const Endpoints& endpoints) { return endpoints.little_skin + "/csl"; }

std::optional<std::string> text_of(const tervane_json::ValueRef& value, std::string_view key) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find(key);
  if (!found) return std::nullopt;
  const auto text = found->as_string();
  if (!text || tervane_text::trim(*text).empty()) return std::nullopt;
  return std::string(*text);
}

std::expected<std::string, SkinError> plain_hash(std::string_view name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  if (!plain) return std::unexpected(SkinError::answer("a texture name is not valid"));
  return std::string(name);
}

std::string texture_hash(const Pixels& pixels) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  const auto big_endian = [](std::uint32_t v) {
    return std::array<std::uint8_t, 4>{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                                       std::uint8_t(v)};
  };
  hasher.update(big_endian(pixels.width));
  hasher.update(big_endian(pixels.height));
  std::vector<std::uint8_t> column(static_cast<std::size_t>(pixels.height) * 4);
  for (std::uint32_t x = 0; x < pixels.width; ++x) {
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
      const std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * pixels.width + x) * 4];
      std::uint8_t* out = &column[static_cast<std::size_t>(y) * 4];
      if (p[3] == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
      } else {
        out[0] = p[3];
        out[1] = p[0];
        out[2] = p[1];
        out[3] = p[2];
      }
    }
    hasher.update(column);
  }
  return std::move(hasher).finish_hex();
}

std::expected<Texture, SkinError> from_picture(std::span<const std::uint8_t> bytes) {
  auto pixels = decode(bytes);
  if (!pixels) return std::unexpected(pixels.error());
  auto png = encode_png(*pixels);
  if (!png) return std::unexpected(SkinError::picture(png.error()));
  return Texture{texture_hash(*pixels), std::move(*png)};
}

std::expected<Texture, SkinError> from_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(SkinError::read(ec.message()));
  if (size > picture_limit) return std::unexpected(SkinError::picture("the file is too large"));
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(SkinError::read(std::error_code(errno, std::generic_category()).message()));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(SkinError::read("the file could not be read to its end"));
  return from_picture(bytes);
}

std::expected<std::string, SkinError> normalize_api(std::string_view address) {
  const std::string_view trimmed = tervane_text::trim(address);
  const std::string candidate =
      trimmed.find("://") != std::string_view::npos ? std::string(trimmed) : "https://" + std::string(trimmed);
  const auto parts = url_parts(candidate);
  // Paths are joined to a root: a query or fragment would swallow them.
  if (!parts || (parts->scheme != "https" && parts->scheme != "http") || parts->host.empty() || parts->query ||
      parts->fragment) {
    return std::unexpected(SkinError::address(std::string(address)));
  }
  std::string root = parts->text();
  while (root.ends_with('/')) root.pop_back();
  return root;
}

std::expected<void, SkinError> check(const SkinChoice& choice) {
  if (const auto* local = std::get_if<settings::LocalSkin>(&choice)) {
    for (const auto& path : {local->skin, local->cape}) {
      if (!path) continue;
      if (auto texture = from_file(*path); !texture) return std::unexpected(texture.error());
    }
  } else if (const auto* csl = std::get_if<settings::CslSkin>(&choice)) {
    if (auto root = normalize_api(csl->api); !root) return std::unexpected(root.error());
  }
  return {};
}

std::expected<Texture, SkinError> fetch_picture(const tervane_transfer::TransferEngine& fetcher, std::string_view root,
                                                std::string_view name) {
  auto plain = plain_hash(name);
  if (!plain) return std::unexpected(plain.error());
  auto bytes = fetch(fetcher, root, std::string(root) + "/textures/" + *plain);
  if (!bytes) return std::unexpected(bytes.error());
  return from_picture(*bytes);
}

std::expected<LoadedSkin, SkinError> load_csl(const tervane_transfer::TransferEngine& fetcher, std::string_view root,
                                              std::string_view player) {
  auto body = fetch(fetcher, root, std::string(root) + "/" + std::string(player) + ".json");
  if (!body) return std::unexpected(body.error());
  auto profile = tervane_json::parse(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
  if (!profile) return std::unexpected(SkinError::answer("the profile is not JSON"));
  const tervane_json::ValueRef document = profile->ref();
  LoadedSkin loaded;
  if (!text_of(document, "username")) return loaded;
  std::optional<tervane_json::ValueRef> container = document.find("textures");
  if (!container) container = document.find("skins");
  std::optional<std::string> skin_name = first_text(container, "slim");
  if (skin_name) {
    loaded.model = SkinModel::Slim;
  } else {
    skin_name = first_text(container, "default");
    if (!skin_name) skin_name = text_of(document, "skin");
  }
  std::optional<std::string> cape_name = first_text(container, "cape");
  if (!cape_name) cape_name = text_of(document, "cape");
  if (skin_name) {
    auto skin = fetch_picture(fetcher, root, *skin_name);
    if (!skin) return std::unexpected(skin.error());
    loaded.skin = std::move(*skin);
  }
  if (cape_name) {
    auto cape = fetch_picture(fetcher, root, *cape_name);
    if (!cape) return std::unexpected(cape.error());
    loaded.cape = std::move(*cape);
  }
  return loaded;
}

std::expected<LoadedSkin, SkinError> load(const tervane_transfer::TransferEngine& fetcher, const SkinChoice& choice,
                                          std::string_view player, const Endpoints& endpoints) {
  if (const auto* local = std::get_if<settings::LocalSkin>(&choice)) {
    LoadedSkin loaded;
    loaded.model = local->model;
    if (local->skin) {
      auto skin = from_file(*local->skin);
      if (!skin) return std::unexpected(skin.error());
      loaded.skin = std::move(*skin);
    }
    if (local->cape) {
      auto cape = from_file(*local->cape);
      if (!cape) return std::unexpected(cape.error());
      loaded.cape = std::move(*cape);
    }
    return loaded;
  }
  if (std::holds_alternative<settings::LittleSkin>(choice)) {
    return load_csl(fetcher, little_skin_root(endpoints), player);
  }
  auto root = normalize_api(std::get<settings::CslSkin>(choice).api);
  if (!root) return std::unexpected(root.error());
  return load_csl(fetcher, *root, player);
}

}  // namespace tervane_core::appearance::skin::textures
