// The Accounts page's controller: the account rows the live feed hands it, the row the user
// picked, and the page's work: the offline account form and the adding behind it, the
// Microsoft sign-in dialog and the sign-in behind it, refreshing a sign-in, removal, and
// opening a skin site.
// Core work runs on the worker pool; its answers come back here on the UI thread and are
// dropped once this controller has gone.
//
//   accounts.set_inputs({.accounts = rows, .loaded = true});   // redraws only when they differ
//   accounts.add_offline(game, window);                        // the game's launch waits for an account
//   accounts.on_event([](const AccountsEvent& e) { ... });      // the shell follows
//   accounts.sign_in_microsoft(window);                        // the dialog; Start runs a sign-in
//
// A changed account list reaches the page through the live feed, never from the work itself.
// Without a worker nothing is added or removed. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_core/error.hpp"
#include "tervane_ui/accounts/account_request.hpp"
#include "tervane_ui/auth_servers/servers_dialog.hpp"
#include "tervane_ui/third_party_login/intent.hpp"
#include "tervane_ui/features/accounts/look.hpp"
#include "tervane_ui/features/accounts/page.hpp"
#include "tervane_ui/features/accounts/wardrobe_work.hpp"
#include "tervane_ui/features/feature.hpp"
#include "tervane_ui/toast/toast.hpp"
#include "tervane_ui/wardrobe/wardrobe_action.hpp"

namespace tervane_transfer {
class CancellationToken;
}
namespace tervane_ui::live {
struct LiveIntent;
}
namespace tervane_ui::accounts {
class AccountForm;
}
namespace tervane_ui::microsoft_login {
class SignInDialog;
}
namespace tervane_ui::runtime {
class LongJobs;
}
namespace tervane_ui::third_party_login {
class ThirdPartyDialog;
}
namespace tervane_ui::auth_servers {
class ServersDialog;
}
namespace tervane_ui::platform {
class FilePanels;
}
namespace tervane_ui::skin_dialog {
struct SkinIntent;
}
namespace tervane_ui::live {
struct AccountFailure;
}

namespace tervane_ui::features::accounts {

// The one toast that ends a refresh: "account-refreshed", or the failure as `account_failure`
// words it, with the error's own sentence as its technical details.
toast::Toast refresh_toast(const tervane_core::Result<void>& result);

class Accounts final : public Feature {
  Q_OBJECT

 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog it opens.
  void answer(live::LiveIntent intent, QWidget* window);

  // The one subscriber of the events (the shell); replaces an earlier one.
  void on_event(std::function<void(const AccountsEvent&)> subscriber) { subscriber_ = std::move(subscriber); }

  // Replaces the inputs and redraws when they differ from the held ones; false when equal.
  bool set_inputs(AccountsInputs inputs);
  const AccountsInputs& inputs() const { return inputs_; }
  // A click on a list row: the detail shows that row.
  void select(std::size_t row);
  std::optional<std::size_t> selected() const { return selected_; }
  // The row the detail shows now.
  std::optional<std::size_t> detail() const { return detail_row(inputs_.accounts, selected_); }

  // Opens a new offline account form in `window` once the current event has been handled;
  // `for_launch` names the game whose launch waits for an account and goes on once the form
  // added one.
  void add_offline(const std::optional<std::string>& for_launch, QWidget* window);
  // Stores the form's request and answers the form (when it still exists): it closes and
  // "account-added" is posted, or it shows the failure.
  void add_account(QPointer<tervane_ui::accounts::AccountForm> form, QPointer<QWidget> window,
                   const tervane_ui::accounts::AccountRequest& request, std::optional<std::string> continue_after);
  // Opens a new Microsoft sign-in dialog in `window` once the current event has been handled;
  // nothing starts until its start key is pressed.
  void sign_in_microsoft(QWidget* window);
  // Runs one sign-in for the dialog on the long-job executor (it waits as long as the code
  // lives): the code goes to the dialog once, and the browser opens only when the dialog took
  // it; a success closes the dialog and posts "account-signed-in", a failure shows in it.
  void start_microsoft_sign_in(QPointer<microsoft_login::SignInDialog> dialog);
  // Cancels the sign-in in progress, if any.
  void cancel_microsoft_sign_in();
  bool microsoft_sign_in_pending() const { return microsoft_.has_value(); }
  // Where sign-ins run; the program's executor by default.
  void use_long_jobs(runtime::LongJobs& jobs) { long_jobs_ = &jobs; }

  // Opens a new third-party sign-in dialog in `window` with the known servers.
  void sign_in_third_party(QWidget* window);
  // Carries out one request of that dialog: a sign-in, a character choice, abandoning a pending
  // sign-in, or the servers dialog over it. A pending sign-in whose dialog has gone is abandoned.
  void third_party_intent(QPointer<third_party_login::ThirdPartyDialog> dialog,
                          third_party_login::ThirdPartyIntent intent, QPointer<QWidget> window);
  // Opens a new servers dialog in `window`, over a dialog already shown there.
  void manage_servers(QWidget* window);
  // Carries out one request of the servers dialog; the rows after a change go back to it and a
  // success is told by one toast, even once the dialog has closed.
  void server_intent(QPointer<auth_servers::ServersDialog> dialog, QPointer<QWidget> window,
                     auth_servers::ServerIntent intent);

