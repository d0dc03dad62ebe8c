/*
 * Turns requests from the page into core work and brings the answers back to dialogs, toasts and
 * the page. A request passes through answer to one action, which gives up quietly when the service
 * it needs is absent, copies what the work needs into a background task, and handles the result in
 * a completion callback. Dialogs and the controller can disappear while a task runs, so callbacks
 * hold them through QPointer and test them before use. Serial and listing numbers travel with the
 * work so that a late result can be told from a current one.
 */
#include "tervane_ui/features/accounts/accounts_actions.hpp"

#include <algorithm>
#include <variant>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/launcher_service/account_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/settings/settings_error.hpp"
#include "tervane_core/appearance/profiles.hpp"
#include "tervane_ui/accounts/account_form.hpp"
#include "tervane_ui/features/accounts/listing.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/microsoft_login/sign_in_dialog.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/runtime/channel.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/runtime/long_jobs.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::accounts {

using tervane_core::Result;
using tervane_ui::accounts::AccountForm;
using tervane_ui::accounts::AccountRequest;
using tervane_ui::microsoft_login::SignInDialog;
using tervane_ui::microsoft_login::SignInIntent;

namespace {

// A code and the address to enter it at.
using CodePair = std::pair<std::string, std::string>;

// An error that wraps something other than an AuthError counts as a real failure, so it is still
// shown.
bool cancelled_sign_in(const tervane_core::ServiceError& error) {
  const auto* auth = error.wrapped<tervane_core::accounts::AuthError>();
  return auth != nullptr && auth->kind() == tervane_core::accounts::AuthError::Kind::Cancelled;
}

}  // namespace

toast::Toast refresh_toast(const Result<void>& result) {
  if (result) return toast::Toast::success(std::string(i18n::text("account-refreshed")));
  auto failure = live::account_failure(result.error());
  return toast::Toast::error(std::move(failure.message)).technical(failure.technical);
}

// The window goes only to the actions that open a dialog; the others report by toast or open a
// browser page.
void Accounts::answer(live::LiveIntent intent, QWidget* window) {
  if (std::holds_alternative<live::intent::AddOfflineAccount>(intent)) {
    add_offline(std::nullopt, window);
  } else if (std::holds_alternative<live::intent::SignInMicrosoft>(intent)) {
    sign_in_microsoft(window);
  } else if (std::holds_alternative<live::intent::SignInThirdParty>(intent)) {
    sign_in_third_party(window);
  } else if (std::holds_alternative<live::intent::ManageServers>(intent)) {
    manage_servers(window);
  } else if (auto* renewal = std::get_if<live::intent::RefreshAccount>(&intent)) {
    refresh(renewal->account);
  } else if (auto* removal = std::get_if<live::intent::RemoveAccount>(&intent)) {
    remove(removal->account);
  } else if (auto* site = std::get_if<live::intent::OpenSkinSite>(&intent)) {
    open_skin_site(site->account);
  } else {
    // Requests without a branch here are passed on by the index of their alternative only, so
    // their contents are not kept.
    keep_waiting(intent.index());
  }
}

// Equal inputs return before any work, so a feed that repeats itself causes no redraw and no face
// loads.
bool Accounts::set_inputs(AccountsInputs inputs) {
  if (inputs == inputs_) return false;
  inputs_ = std::move(inputs);
  // Faces of rows no longer listed go, so a row that comes back is asked again.
  std::erase_if(faces_, [this](const auto& entry) {
    return std::ranges::none_of(inputs_.accounts, [&](const live::AccountRow& row) { return row.key == entry.first; });
  });
  // Until the list is loaded and a service exists no face is asked for, but the new rows are still
  // stored and drawn.
  if (has_worker() && worker().service && inputs_.loaded) {
    std::vector<std::string> missing;
    for (const live::AccountRow& row : inputs_.accounts) {
      if (!faces_.contains(row.key)) missing.push_back(row.key);
    }
    if (!missing.empty()) ask_faces(missing);
  }
  redraw();
  return true;
}

// The index is stored unchecked; detail() resolves it against the rows held at that moment, so a
// row index may outlive the list it was picked from.
void Accounts::select(std::size_t row) {
  selected_ = row;
  redraw();
}

