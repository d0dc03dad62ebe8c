// Where the Microsoft sign-in dialog stands (`Phase`) and what it asks of the Accounts page
// (`SignInIntent`). A sign-in is in progress, and the dialog cannot be dismissed, while a code
// is asked for or shown.
//
//   Phase phase = phase::Waiting{.code = "ABCD-EFGH", .address = "https://www.microsoft.com/link"};
//   if (busy(phase)) ...   // only "Cancel sign-in" ends it
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "tervane_ui/live/accounts.hpp"

namespace tervane_ui::microsoft_login {

namespace phase {
// Nothing started yet: the explanation is shown.
struct Intro {
  bool operator==(const Intro&) const = default;
};
// A sign-in was started and its code is being asked for.
struct Requesting {
  bool operator==(const Requesting&) const = default;
};
// The code is shown; the user signs in in the browser.
struct Waiting {
  std::string code;
  std::string address;
  bool operator==(const Waiting&) const = default;
};
// The user cancelled a sign-in in progress; the dialog is closing.
struct Cancelled {
  bool operator==(const Cancelled&) const = default;
};
// The last sign-in failed.
struct Failed {
  live::AccountFailure failure;
  bool operator==(const Failed&) const = default;
};
}  // namespace phase

using Phase = std::variant<phase::Intro, phase::Requesting, phase::Waiting, phase::Cancelled, phase::Failed>;

enum class SignInIntent : std::uint8_t { Start, Cancel };

inline bool busy(const Phase& phase) {
  return std::holds_alternative<phase::Requesting>(phase) || std::holds_alternative<phase::Waiting>(phase);
}

}  // namespace tervane_ui::microsoft_login
