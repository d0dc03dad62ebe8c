// Account looks and the library operations of the appearance service.
#include <algorithm>

#include "tervane_core/appearance/profiles.hpp"
#include "tervane_core/appearance/skin/defaults.hpp"
#include "tervane_core/appearance/skin/session.hpp"
#include "tervane_core/appearance/skin/textures.hpp"
#include "tervane_core/appearance/wardrobe.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/settings/settings_error.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::appearance {
namespace {

using skin::AppearanceError;
using skin::SkinError;

constexpr std::size_t session_profile_limit = 1'048'576;
constexpr std::size_t session_texture_limit = 2'097'152;

std::string_view text_view(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The session profile of an authentication-server account, from its server.
Result<skin::AccountLook> session_look(const tervane_transfer::Transport& transport,
                                       const settings::AccountEntry& account) {
  skin::AccountLook look;
  if (!account.server) return std::unexpected(ServiceError(SkinError::answer("account has no server")));
  const auto id = account.profile_id();
  if (!id) return std::unexpected(ServiceError(settings::SettingsError::profile(id.error())));
  std::string root = *account.server;
  while (root.ends_with('/')) root.pop_back();
  auto answer = skin::session::read_named(
      transport, root, root + "/sessionserver/session/minecraft/profile/" + id->compact(), session_profile_limit);
  if (!answer) return std::unexpected(ServiceError(answer.error()));
  if (answer->empty()) return look;
  auto worn = skin::session::profile_textures(text_view(*answer), *id);
  if (!worn) return std::unexpected(ServiceError(worn.error()));
  look.model = worn->model;
  if (const auto& url = worn->skin_url) {
    auto bytes = skin::session::read_named(transport, root, *url, session_texture_limit);
    if (!bytes) return std::unexpected(ServiceError(bytes.error()));
    auto pixels = skin::skin_pixels(*bytes);
    if (!pixels) return std::unexpected(ServiceError(pixels.error()));
    look.skin = std::move(*pixels);
  }
  if (const auto& url = worn->cape_url) {
    auto bytes = skin::session::read_named(transport, root, *url, session_texture_limit);
    if (!bytes) return std::unexpected(ServiceError(bytes.error()));
    auto pixels = skin::cape_pixels(*bytes);
    if (!pixels) return std::unexpected(ServiceError(pixels.error()));
    look.cape = std::move(*pixels);
  }
  return look;
}

}  // namespace

Result<skin::AccountLook> Appearance::account_look(accounts_service::Accounts& accounts, std::string_view key) {
  auto account = appearance_account(key);
  if (!account) return std::unexpected(account.error());
  skin::AccountLook look;
  switch (account->kind) {
    case settings::AccountKind::Microsoft: {
      auto profile = account_profile(accounts, key);
      if (!profile) return std::unexpected(profile.error());
      const auto mojang = client(true);
      if (const skin::MojangSkin* worn = profile->active_skin()) {
        auto bytes = mojang.texture(worn->url);
        if (!bytes) return std::unexpected(ServiceError(std::move(bytes.error())));
        auto pixels = skin::skin_pixels(*bytes);
        if (!pixels) return std::unexpected(ServiceError(AppearanceError::invalid_skin(pixels.error().message())));
        look.skin = std::move(*pixels);
        look.model = worn->variant;
      }
      if (const skin::MojangCape* worn = profile->active_cape()) {
        auto bytes = mojang.texture(worn->url);
        if (!bytes) return std::unexpected(ServiceError(std::move(bytes.error())));
        auto pixels = skin::cape_pixels(*bytes);
        if (!pixels) return std::unexpected(ServiceError(AppearanceError::invalid_skin(pixels.error().message())));
        look.cape = std::move(*pixels);
      }
      break;
    }
    case settings::AccountKind::ThirdParty: {
      auto found = session_look(*parts_.network.transport(), *account);
      if (!found) return std::unexpected(found.error());
      look = std::move(*found);
      break;
    }
    case settings::AccountKind::Offline: {
      const auto& chosen = account->skin;
      if (!chosen) break;
      auto loaded = skin::textures::load(parts_.network.fetcher(), *chosen, account->name, parts_.endpoints);
      if (!loaded) return std::unexpected(ServiceError(loaded.error()));
      auto decoded = skin::AccountLook::from_loaded(*loaded);
      if (!decoded) return std::unexpected(ServiceError(decoded.error()));
      look = std::move(*decoded);
      break;
    }
  }
  if (look.skin) return look;

  const auto id = account->profile_id();
  if (!id) return std::unexpected(ServiceError(settings::SettingsError::profile(id.error())));
  if (parts_.instances == nullptr) return look;
  std::vector<instances::InstanceRecord> games;
  {
    auto store = parts_.instances->lock();
    for (const auto& record : store->instances()) {
      if (record.installed) games.push_back(record);
    }
  }
  // The game played last first; never played after all played ones; then the newest created.
  std::stable_sort(games.begin(), games.end(), [](const auto& a, const auto& b) {
    return std::pair(a.last_played, a.created_at) > std::pair(b.last_played, b.created_at);
  });
  for (const auto& game : games) {
    const std::string& version = game.game_version;
    if (version == ".." || version.find_first_of("/\\") != std::string::npos) continue;
    const auto jar = parts_.layout.versions() / version / (version + ".jar");
    if (auto found = skin::defaults::from_client(jar, *id)) {
      look.skin = std::move(found->skin);
      look.model = found->model;
      break;
    }
  }
  return look;
}

// --- The skin library ---

Result<std::vector<skin::LibrarySkin>> Appearance::skin_library() {
  return with_skin_library<std::vector<skin::LibrarySkin>>(
      [](skin::SkinLibrary& library) -> skin::AppearanceResult<std::vector<skin::LibrarySkin>> {
        return library.entries();
      });
}

Result<std::vector<std::pair<std::string, skin::AccountLook>>> Appearance::library_looks() {
  using Looks = std::vector<std::pair<std::string, skin::AccountLook>>;
  return with_skin_library<Looks>([](skin::SkinLibrary& library) -> skin::AppearanceResult<Looks> {
    Looks looks;
    for (const auto& entry : library.entries()) {
      auto picture = library.picture(entry.id);
      if (!picture) continue;
      auto pixels = skin::skin_pixels(*picture);
      if (!pixels) continue;
      looks.emplace_back(entry.id, skin::AccountLook{std::move(*pixels), std::nullopt, entry.model});
    }
    return looks;
  });
}

Result<Appearance::LibraryPicture> Appearance::library_skin(std::string_view id) {
  return with_skin_library<LibraryPicture>([&](skin::SkinLibrary& library) -> skin::AppearanceResult<LibraryPicture> {
    const auto& entries = library.entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
    if (entry == entries.end()) return std::unexpected(AppearanceError::skin_not_in_library());
    auto path = library.path(id);
    if (!path) return std::unexpected(path.error());
    auto picture = library.picture(id);
    if (!picture) return std::unexpected(picture.error());
    return LibraryPicture{std::move(*path), entry->model, std::move(*picture)};
  });
}

Result<skin::LibrarySkin> Appearance::save_account_skin(accounts_service::Accounts& accounts, std::string_view key) {
  auto profile = account_profile(accounts, key);
  if (!profile) return std::unexpected(profile.error());
  const skin::MojangSkin* worn = profile->active_skin();
  if (worn == nullptr) return std::unexpected(ServiceError(AppearanceError::skin_not_in_library()));
  auto picture = client(true).skin_png(*worn);
  if (!picture) return std::unexpected(ServiceError(std::move(picture.error())));
  return with_skin_library<skin::LibrarySkin>([&](skin::SkinLibrary& library) {
    return library.add(profile->name, *picture, worn->variant, skin::MojangSource{worn->url});
  });
}

Result<skin::LibrarySkin> Appearance::import_library_skin(const std::filesystem::path& path,
                                                          std::optional<skin::SkinModel> model) {
  return with_skin_library<skin::LibrarySkin>(
      [&](skin::SkinLibrary& library) -> skin::AppearanceResult<skin::LibrarySkin> {
        auto bytes = wardrobe::read_picture_file(path);
        if (!bytes) return std::unexpected(bytes.error());
        skin::SkinModel chosen = skin::SkinModel::Wide;
        if (model) {
          chosen = *model;
        } else {
          auto pixels = skin::skin_pixels(*bytes);
          if (!pixels) return std::unexpected(AppearanceError::invalid_skin(pixels.error().message()));
          chosen = skin::looks_slim(*pixels) ? skin::SkinModel::Slim : skin::SkinModel::Wide;
        }
        const std::string name = path.has_filename() ? tervane_text::lossy_utf8(path.stem().native()) : std::string();
        return library.add(name, *bytes, chosen, skin::LocalFileSource{path});
      });
}

Result<skin::LibrarySkin> Appearance::replace_library_skin(std::string_view id, const std::filesystem::path& path) {
  return with_skin_library<skin::LibrarySkin>(
      [&](skin::SkinLibrary& library) -> skin::AppearanceResult<skin::LibrarySkin> {
        auto bytes = wardrobe::read_picture_file(path);
        if (!bytes) return std::unexpected(bytes.error());
        return library.replace(id, *bytes, skin::LocalFileSource{path});
      });
}

Result<void> Appearance::remove_library_skin(std::string_view id) {
  return with_skin_library<void>([&](skin::SkinLibrary& library) { return library.remove(id); });
}

Result<void> Appearance::rename_library_skin(std::string_view id, std::string_view name) {
  return with_skin_library<void>([&](skin::SkinLibrary& library) { return library.rename(id, name); });
}

Result<void> Appearance::reorder_library_skins(const std::vector<std::string>& ids) {
  return with_skin_library<void>([&](skin::SkinLibrary& library) { return library.reorder(ids); });
}

Result<void> Appearance::set_library_skin_cape(std::string_view id, skin::PairedCape cape) {
  return with_skin_library<void>([&](skin::SkinLibrary& library) { return library.set_cape(id, cape); });
}

Result<void> Appearance::set_library_skin_model(std::string_view id, skin::SkinModel model) {
  return with_skin_library<void>([&](skin::SkinLibrary& library) { return library.set_model(id, model); });
}

Result<WearOutcome> Appearance::wear_library_skin(accounts_service::Accounts& accounts, std::string_view key,
                                                  std::string_view id) {
  auto account = appearance_account(key);
  if (!account) return std::unexpected(account.error());
  if (account->kind == settings::AccountKind::ThirdParty) {
    return std::unexpected(ServiceError(AppearanceError::microsoft_required()));
  }
  auto picture = library_skin(id);
  if (!picture) return std::unexpected(picture.error());
  auto paired =
      with_skin_library<skin::PairedCape>([&](skin::SkinLibrary& library) -> skin::AppearanceResult<skin::PairedCape> {
        for (const auto& entry : library.entries()) {
          if (entry.id == id) return entry.cape;
        }
        return std::unexpected(AppearanceError::skin_not_in_library());
      });
  if (!paired) return std::unexpected(paired.error());
  return wear_library_skin_draft(accounts, key, id, picture->model, *paired, std::nullopt);
}

Result<WearOutcome> Appearance::wear_library_skin_draft(accounts_service::Accounts& accounts, std::string_view key,
                                                        std::string_view id, skin::SkinModel model,
                                                        const skin::PairedCape& cape,
                                                        const std::optional<std::filesystem::path>& replacement) {
  auto account = appearance_account(key);
  if (!account) return std::unexpected(account.error());
  if (account->kind == settings::AccountKind::ThirdParty) {
    return std::unexpected(ServiceError(AppearanceError::microsoft_required()));
  }
  auto picture = library_skin(id);
  if (!picture) return std::unexpected(picture.error());
  if (account->kind != settings::AccountKind::Microsoft) {
    std::optional<std::filesystem::path> cape_file;
    if (const auto& chosen = account->skin) {
      if (const auto* local = std::get_if<settings::LocalSkin>(&*chosen)) cape_file = local->cape;
    }
    auto stored = set_account_skin(key, settings::LocalSkin{model, picture->path, cape_file});
    if (!stored) return std::unexpected(stored.error());
    return WearOutcome{};
  }
  std::vector<std::uint8_t> png = std::move(picture->png);
  if (replacement) {
    auto bytes = wardrobe::read_skin_file(*replacement);
    if (!bytes) return std::unexpected(bytes.error());
    png = std::move(*bytes);
  }
  auto changed = change_account_appearance(accounts, key, skin::SkinUpload{std::move(png), model});
  if (!changed) return std::unexpected(changed.error());
  WearOutcome outcome{.online = true, .cape_failure = std::nullopt};
  if (cape.kind == skin::PairedCape::Kind::Keep) return outcome;
  std::optional<std::string> asked;
  if (cape.kind == skin::PairedCape::Kind::Cape) asked = cape.id;
  auto caped = change_account_appearance(accounts, key, skin::CapeChange{asked});
  if (!caped)
    outcome.cape_failure = WearOutcome::CapeFailure{.cape = std::move(asked), .error = std::move(caped.error())};
  return outcome;
}

Result<bool> Appearance::profile_wears_library_skin(accounts_service::Accounts& accounts, std::string_view key,
                                                    std::string_view id) {
  auto picture = library_skin(id);
  if (!picture) return std::unexpected(picture.error());
  auto profile = account_profile(accounts, key);
  if (!profile) return std::unexpected(profile.error());
  const skin::MojangSkin* worn = profile->active_skin();
  if (worn == nullptr) return false;
  auto online = client(true).skin_png(*worn);
  if (!online) return std::unexpected(ServiceError(std::move(online.error())));
  const auto ours = skin::skin_pixels(picture->png);
  const auto theirs = skin::skin_pixels(*online);
  return ours && theirs && *ours == *theirs;
}

}  // namespace tervane_core::appearance