void Accounts::add_offline(const std::optional<std::string>& for_launch, QWidget* window) {
  if (window == nullptr) return;
  // Read when the user asks, not when the form opens, so an account that arrives in between does
  // not change this value.
  const bool first = inputs_.accounts.empty();
  QPointer<Accounts> self(this);
  QPointer<QWidget> host(window);
  // The form opens after the event that asked for it, in that window; a window gone by then
  // opens nothing.
  QMetaObject::invokeMethod(
      window,
      [self, host, first, for_launch] {
        if (!self || !host) return;
        // The callback must exist before the form it refers to, so both share this holder, which
        // is filled once the form is made. It holds a QPointer and owns nothing, so the form and
        // its callback do not keep each other alive.
        auto form = std::make_shared<QPointer<AccountForm>>();
        auto send = [self, host, form, for_launch](const AccountRequest& request) {
          if (self) self->add_account(*form, host, request, for_launch);
        };
        auto* made = new AccountForm(std::move(send), first, self->has_worker() && self->worker().service != nullptr);
        *form = made;
        AccountForm::open(made, host);
      },
      Qt::QueuedConnection);
}

// Parsing the optional id and storing the account both happen on the worker, so a malformed id
// comes back to the form through the same failure path as an error from the service.
void Accounts::add_account(QPointer<AccountForm> form, QPointer<QWidget> window, const AccountRequest& request,
                           std::optional<std::string> continue_after) {
  if (!has_worker() || !worker().service) return;  // the form keeps its Add key disabled then
  auto task = worker().spawn([service = worker().service, request]() -> Result<void> {
    std::optional<tervane_core::accounts::ProfileId> id;
    // Without an id in the request, id stays empty and the service is called with no id; an
    // unreadable one ends the task before anything is stored.
    if (request.uuid) {
      auto parsed = tervane_core::accounts::ProfileId::parse(*request.uuid);
      if (!parsed) {
        return std::unexpected(
            tervane_core::ServiceError(tervane_core::settings::SettingsError::profile(parsed.error())));
      }
      id = *parsed;
    }
    return service->accounts().add_account(request.name, id);
  });
  QPointer<Accounts> self(this);
  task.when_finished([task, self, form, window, name = request.name, continue_after]() mutable {
    auto outcome = task.take();
    // There are two layers of failure: the outer one means the task itself did not complete, the
    // inner one is the service's own answer. Both are folded into one Result so the code below
    // handles a single error.
    Result<void> result =
        outcome ? std::move(*outcome) : Result<void>(std::unexpect, runtime::from_join(outcome.error()));
    if (!result) {
      // Failures show in the form only; a form closed meanwhile lets them go.
      if (form) form->fail(live::account_failure(result.error()));
      return;
    }
    if (form) form->finish();
    toast::post(toast::Toast::success(i18n::current_loader().format("account-added", {{"name", name}})));
    // The waiting launch goes on only after a success and only while the controller lives. The
    // toast above needs neither the form nor the controller, and the event's window may be null if
    // it closed meanwhile.
    if (continue_after && self)
      self->emit_event({.kind = AccountsEvent::Kind::ContinueLaunch, .window = window, .game = *continue_after});
  });
}

void Accounts::sign_in_microsoft(QWidget* window) {
  if (window == nullptr) return;
  QPointer<Accounts> self(this);
  QPointer<QWidget> host(window);
  QMetaObject::invokeMethod(
      window,
      [self, host] {
        if (!self || !host) return;
        auto dialog = std::make_shared<QPointer<SignInDialog>>();
        // The holder is read when a key is pressed, by which time it points at the dialog. Every
        // intent other than Cancel starts a sign-in.
        auto send = [self, dialog](SignInIntent intent) {
          if (!self) return;
          if (intent == SignInIntent::Cancel) {
            self->cancel_microsoft_sign_in();
          } else {
            self->start_microsoft_sign_in(*dialog);
          }
        };
        auto* made = new SignInDialog(std::move(send));
        *dialog = made;
        SignInDialog::open(made, host);
      },
      Qt::QueuedConnection);
}

