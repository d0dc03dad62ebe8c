#include "tervane_core/appearance/profiles.hpp"

#include <algorithm>

#include "tervane_core/accounts_service/injector.hpp"
#include "tervane_core/appearance/skin/server.hpp"
#include "tervane_core/appearance/skin/textures.hpp"
#include "tervane_core/appearance/wardrobe.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_core/settings/settings_error.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::appearance {
namespace {

using skin::AppearanceError;
using Kind = skin::AppearanceError::Kind;
using tervane_transfer::HttpMethod;

constexpr auto fresh_for = std::chrono::seconds(60);

bool passing(const AppearanceError& error) { return error.transient(); }

}  // namespace

// --- ProfileState ---

void ProfileState::token(std::string_view text) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  hasher.update(text);
  auto digest = std::move(hasher).finish();
  if (token_digest.size() == 32 && token_digest == digest) return;
  token_digest = std::move(digest);
  profile.reset();
  last_read.reset();
  if (failure && failure->second.kind() == Kind::InvalidToken) failure.reset();
}

std::optional<AppearanceError> ProfileState::blocked(Instant now) const {
  if (failure && now < failure->first) return failure->second;
  return std::nullopt;
}

void ProfileState::failed_read(const AppearanceError& error, Instant now) {
  failure.emplace(now + error.retry_delay(), error);
}

void ProfileState::failed_write(const AppearanceError& error, Instant now) {
  switch (error.kind()) {
    case Kind::InvalidToken:
    case Kind::RateLimited:
    case Kind::RetryAfter:
    case Kind::Request: failure.emplace(now + error.retry_delay(), error); return;
    case Kind::Refused:
      if (error.status() >= 500 && error.status() <= 599) {
        failure.emplace(now + error.retry_delay(), error);
        return;
      }
      break;
    default: break;
  }
  failure.reset();
}

// --- Profiles ---

std::shared_ptr<Profiles::Slot> Profiles::slot(const std::string& key) {
  tervane_runtime::MutexLock lock(lock_);
  auto& slot = slots_[key];
  if (!slot) slot = std::make_shared<Slot>();
  return slot;
}

bool Profiles::is_current(const std::string& key, const std::shared_ptr<Slot>& slot) {
  tervane_runtime::MutexLock lock(lock_);
  const auto found = slots_.find(key);
  return found != slots_.end() && found->second == slot;
}

void Profiles::remove(std::string_view key) {
  tervane_runtime::MutexLock lock(lock_);
  if (const auto found = slots_.find(key); found != slots_.end()) slots_.erase(found);
}

// --- Appearance ---

Appearance::Appearance(AppearanceParts parts)
    : parts_(std::move(parts)), textures_(parts_.layout.root() / "cache" / "skin-textures") {
  if (!parts_.now) parts_.now = [] { return std::chrono::steady_clock::now(); };
}

skin::MojangClient Appearance::client(bool cached) {
  return skin::MojangClient(*parts_.network.transport(), skin::MojangHosts::of(parts_.endpoints),
                            cached ? &textures_ : nullptr);
}

skin::AppearanceResult<void> validate_profile(const settings::AccountEntry& account,
                                              const skin::MojangProfile& profile) {
  std::optional<accounts::ProfileId> own;
  if (!account.uuid) {
    own = accounts::ProfileId::offline(account.name);
  } else if (auto parsed = accounts::ProfileId::parse(*account.uuid)) {
    own = *parsed;
  } else {
    return std::unexpected(AppearanceError::unexpected("invalid account id"));
  }
  const auto theirs = accounts::ProfileId::parse(profile.id);
  if (!theirs) return std::unexpected(AppearanceError::unexpected("invalid profile id"));
  if (*theirs != *own) return std::unexpected(AppearanceError::unexpected("profile belongs to another account"));
  return {};
}

Result<settings::AccountEntry> Appearance::appearance_account(std::string_view key) {
  const auto copy = parts_.settings->snapshot();
  for (const auto& entry : copy.accounts) {
    if (entry.key() == key) return entry;
  }
  return std::unexpected(ServiceError(settings::SettingsError::no_account(std::string(key))));
}

Result<std::pair<settings::AccountEntry, std::string>> Appearance::appearance_token(
    accounts_service::Accounts& accounts, std::string_view key) {
  auto account = appearance_account(key);
  if (!account) return std::unexpected(account.error());
  if (account->kind != settings::AccountKind::Microsoft) {
    return std::unexpected(ServiceError(AppearanceError::microsoft_required()));
  }
  auto session = accounts.microsoft_session(*account, false);
  if (!session) return std::unexpected(session.error());
  return std::pair{std::move(*account), session->access_token};
}