  // Renews the account's stored sign-in; one toast tells how it went.
  void refresh(const std::string& key);
  // Removes the account; one toast tells how it went.
  void remove(const std::string& key);
  // Opens the skin site of an account of an authentication server: the server's home page from
  // its metadata, else the address itself. Failures stay silent.
  void open_skin_site(const std::string& address);

  // --- Faces of the listed accounts ---
  const Faces& faces() const { return faces_; }
  // One face load per key, in order; at most two run at once so a long list leaves the pool
  // room for other work.
  void ask_faces(const std::vector<std::string>& keys);
  // The keys whose face loads have started, in the order they started.
  const std::vector<std::string>& face_loads() const { return face_loads_; }
  std::size_t face_loads_running() const { return faces_running_; }

  // --- The detail's look ---
  // Makes the account viewer match the detail row: kept while the key and the skin choice stay,
  // else built anew (and its look and wardrobe read), or dropped without rows.
  void ensure_viewer();
  const AccountViewer* viewer() const { return viewer_.get(); }
  // Leaving the page: the viewer goes and its waiting work is cancelled.
  void drop_viewer();
  std::uint64_t look_serial() const { return look_serial_; }
  // Reads the account's look for the viewer with this serial.
  void load_look(const std::string& key, std::uint64_t serial);
  // Applies a look (or the failure's text) while the viewer still has this key and serial.
  void look_arrived(const std::string& key, std::uint64_t serial,
                    std::expected<tervane_core::appearance::skin::AccountLook, std::string> look);
  // Reads the wardrobe's library, profile and pictures in two stages; each stage lands only
  // while the viewer has this key and serial and no newer listing of it has landed.
  void list_wardrobe(const std::string& key, std::uint64_t serial, bool with_profile);
  // Look reads and wardrobe listings not yet ended (their results applied or dropped).
  std::size_t looks_running() const { return looks_running_; }
  std::size_t listings_running() const { return listings_running_; }
  // Wardrobe runs not yet ended (their last step applied or dropped).
  std::size_t wardrobe_runs() const { return wardrobe_runs_; }
  // Where the offline skin form's file panels open; the system's by default.
  void use_panels(platform::FilePanels& panels) { panels_ = &panels; }
  platform::FilePanels& file_panels() const;

 private:
  struct ListingRead;
  struct PicturesRead;
  void wardrobe_listed(const std::string& key, std::uint64_t serial, std::uint64_t number, ListingRead read);
  void pictures_listed(const std::string& key, std::uint64_t serial, std::uint64_t number, PicturesRead read);
  AccountViewer* viewer_of(const std::string& key, std::uint64_t serial) const;
  void start_faces();
  void face_arrived(const std::string& key,
                    std::optional<tervane_core::Result<std::optional<tervane_core::appearance::skin::Pixels>>> face);
  // What the wardrobe and the offline skin form ask of the page; carried out by the wardrobe work.
  void run_wardrobe(const std::string& key, std::uint64_t serial, const wardrobe::WardrobeAction& action,
                    QWidget* window);
  void save_inline_skin(const skin_dialog::SkinIntent& intent, std::uint64_t serial);
  // Hands the end of a run to the wardrobe while the viewer has this key and serial.
  void wardrobe_finished(const std::string& key, std::uint64_t serial, const wardrobe::WardrobeAction& action,
                         std::optional<live::AccountFailure> failure);
  // The background part of a run ended: the wardrobe hears of it, and an online change (or a
  // reload) reads the profile again.
  void wardrobe_ran(const std::string& key, std::uint64_t serial, const wardrobe::WardrobeAction& action,
                    RunResult ran, const std::shared_ptr<tervane_transfer::CancellationToken>& token);

 public:
  std::uint64_t redraws() const { return redraws_; }

 signals:
  // The page should be drawn again.
  void changed();

 private:
  void redraw();
  void emit_event(const AccountsEvent& event) const {
    if (subscriber_) subscriber_(event);
  }

  runtime::LongJobs& long_jobs() const;

  // The sign-in in progress and its token; `serial` tells it from a later one.
  struct MicrosoftSignIn {
    std::uint64_t serial = 0;
    std::shared_ptr<tervane_transfer::CancellationToken> cancel;
  };

  std::function<void(const AccountsEvent&)> subscriber_;
  std::optional<MicrosoftSignIn> microsoft_;
  std::uint64_t sign_ins_started_ = 0;
  runtime::LongJobs* long_jobs_ = nullptr;
  AccountsInputs inputs_;
  std::optional<std::size_t> selected_;
  std::uint64_t redraws_ = 0;
  platform::FilePanels* panels_ = nullptr;

  std::unique_ptr<AccountViewer> viewer_;
  std::uint64_t look_serial_ = 0;
  std::size_t looks_running_ = 0;
  std::size_t listings_running_ = 0;
  std::size_t wardrobe_runs_ = 0;
  Faces faces_;
  std::deque<std::string> face_queue_;
  std::size_t faces_running_ = 0;
  std::vector<std::string> face_loads_;
};

}  // namespace tervane_ui::features::accounts
