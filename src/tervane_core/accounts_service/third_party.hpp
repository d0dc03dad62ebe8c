// Accounts of authentication servers: the helpers of their sign-in. The operations themselves
// are members of `Accounts` (sign_in.hpp): `third_party_sign_in`, `third_party_choose`,
// `third_party_abandon`, `finish_third_party` and `third_party_session`.
#pragma once

#include <optional>
#include <string>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/random.hpp"

namespace tervane_core::accounts_service::third_party {

// The fixed token when given; otherwise 16 random bytes as 32 hex digits. A failing source
// refuses the sign-in as an unreachable server would.
Result<std::string> random_client_token(const std::optional<std::string>& fixed,
                                        RandomSource& random = RandomSource::system());

// "ali:<compact id>@<server>", the account's settings key and keyring entry.
std::string account_key(const accounts::ProfileId& id, std::string_view server);

}  // namespace tervane_core::accounts_service::third_party