Result<skin::MojangProfile> Appearance::read_appearance_profile(accounts_service::Accounts& accounts,
                                                                std::string_view key, bool strict) {
  const std::string owned(key);
  const auto slot = profiles_.slot(owned);
  std::uint64_t before = 0;
  {
    tervane_runtime::MutexLock lock(slot->lock);
    before = slot->state.generation;
  }
  tervane_runtime::MutexLock lock(slot->lock);
  ProfileState& state = slot->state;
  auto token = appearance_token(accounts, key);
  if (!token) return std::unexpected(token.error());
  state.token(token->second);
  if (auto blocked = state.blocked(now())) {
    if (!strict && passing(*blocked) && state.profile) return state.profile->second;
    return std::unexpected(ServiceError(std::move(*blocked)));
  }
  if (state.generation > before && state.last_read && state.profile) return state.profile->second;
  if (!strict && state.profile && now() - state.profile->first < fresh_for) return state.profile->second;

  auto outcome = [&]() -> skin::AppearanceResult<skin::MojangProfile> {
    auto body = client(false).send(HttpMethod::Get, "", token->second, std::nullopt);
    if (!body) return std::unexpected(body.error());
    auto profile = skin::parse_profile(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
    if (!profile) return std::unexpected(AppearanceError::unexpected(profile.error()));
    if (auto valid = validate_profile(token->first, *profile); !valid) return std::unexpected(valid.error());
    return std::move(*profile);
  }();
  if (!profiles_.is_current(owned, slot)) return std::unexpected(ServiceError::cancelled());
  const Instant finished = now();
  if (outcome) {
    state.failure.reset();
    state.generation += 1;
    state.last_read = finished;
    state.profile.emplace(finished, *outcome);
    return std::move(*outcome);
  }
  state.failed_read(outcome.error(), finished);
  if (!strict && passing(outcome.error()) && state.profile) return state.profile->second;
  return appearance_answer(accounts, key, std::move(outcome));
}

Result<skin::MojangProfile> Appearance::account_profile(accounts_service::Accounts& accounts, std::string_view key) {
  return read_appearance_profile(accounts, key, false);
}

Result<std::pair<skin::MojangProfile, std::optional<AppearanceError>>> Appearance::account_profile_snapshot(
    accounts_service::Accounts& accounts, std::string_view key) {
  auto profile = account_profile(accounts, key);
  if (!profile) return std::unexpected(profile.error());
  const auto slot = profiles_.slot(std::string(key));
  std::optional<AppearanceError> blocking;
  {
    tervane_runtime::MutexLock lock(slot->lock);
    blocking = slot->state.blocked(now());
  }
  if (blocking && !passing(*blocking)) blocking.reset();
  return std::pair{std::move(*profile), std::move(blocking)};
}

Result<skin::MojangProfile> Appearance::refresh_account_profile(accounts_service::Accounts& accounts,
                                                                std::string_view key,
                                                                const tervane_transfer::CancellationToken& token) {
  if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
  // The read owns what it uses: it may finish after a cancelled caller has gone.
  return network::read_unless_cancelled(token, parts_.network.executor(),
                                        [self = shared_from_this(), accounts = &accounts, key = std::string(key)] {
                                          return self->read_appearance_profile(*accounts, key, true);
                                        });
}

Result<void> Appearance::set_account_skin(std::string_view key, std::optional<settings::SkinChoice> choice) {
  if (choice) {
    if (auto checked = skin::textures::check(*choice); !checked) return std::unexpected(ServiceError(checked.error()));
  }
  if (auto stored = parts_.settings->lock()->set_account_skin(key, std::move(choice)); !stored) {
    return std::unexpected(ServiceError(std::move(stored.error())));
  }
  return {};
}

Result<std::shared_ptr<const skin::Signer>> Appearance::skin_signer() {
  tervane_runtime::MutexLock lock(signer_lock_);
  if (signer_) return signer_;
  auto made = skin::Signer::load_or_create(parts_.layout.root() / "skin-server.pem", parts_.signer_bits);
  if (!made) return std::unexpected(ServiceError::io(made.error().message()));
  signer_ = *made;
  return signer_;
}

// --- Changes ---

bool reply_matches_change(const skin::AppearanceChange& change, const skin::MojangProfile& reply,
                          const skin::MojangProfile* earlier) {
  if (const auto* upload = std::get_if<skin::SkinUpload>(&change)) {
    const skin::MojangSkin* now_worn = reply.active_skin();
    if (now_worn == nullptr || now_worn->variant != upload->model) return false;
    const skin::MojangSkin* before = earlier ? earlier->active_skin() : nullptr;
    if (before == nullptr || before->id != now_worn->id || before->url != now_worn->url) return true;
    return before->variant != upload->model;
  }
  if (std::holds_alternative<skin::ResetSkin>(change)) return reply.active_skin() == nullptr;
  const auto& cape = std::get<skin::CapeChange>(change);
  const skin::MojangCape* worn = reply.active_cape();
  if (cape.id) return worn != nullptr && worn->id == *cape.id;
  return worn == nullptr;
}

Result<skin::AppearanceUpdate> Appearance::change_account_appearance(accounts_service::Accounts& accounts,
                                                                     std::string_view key,
                                                                     const skin::AppearanceChange& change) {
  if (const auto* cape = std::get_if<skin::CapeChange>(&change); cape && cape->id) {
    auto profile = account_profile(accounts, key);
    if (!profile) return std::unexpected(profile.error());
    const bool owned = std::any_of(profile->capes.begin(), profile->capes.end(),
                                   [&](const skin::MojangCape& c) { return c.id == *cape->id; });
    if (!owned) return std::unexpected(ServiceError(AppearanceError::cape_not_owned()));
  }
  const std::string owned_key(key);
  const auto slot = profiles_.slot(owned_key);
  tervane_runtime::MutexLock lock(slot->lock);
  ProfileState& state = slot->state;
  auto token = appearance_token(accounts, key);
  if (!token) return std::unexpected(token.error());
  state.token(token->second);
  if (auto blocked = state.blocked(now())) return std::unexpected(ServiceError(std::move(*blocked)));
  auto outcome = client(false).change_validated(token->second, change);
  if (!profiles_.is_current(owned_key, slot)) return std::unexpected(ServiceError::cancelled());
  if (!outcome) {
    state.failed_write(outcome.error(), now());
  } else {
    state.failure.reset();
    if (const auto* reply = std::get_if<skin::MojangProfile>(&*outcome)) {
      const skin::MojangProfile* earlier = state.profile ? &state.profile->second : nullptr;
      if (validate_profile(token->first, *reply) && reply_matches_change(change, *reply, earlier)) {
        state.profile.emplace(now(), *reply);
      }
    }
  }
  return appearance_answer(accounts, key, std::move(outcome));
}

Result<skin::AppearanceUpdate> Appearance::upload_account_skin_file(accounts_service::Accounts& accounts,
                                                                    std::string_view key,
                                                                    const std::filesystem::path& path,
                                                                    skin::SkinModel model) {
  auto bytes = wardrobe::read_skin_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  return change_account_appearance(accounts, key, skin::SkinUpload{std::move(*bytes), model});
}

Result<skin::AppearanceUpdate> Appearance::change_account_skin_model(accounts_service::Accounts& accounts,
                                                                     std::string_view key, skin::SkinModel model) {
  auto profile = account_profile(accounts, key);
  if (!profile) return std::unexpected(profile.error());
  const skin::MojangSkin* worn = profile->active_skin();
  if (worn == nullptr || worn->variant == model) return std::unexpected(ServiceError(AppearanceError::no_profile()));
  auto picture = client(true).skin_png(*worn);
  if (!picture) return std::unexpected(ServiceError(std::move(picture.error())));
  return change_account_appearance(accounts, key, skin::SkinUpload{std::move(*picture), model});
}

Result<skin::MojangProfile> Appearance::confirm_account_appearance(accounts_service::Accounts& accounts,
                                                                   std::string_view key,
                                                                   const tervane_transfer::CancellationToken& token) {
  const auto deadline = std::chrono::steady_clock::now() + parts_.confirm_delay;
  for (;;) {
    if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    // A pause of the task does not end the wait early; only cancelling does.
    if (token.sleep_for(left) == tervane_transfer::CancellationToken::Sleep::Cancelled) {
      return std::unexpected(ServiceError::cancelled());
    }
    if (token.is_paused()) token.wait_resumed();
  }
  return refresh_account_profile(accounts, key, token);
}

// --- The accounts service's link ---

Result<accounts::AuthSession> Appearance::offline_skin_session(const settings::AccountEntry& entry) {
  auto profile = entry.profile();
  if (!profile) return std::unexpected(ServiceError(settings::SettingsError::profile(profile.error())));
  accounts::AuthSession session = profile->session();
  if (!entry.skin) return session;
  const auto without_skin = [&](const std::string& reason) {
    return std::move(session).with_notes({"the skin was not loaded: " + reason});
  };
  auto loaded = skin::textures::load(parts_.network.fetcher(), *entry.skin, profile->name, parts_.endpoints);
  if (!loaded) return without_skin(loaded.error().message());
  auto signer = skin_signer();
  if (!signer) return without_skin(signer.error().message());
  auto chain = parts_.network.chain();
  if (!chain) return without_skin(chain.error().message());
  auto agent =
      accounts_service::injector::ensure(parts_.network.fetcher(), *chain, parts_.endpoints, parts_.layout.injector());
  if (!agent) return without_skin(agent.error().message());
  auto server = skin::LocalSkinServer::start(profile->name, profile->id, std::move(*loaded), *signer);
  if (!server) return without_skin(server.error().message());
  const std::string root = (*server)->api_root();
  return std::move(session)
      .with_injection(accounts::Injection{agent->path, root, std::nullopt})
      .with_keepalive(accounts::Keepalive::hold(std::move(*server)));
}

void Appearance::forget(std::string_view key) { profiles_.remove(key); }

}  // namespace tervane_core::appearance