void Accounts::start_microsoft_sign_in(QPointer<SignInDialog> dialog) {
  // Without a worker the dialog stays asking until its cancel key is pressed.
  if (!has_worker() || !worker().service) return;
  // The first sign-in gets serial 1. If it is cancelled and a second starts, the late end of
  // serial 1 no longer matches the stored serial 2 and leaves that entry alone.
  const std::uint64_t serial = ++sign_ins_started_;
  tervane_transfer::CancellationToken cancel;
  // The job, the completion callback and this entry each hold a copy of the token, so cancelling
  // relies on the copies sharing one state. The shared pointer lets the header get by with a
  // forward declaration of the token.
  microsoft_ = MicrosoftSignIn{.serial = serial, .cancel = std::make_shared<tervane_transfer::CancellationToken>(cancel)};

  auto codes = runtime::Channel<CodePair>::make();
  auto task = long_jobs().spawn([service = worker().service, cancel, codes]() -> Result<CodePair> {
    // Closes the channel on every way out of the job, including an error before any code was sent
    // or an exception, so the receiver does not wait for a code that cannot come.
    struct Closing {
      runtime::Channel<CodePair>& codes;
      ~Closing() { codes.close(); }
    } closing{*codes};
    // The callback only puts the code into the channel and does not touch the dialog, which
    // belongs to the UI thread.
    return service->accounts().microsoft_sign_in(cancel, [&codes](std::string code, std::string address) {
      codes->send({std::move(code), std::move(address)});
    });
  });

  // Shared by the receiver's calls: the first exchange returns false and lets the code through,
  // later ones return true and drop it, so at most one browser page opens per sign-in.
  auto taken = std::make_shared<bool>(false);
  codes->receive(
      [dialog, taken](CodePair pair) {
        if (std::exchange(*taken, true)) return;
        // A dialog gone, cancelled or already closing leaves the browser closed.
        if (dialog && dialog->code_arrived(pair.first, pair.second)) {
          microsoft_login::open_verification_page(pair.second);
        }
      },
      [] {});

  QPointer<Accounts> self(this);
  // The channel is held until the result is in, so a code sent just before the end is delivered.
  task.when_finished([task, self, dialog, serial, cancel, codes]() mutable {
    auto outcome = task.take();
    Result<CodePair> result =
        outcome ? std::move(*outcome) : Result<CodePair>(std::unexpect, runtime::from_join(outcome.error()));
    // Only this sign-in's own token is let go: a later sign-in keeps its own, so its Cancel still
    // cancels it.
    if (self && self->microsoft_ && self->microsoft_->serial == serial) self->microsoft_.reset();
    if (result) {
      if (dialog) dialog->request_close();
      // In the final result the second half of the pair is used as the account's name, whereas in
      // the pairs sent through the channel it is the address.
      toast::post(
          toast::Toast::success(i18n::current_loader().format("account-signed-in", {{"name", result->second}})));
      return;
    }
    // The user cancelled it: the dialog closed then, and nothing more is said.
    if (cancel.is_cancelled() || cancelled_sign_in(result.error())) return;
    if (dialog) dialog->failed(live::account_failure(result.error()));
  });
}

void Accounts::cancel_microsoft_sign_in() {
  // The entry is emptied before the token is cancelled, so the sign-in stops counting as pending
  // at once and a second call does nothing.
  if (auto running = std::exchange(microsoft_, std::nullopt)) running->cancel->cancel();
}

// The pointer is not owned: an executor set through use_long_jobs must outlive its use here.
runtime::LongJobs& Accounts::long_jobs() const { return long_jobs_ != nullptr ? *long_jobs_ : runtime::default_long_jobs(); }

void Accounts::refresh(const std::string& key) {
  if (!has_worker() || !worker().service) return;
  runtime::job(
      worker(), this, {}, std::nullopt, [service = worker().service, key] { return service->accounts().refresh_account(key); },
      [](Accounts&, Result<void> result) { toast::post(refresh_toast(result)); });
}

void Accounts::remove(const std::string& key) {
  if (!has_worker() || !worker().service) return;
  // The toast names the account as the list shows it; a key no longer listed names itself.
  std::string name = key;
  // The name is looked up before the removal starts, because the row may have left the list by the
  // time the toast is written.
  auto listed = std::ranges::find_if(inputs_.accounts, [&](const live::AccountRow& row) { return row.key == key; });
  if (listed != inputs_.accounts.end()) name = listed->name;
  runtime::job(
      worker(), this, {}, std::nullopt, [service = worker().service, key] { return service->accounts().remove_account(key); },
      [name](Accounts&, Result<void> result) {
        toast::post(toast::outcome(
            std::move(result), [&] { return i18n::current_loader().format("account-removed", {{"name", name}}); },
            std::string(i18n::text("account-remove-failed"))));
      });
}

