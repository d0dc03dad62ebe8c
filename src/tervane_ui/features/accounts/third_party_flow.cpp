// The Accounts page's third-party sign-in: the dialog, and the core work behind its requests.
#include <memory>
#include <utility>

#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/third_party_login/dialog.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::accounts {

using tervane_core::Result;
using tervane_core::accounts::yggdrasil::AuthServer;
using tervane_core::accounts_service::ThirdPartySignIn;
using tervane_ui::third_party_login::ThirdPartyDialog;
using tervane_ui::third_party_login::ThirdPartyIntent;
namespace tp_intent = tervane_ui::third_party_login::intent;

namespace {

using Service = std::shared_ptr<tervane_core::launcher_service::LauncherService>;

// Carries a third-party sign-in between dialog and core. The server list is read on a worker
// before the dialog opens; the dialog then sends intents, and both signing in and choosing a
// character run on a worker and end in `apply_sign_in`. That shows a failure, offers the
// characters, or closes the dialog and posts the toast. A pending number links the steps: the core
// gives it out with the characters and takes it back with a choice or an abandonment. Page, window
// and dialog may vanish meanwhile, so they are held as QPointers and tested before use.
void apply_sign_in(runtime::Task<Result<ThirdPartySignIn>> task, QPointer<ThirdPartyDialog> dialog, Service service) {
  task.when_finished([task, dialog, service]() mutable {
    auto outcome = task.take();
    // Two layers can fail: the job itself, or the sign-in inside it. A failed job is turned into
    // an ordinary error, so one path below handles both.
    Result<ThirdPartySignIn> result =
        outcome ? std::move(*outcome) : Result<ThirdPartySignIn>(std::unexpect, runtime::from_join(outcome.error()));
    if (!result) {
      if (dialog) dialog->failed(live::account_failure(result.error()));
      return;
    }
    if (auto* choose = std::get_if<tervane_core::accounts_service::Choose>(&*result)) {
      // No dialog left to choose in: the core would otherwise keep the live session until exit.
      if (!dialog || !dialog->characters_arrived(std::move(choose->characters), choose->pending)) {
        // Only the characters were moved out above, so the number can still be read.
        service->accounts().third_party_abandon(choose->pending);
      }
      return;
    }
    const auto& signed_in = std::get<tervane_core::accounts_service::SignedIn>(*result);
    if (dialog) dialog->request_close();
    // Posted even when the dialog is gone, since the account has been added all the same.
    toast::post(toast::Toast::success(i18n::current_loader().format("account-signed-in", {{"name", signed_in.name}})));
  });
}

}  // namespace

void Accounts::sign_in_third_party(QWidget* window) {
  if (window == nullptr || !has_worker() || !worker().service) return;
  QPointer<Accounts> self(this);
  QPointer<QWidget> host(window);
  auto task = worker().spawn([service = worker().service] { return service->accounts().auth_servers(); });
  runtime::answer<std::vector<AuthServer>>(
      std::move(task), this, [self, host](std::optional<std::vector<AuthServer>> servers) {
        if (!servers || !self || !host) return;
        // The callback must exist before the dialog it refers to, so both share this cell, filled
        // once the dialog is made.
        auto dialog = std::make_shared<QPointer<ThirdPartyDialog>>();
        auto send = [self, host, dialog](ThirdPartyIntent intent) {
          if (self) self->third_party_intent(*dialog, std::move(intent), host);
        };
        auto* made = new ThirdPartyDialog(std::move(send), std::move(*servers));
        *dialog = made;
        ThirdPartyDialog::open(made, host);
      });
}

void Accounts::third_party_intent(QPointer<ThirdPartyDialog> dialog, ThirdPartyIntent intent, QPointer<QWidget> window) {
  if (!has_worker() || !worker().service) return;
  auto service = worker().service;
  if (auto* abandon = std::get_if<tp_intent::Abandon>(&intent)) {
    // Runs directly on the calling thread, with no result to show.
    service->accounts().third_party_abandon(abandon->pending);
    return;
  }
  if (std::holds_alternative<tp_intent::ManageServers>(intent)) {
    if (window) manage_servers(window);
    return;
  }
  if (auto* sign_in = std::get_if<tp_intent::SignIn>(&intent)) {
    // The job takes its own copy of the service pointer, which keeps the service alive until the
    // call returns.
    apply_sign_in(worker().spawn([service, request = std::move(*sign_in)] {
                    return service->accounts().third_party_sign_in(request.address, request.login, request.password);
                  }),
                  dialog, service);
  } else if (auto* choose = std::get_if<tp_intent::Choose>(&intent)) {
    apply_sign_in(worker().spawn([service, chosen = *choose] {
                    return service->accounts().third_party_choose(chosen.pending, chosen.profile);
                  }),
                  dialog, service);
  }
}

}  // namespace tervane_ui::features::accounts
