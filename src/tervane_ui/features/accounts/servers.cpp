/*
 * Runs the auth server dialog of the Accounts page: service calls go to the worker, and their
 * answers come back through guarded pointers, as the dialog or window may close meanwhile. Opening
 * reads the rows first and builds the dialog once they are there; from then on the dialog sends
 * its wishes as intents. Adding and removing answer with a newly read list for the dialog, while
 * locating hands back just the server found.
 */
#include "tervane_ui/features/accounts/servers.hpp"

#include <algorithm>
#include <utility>

#include "tervane_core/accounts/yggdrasil/server.hpp"
#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/launcher_service/account_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::accounts {

using tervane_core::Result;
using tervane_core::accounts::yggdrasil::AuthServer;
using tervane_ui::auth_servers::ServerIntent;
using tervane_ui::auth_servers::ServerRow;
using tervane_ui::auth_servers::ServersDialog;
using Rows = std::vector<ServerRow>;

// Called here from worker jobs, so it touches the service and no widget. The accounts come from
// one snapshot, so every row is counted against the same settings.
std::vector<ServerRow> server_rows(tervane_core::launcher_service::LauncherService& service) {
  const auto settings = service.settings()->snapshot();
  const std::string builtin = tervane_core::accounts::yggdrasil::little_skin(service.endpoints()).address;
  Rows rows;
  for (const AuthServer& server : service.accounts().auth_servers()) {
    // Accounts match by exact address, and one without a server counts for no row. Two accounts at
    // the same address give its row 2.
    const auto signed_in = std::ranges::count_if(
        settings.accounts, [&](const auto& account) { return account.server && *account.server == server.address; });
    rows.push_back(ServerRow{.url = server.address,
                             .name = server.name.value_or(server.address),
                             .accounts = static_cast<std::size_t>(signed_in),
                             .builtin = server.address == builtin});
  }
  return rows;
}

void finish_server_change(QPointer<ServersDialog> dialog, QPointer<QWidget> window,
                          runtime::Task<Result<Rows>> task, const std::string& toast_text) {
  task.when_finished([task, dialog, window, toast_text]() mutable {
    auto outcome = task.take();
    // Two kinds of failure fold into one result: the job itself failing, turned into an error by
    // `from_join`, and the error the service returned.
    Result<Rows> result = outcome ? std::move(*outcome) : Result<Rows>(std::unexpect, runtime::from_join(outcome.error()));
    if (!result) {
      // A failure is told in the dialog alone; if that has closed, it ends here without a toast.
      if (dialog) dialog->change_failed(live::account_failure(result.error()));
      return;
    }
    // The toast belongs to the window: once it has gone there is no one to tell.
    if (!window) return;
    // A closed dialog does not hold back the toast, since the change was made all the same.
    if (dialog) dialog->listed(std::move(*result));
    toast::post(toast::Toast::success(toast_text));
  });
}

void Accounts::manage_servers(QWidget* window) {
  if (window == nullptr || !has_worker() || !worker().service) return;
  QPointer<Accounts> self(this);
  QPointer<QWidget> host(window);
  auto task = worker().spawn([service = worker().service] { return server_rows(*service); });
  runtime::answer<Rows>(std::move(task), this, [self, host](std::optional<Rows> rows) {
    if (!rows || !self || !host) return;
    // The callback has to exist before the dialog it names, so both share this holder, which is
    // null until the assignment below fills it. Capturing a plain pointer by value here would
    // leave the callback with null for good.
    auto dialog = std::make_shared<QPointer<ServersDialog>>();
    auto send = [self, host, dialog](ServerIntent intent) {
      if (self) self->server_intent(*dialog, host, std::move(intent));
    };
    auto* made = new ServersDialog(std::move(send), std::move(*rows));
    *dialog = made;
    ServersDialog::open(made, host);
  });
}

void Accounts::server_intent(QPointer<ServersDialog> dialog, QPointer<QWidget> window, ServerIntent intent) {
  if (!has_worker() || !worker().service) return;
  auto service = worker().service;
  if (auto* locate = std::get_if<auth_servers::intent::Locate>(&intent)) {
    auto task = worker().spawn([service, typed = locate->address]() -> Result<AuthServer> {
      return tervane_core::launcher_service::locate_auth_server(*service, typed);
    });
    task.when_finished([task, dialog]() mutable {
      auto outcome = task.take();
      Result<AuthServer> result =
          outcome ? std::move(*outcome) : Result<AuthServer>(std::unexpect, runtime::from_join(outcome.error()));
      // The dialog is the one taker of this answer, so without it both outcomes are dropped.
      if (!dialog) return;
      if (result) {
        dialog->located(*result);
      } else {
        dialog->located(std::unexpected(live::account_failure(result.error())));
      }
    });
  } else if (auto* add = std::get_if<auth_servers::intent::Add>(&intent)) {
    std::string toast_text = i18n::current_loader().format(
        "account-server-added", {{"name", add->server.name.value_or(add->server.address)}});
    // The job takes its own copy of the server, because `add` points into `intent`, which ends
    // with this call.
    auto task = worker().spawn([service, server = add->server]() -> Result<Rows> {
      if (auto added = service->accounts().add_auth_server(server); !added) return std::unexpected(added.error());
      return server_rows(*service);
    });
    finish_server_change(dialog, window, std::move(task), toast_text);
  } else if (auto* remove = std::get_if<auth_servers::intent::Remove>(&intent)) {
    auto task = worker().spawn([service, url = remove->url]() -> Result<Rows> {
      if (auto removed = service->accounts().remove_auth_server(url); !removed) return std::unexpected(removed.error());
      return server_rows(*service);
    });
    finish_server_change(dialog, window, std::move(task), std::string(i18n::text("account-server-removed")));
  }
}

}  // namespace tervane_ui::features::accounts