void Accounts::open_skin_site(const std::string& address) {
  // Without a service the default endpoints supply the address, so this one site still opens when
  // there is no worker.
  const auto little_skin = has_worker() && worker().service ? worker().service->endpoints().little_skin
                                                            : tervane_core::Endpoints{}.little_skin;
  if (address == little_skin) {
    kit::open_address(address);
    return;
  }
  if (!has_worker() || !worker().service) return;
  auto task = worker().spawn([service = worker().service, address]() -> Result<std::string> {
    auto server = tervane_core::launcher_service::locate_auth_server(*service, address);
    if (!server) return std::unexpected(std::move(server.error()));
    // A server that names no homepage falls back to the address that was asked for.
    auto home = server->links.find("homepage");
    return home != server->links.end() ? home->second : address;
  });
  // A task that stopped posts "common-work-stopped" through `answer`; a failed look-up is silent.
  runtime::answer<Result<std::string>>(std::move(task), this, [](std::optional<Result<std::string>> found) {
    if (!found || !*found) return;
    const std::string& site = **found;
    if (site.starts_with("https://") || site.starts_with("http://")) kit::open_address(site);
  });
}

void Accounts::list_wardrobe(const std::string& key, std::uint64_t serial, bool with_profile) {
  if (!has_worker() || !worker().service) return;
  AccountViewer* viewer = viewer_of(key, serial);
  // Nothing it read could land: the viewer has changed or has no wardrobe.
  if (viewer == nullptr || !viewer->wardrobe) return;
  // Numbers the listings of this viewer in starting order, so that of two overlapping ones the
  // older can be recognised when it arrives last.
  const std::uint64_t number = ++viewer->listings_started;
  // Raised only after the early returns above, so each count belongs to a task that really starts;
  // this function does not lower it.
  ++listings_running_;
  auto first = worker().spawn([service = worker().service, key, with_profile]() -> ListingRead {
    const auto settings = service->settings()->snapshot();
    // The account is looked up in a settings snapshot taken on the worker. One removed in the
    // meantime is not found and is treated as not Microsoft, so only the library is read.
    const auto entry = std::ranges::find_if(settings.accounts, [&](const auto& account) { return account.key() == key; });
    const bool microsoft = entry != settings.accounts.end() && entry->kind == tervane_core::settings::AccountKind::Microsoft;
    ListingRead read{.library = service->appearance().skin_library(), .profile = std::nullopt, .stale = std::nullopt};
    if (microsoft && with_profile) {
      auto snapshot = service->appearance().account_profile_snapshot(service->accounts(), key);
      if (!snapshot) {
        // A failed profile read is kept inside the result, so the library that was already read
        // still reaches the wardrobe. An empty profile instead means that none was asked for.
        read.profile = std::unexpected(std::move(snapshot.error()));
      } else {
        read.profile = std::move(snapshot->first);
        // A profile can arrive together with an error; both are kept, so the profile remains
        // usable while the error travels beside it.
        if (snapshot->second) read.stale = tervane_core::ServiceError(std::move(*snapshot->second));
      }
    }
    return read;
  });
  QPointer<Accounts> self(this);
  first.when_finished([first, self, key, serial, number]() mutable {
    auto outcome = first.take();
    if (!self) return;
    // A task that did not complete is turned into a failed library read, so wardrobe_listed is
    // still called and hears of the listing's end.
    ListingRead read = outcome ? std::move(*outcome)
                               : ListingRead{.library = std::unexpected(runtime::from_join(outcome.error())),
                                             .profile = std::nullopt,
                                             .stale = std::nullopt};
    self->wardrobe_listed(key, serial, number, std::move(read));
  });
}

void Accounts::redraw() {
  // Counted before the signal, so a directly connected slot that reads redraws() sees the new
  // number.
  ++redraws_;
  emit changed();
}

}  // namespace tervane_ui::features::accounts
