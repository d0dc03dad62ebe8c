/*
 * Carries out one wardrobe action on a worker and brings the result back to the wardrobe on the
 * page. `run_wardrobe_action` maps the action to core calls and returns a failure or an outcome,
 * whose `confirm` asks for the profile to be read back and whose `retry` names a part that failed.
 * `run_wardrobe` spawns it and `wardrobe_ran` reports the result, starting a second task when a
 * read is due. Viewers are looked up again by key and serial after each task, since they may have
 * gone meanwhile. `wardrobe_runs_` rises once per run and must fall once on whichever path ends
 * it.
 */
#include "tervane_ui/features/accounts/wardrobe_work.hpp"

#include <QPointer>
#include <memory>
#include <type_traits>
#include <variant>

#include "tervane_core/appearance/profiles.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

namespace tervane_ui::features::accounts {

namespace skin = tervane_core::appearance::skin;
namespace action = wardrobe::action;
using tervane_core::Result;
using tervane_core::ServiceError;
using tervane_core::appearance::WearOutcome;

namespace {

// `library_changed` makes `wardrobe_ran` list the library again although the action failed.
RunFailure failed(ServiceError error, bool library_changed = false) {
  return RunFailure{.error = std::move(error), .library_changed = library_changed};
}

// A cape that failed after the skin was put on does not fail the whole action: the outcome
// succeeds and carries a `Cape` action for just that cape, with its error, as the retry. Only an
// online change asks for confirmation.
RunResult worn(Result<WearOutcome> outcome) {
  if (!outcome) return std::unexpected(failed(std::move(outcome.error())));
  RunOutcome ran{.retry = std::nullopt, .confirm = outcome->online};
  if (outcome->cape_failure.has_value()) {
    WearOutcome::CapeFailure& cape = outcome->cape_failure.value();
    ran.retry.emplace(action::Cape{.id = std::move(cape.cape)}, std::move(cape.error));
  }
  return ran;
}

RunResult library_step(Result<void> done) {
  if (!done) return std::unexpected(failed(std::move(done.error())));
  return RunOutcome{};
}

// Applies the skin first and the cape second. An error before anything was changed fails the
// action; a cape error after a skin change becomes a retry, so that the accepted skin is still
// reported and read back.
RunResult apply_current(tervane_core::launcher_service::LauncherService& service, const std::string& key,
                        const action::ApplyCurrent& apply) {
  auto& appearance = service.appearance();
  bool skin_changed = false;
  // The upload carries the model along, so a changed model needs a call of its own only when there
  // is no new texture.
  if (apply.texture) {
    auto sent = appearance.upload_account_skin_file(service.accounts(), key, *apply.texture, apply.model);
    if (!sent) return std::unexpected(failed(std::move(sent.error())));
    skin_changed = true;
  } else if (apply.model_changed) {
    // The core refuses a change to the model already worn; that is no change, not a failure.
    auto profile = appearance.account_profile(service.accounts(), key);
    if (!profile) return std::unexpected(failed(std::move(profile.error())));
    const skin::MojangSkin* active = profile->active_skin();
    // Without an active skin there is no model to change, so nothing is sent and `skin_changed`
    // stays false.
    if (active != nullptr && active->variant != apply.model) {
      auto sent = appearance.change_account_skin_model(service.accounts(), key, apply.model);
      if (!sent) return std::unexpected(failed(std::move(sent.error())));
      skin_changed = true;
    }
  }
  RunOutcome ran{.retry = std::nullopt, .confirm = skin_changed};
  // `Keep` leaves the worn cape alone even when `cape_changed` is set.
  if (!apply.cape_changed || apply.cape.kind == skin::PairedCape::Kind::Keep) return ran;
  // Stays empty for a kind other than `Cape`, and is sent that way.
  std::optional<std::string> cape;
  if (apply.cape.kind == skin::PairedCape::Kind::Cape) cape = apply.cape.id;
  auto caped = appearance.change_account_appearance(service.accounts(), key, skin::CapeChange{cape});
  if (caped) {
    ran.confirm = true;
  } else if (skin_changed) {
    // For example, a texture is accepted and the cape refused: `confirm` is already true and the
    // retry holds only the cape. With no skin change before it, the same refusal is a plain
    // failure.
    ran.retry.emplace(action::Cape{.id = std::move(cape)}, std::move(caped.error()));
  } else {
    return std::unexpected(failed(std::move(caped.error())));
  }
  return ran;
}

}  // namespace

// Runs on the worker, so it works only with the service and its arguments and leaves the page
// alone.
RunResult run_wardrobe_action(tervane_core::launcher_service::LauncherService& service, const std::string& key,
                              const wardrobe::WardrobeAction& request) {
  auto& appearance = service.appearance();
  return std::visit(
      [&](const auto& act) -> RunResult {
        using A = std::decay_t<decltype(act)>;
        // Nothing to change here; `wardrobe_ran` recognises the action and reads the profile.
        if constexpr (std::is_same_v<A, action::Reload>) {
          return RunOutcome{};
        } else if constexpr (std::is_same_v<A, action::Import>) {
          // Tells a failure with nothing imported from one that left files behind. With three
          // paths and a bad third, two are in the library and the failure reports it as changed;
          // with a bad first, it does not.
          bool imported = false;
          for (const auto& path : act.paths) {
            // The first bad file ends the import; those before it stay in the library.
            auto added = appearance.import_library_skin(path, std::nullopt);
            if (!added) return std::unexpected(failed(std::move(added.error()), imported));
            imported = true;
          }
          return RunOutcome{};
        } else if constexpr (std::is_same_v<A, action::SaveCurrent>) {
          auto saved = appearance.save_account_skin(service.accounts(), key);
          if (!saved) return std::unexpected(failed(std::move(saved.error())));
          return RunOutcome{};
        } else if constexpr (std::is_same_v<A, action::Wear>) {
          return worn(appearance.wear_library_skin(service.accounts(), key, act.id));
        } else if constexpr (std::is_same_v<A, action::ResetSkin>) {
          auto reset = appearance.change_account_appearance(service.accounts(), key, skin::ResetSkin{});
          if (!reset) return std::unexpected(failed(std::move(reset.error())));
          // An accepted change to the account is read back, unlike the library steps.
          return RunOutcome{.retry = std::nullopt, .confirm = true};
        } else if constexpr (std::is_same_v<A, action::Cape>) {
          auto caped = appearance.change_account_appearance(service.accounts(), key, skin::CapeChange{act.id});
          if (!caped) return std::unexpected(failed(std::move(caped.error())));
          return RunOutcome{.retry = std::nullopt, .confirm = true};
        } else if constexpr (std::is_same_v<A, action::SetModel>) {
          return library_step(appearance.set_library_skin_model(act.id, act.model));
        } else if constexpr (std::is_same_v<A, action::Reorder>) {
          return library_step(appearance.reorder_library_skins(act.ids));
        } else if constexpr (std::is_same_v<A, action::Remove>) {
          return library_step(appearance.remove_library_skin(act.id));
        } else if constexpr (std::is_same_v<A, action::Rename>) {
          return library_step(appearance.rename_library_skin(act.id, act.name));
        } else if constexpr (std::is_same_v<A, action::ReplaceTexture>) {
          auto replaced = appearance.replace_library_skin(act.id, act.path);
          if (!replaced) return std::unexpected(failed(std::move(replaced.error())));
          return RunOutcome{};
        } else if constexpr (std::is_same_v<A, action::SetLibraryCape>) {
          return library_step(appearance.set_library_skin_cape(act.id, act.cape));
        } else if constexpr (std::is_same_v<A, action::SaveDraft>) {
          // A new picture gives the skin a new id; the model and cape go on that one.
          std::string id = act.id;
          bool changed = false;
          if (act.texture) {
            auto replaced = appearance.replace_library_skin(id, *act.texture);
            if (!replaced) return std::unexpected(failed(std::move(replaced.error())));
            id = replaced->id;
            changed = true;
          }
          // Reports the library as changed only if the picture was replaced above, since the
          // failing step itself is the first one otherwise.
          if (auto modelled = appearance.set_library_skin_model(id, act.model); !modelled) {
            return std::unexpected(failed(std::move(modelled.error()), changed));
          }
          // At this point the model has been set, so a failure here reports a changed library with
          // or without a new picture.
          if (auto caped = appearance.set_library_skin_cape(id, act.cape); !caped) {
            return std::unexpected(failed(std::move(caped.error()), true));
          }
          return RunOutcome{};
        } else if constexpr (std::is_same_v<A, action::WearDraft>) {
          return worn(
              appearance.wear_library_skin_draft(service.accounts(), key, act.id, act.model, act.cape, act.texture));
        } else {
          // The last branch names its type, so an action added to the variant does not compile
          // until it gets a branch of its own.
          static_assert(std::is_same_v<A, action::ApplyCurrent>);
          return apply_current(service, key, act);
        }
      },
      request);
}

// Asks whether the profile wears the given library skin, in a way the token can cut short. The
// callable shares ownership of the appearance object and copies key and id, but only borrows the
// accounts, so the service must stay alive while it runs.
Result<bool> verified(tervane_core::launcher_service::LauncherService& service, const std::string& key,
                      const std::string& id, const tervane_transfer::CancellationToken& token) {
  return tervane_core::network::read_unless_cancelled(
      token, service.network().executor(),
      [appearance = service.appearance().shared_from_this(), accounts = &service.accounts(), key, id] {
        return appearance->profile_wears_library_skin(*accounts, key, id);
      });
}

// --- The page's side ---

void Accounts::run_wardrobe(const std::string& key, std::uint64_t serial, const wardrobe::WardrobeAction& action,
                            QWidget* window) {
  static_cast<void>(window);
  const AccountViewer* viewer = viewer_of(key, serial);
  // Leaves before the counter is raised, so these early exits owe no decrement.
  if (viewer == nullptr || !has_worker() || !worker().service) return;
  // The task gets copies of the service handle, key and action and no pointer to the page's side,
  // so it can finish after `Accounts` is gone.
  auto task = worker().spawn(
      [service = worker().service, key, action] { return run_wardrobe_action(*service, key, action); });
  ++wardrobe_runs_;
  QPointer<Accounts> self(this);
  // The token is taken from the viewer now, because the viewer may no longer be found when the
  // task ends.
  task.when_finished([task, self, key, serial, action, token = viewer->cancel]() mutable {
    // Two layers of error: the outer one means the task itself did not deliver and is turned into
    // a `RunFailure`, the inner one is the action's own result.
    auto outcome = task.take();
    RunResult ran = outcome ? std::move(*outcome)
                            : RunResult(std::unexpect, failed(runtime::from_join(outcome.error())));
    if (self) self->wardrobe_ran(key, serial, action, std::move(ran), token);
  });
}

// Does nothing when no viewer matches both key and serial, so a late result does not reach another
// account's wardrobe.
void Accounts::wardrobe_finished(const std::string& key, std::uint64_t serial, const wardrobe::WardrobeAction& action,
                                 std::optional<live::AccountFailure> failure) {
  AccountViewer* viewer = viewer_of(key, serial);
  if (viewer == nullptr || !viewer->wardrobe) return;
  viewer->wardrobe->finished(action, std::move(failure));
}

// Settles the first task's result: a failure ends the run, while a full or partial success goes on
// to decide whether the profile has to be read. Rename ends after listing the library, Reload goes
// on to a plain read, and an online Wear to a confirming one.
void Accounts::wardrobe_ran(const std::string& key, std::uint64_t serial, const wardrobe::WardrobeAction& action,
                            RunResult ran, const std::shared_ptr<tervane_transfer::CancellationToken>& token) {
  if (!ran) {
    wardrobe_finished(key, serial, action, live::account_failure(ran.error().error));
    // The library moved under the wardrobe before the failure: show it as it is now.
    if (ran.error().library_changed) list_wardrobe(key, serial, false);
    --wardrobe_runs_;
    return;
  }
  // A partial success is reported in place of `wardrobe_finished`, yet still goes on to the read
  // below when the skin change asks for it.
  if (ran->retry) {
    AccountViewer* viewer = viewer_of(key, serial);
    if (viewer != nullptr && viewer->wardrobe) {
      const auto& [retry, error] = ran->retry.value();
      viewer->wardrobe->partially_finished(action, retry, live::account_failure(error));
    }
  } else {
    wardrobe_finished(key, serial, action, std::nullopt);
  }
  const bool reload = std::holds_alternative<wardrobe::action::Reload>(action);
  const bool wears = std::holds_alternative<wardrobe::action::Wear>(action) ||
                     std::holds_alternative<wardrobe::action::WearDraft>(action);
  bool read_profile = ran->confirm || reload;
  if (!ran->confirm && !reload) {
    list_wardrobe(key, serial, false);
    // An offline account's skin choice changed: the rows carry it.
    if (wears) emit_event({AccountsEvent::Kind::ListChanged, {}});
    // A Microsoft wardrobe waits for a read after every accepted change; one that changed
    // nothing gets a plain reload so it does not wait for ever.
    const AccountViewer* viewer = viewer_of(key, serial);
    if (viewer != nullptr && viewer->wardrobe && viewer->wardrobe->online() && wardrobe::online_change(action)) {
      // `confirm` stays false here, so the task below does the plain read and not the confirming
      // one.
      viewer->wardrobe->settled();
      read_profile = true;
    }
  }
  // No second task follows, so the run is counted down here.
  if (!read_profile) {
    --wardrobe_runs_;
    return;
  }
  std::optional<std::string> expected;
  if (const AccountViewer* viewer = viewer_of(key, serial); viewer != nullptr && viewer->wardrobe) {
    if (const auto& pending = viewer->wardrobe->pending()) {
      if (const auto* wear = std::get_if<wardrobe::action::Wear>(&*pending)) expected = wear->id;
      const auto* draft = std::get_if<wardrobe::action::WearDraft>(&*pending);
      // A draft with its own texture does not look like the library skin under that id, so
      // comparing the two would mislead. `expected` then stays empty and the verdict `Undecided`.
      if (draft != nullptr && !draft->texture) expected = draft->id;
    }
  }
  using Read = Result<std::pair<skin::MojangProfile, std::optional<bool>>>;
  auto task = worker().spawn([service = worker().service, key, expected, token, confirm = ran->confirm]() -> Read {
    auto& appearance = service->appearance();
    // Only the confirming read takes the token; the plain read runs to its end.
    auto profile = confirm ? appearance.confirm_account_appearance(service->accounts(), key, *token)
                           : appearance.read_appearance_profile(service->accounts(), key, true);
    if (!profile) return std::unexpected(std::move(profile.error()));
    std::optional<bool> wears;
    if (expected) {
      auto check = confirm ? verified(*service, key, *expected, *token)
                           : appearance.profile_wears_library_skin(service->accounts(), key, *expected);
      // A failed check fails the whole read, so the profile already fetched is dropped with it.
      if (!check) return std::unexpected(std::move(check.error()));
      wears = *check;
    }
    return std::pair{std::move(*profile), wears};
  });
  QPointer<Accounts> self(this);
  task.when_finished([task, self, key, serial, confirm = ran->confirm]() mutable {
    auto outcome = task.take();
    Read read = outcome ? std::move(*outcome) : Read(std::unexpect, runtime::from_join(outcome.error()));
    if (!self) return;
    // Counted down before the cancellation test, so the silent return below does not leave the run
    // open. If `self` is gone, the counter went with it.
    --self->wardrobe_runs_;
    // The viewer went (its token fired): the run ends without a word.
    if (confirm && !read && read.error().is(ServiceError::Kind::Cancelled)) return;
    // Starts out as an error only because it needs some state; both branches below overwrite it.
    // `wears` remains `Undecided` if the read failed or nothing was expected.
    std::expected<skin::MojangProfile, live::AccountFailure> profile(std::unexpect);
    wardrobe::Wears wears = wardrobe::Wears::Undecided;
    if (read) {
      profile = std::move(read->first);
      if (read->second) wears = *read->second ? wardrobe::Wears::Yes : wardrobe::Wears::No;
    } else {
      profile = std::unexpected(live::account_failure(read.error()));
    }
    if (AccountViewer* viewer = self->viewer_of(key, serial); viewer != nullptr && viewer->wardrobe) {
      viewer->wardrobe->confirmed(std::move(profile), wears);
    }
    // The last argument is true after a confirming read even if that read failed, but after a
    // plain one only if it succeeded.
    self->list_wardrobe(key, serial, confirm || read.has_value());
    self->load_look(key, serial);
  });
}

}  // namespace tervane_ui::features::accounts
