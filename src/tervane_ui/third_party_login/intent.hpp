// Where the third-party sign-in dialog stands (`Phase`) and what it asks of the Accounts page
// (`ThirdPartyIntent`). A sign-in or a character choice is in flight, and the dialog cannot be
// changed or dismissed, while the phase is `SigningIn`.
//
//   send(ThirdPartyIntent(intent::SignIn{.address = server, .login = "alex", .password = typed}));
//
// The password travels only inside `SignIn`; printing one shows it masked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/accounts/yggdrasil/client.hpp"

namespace tervane_ui::third_party_login {

namespace phase {
struct Editing {
  bool operator==(const Editing&) const = default;
};
struct SigningIn {
  bool operator==(const SigningIn&) const = default;
};
// The server reported several characters; `pending` names the core's waiting sign-in.
struct Choosing {
  std::vector<tervane_core::accounts::yggdrasil::Profile> characters;
  std::uint64_t pending = 0;
  std::size_t chosen = 0;
  bool operator==(const Choosing&) const = default;
};
}  // namespace phase

using Phase = std::variant<phase::Editing, phase::SigningIn, phase::Choosing>;

namespace intent {
struct SignIn {
  std::string address;
  std::string login;
  std::string password;
  bool operator==(const SignIn&) const = default;
};
struct Choose {
  tervane_core::accounts::ProfileId profile;
  std::uint64_t pending = 0;
  bool operator==(const Choose&) const = default;
};
struct Abandon {
  std::uint64_t pending = 0;
  bool operator==(const Abandon&) const = default;
};
struct ManageServers {
  bool operator==(const ManageServers&) const = default;
};

// Test failures and logs never see the password.
void PrintTo(const SignIn& sign_in, std::ostream* out);
}  // namespace intent

using ThirdPartyIntent = std::variant<intent::SignIn, intent::Choose, intent::Abandon, intent::ManageServers>;

}  // namespace tervane_ui::third_party_login
