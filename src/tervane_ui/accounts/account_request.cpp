/*
 * Turns the typed name and UUID into a request, or into the reason for refusing them. name_refusal
 * puts the name to the core and translates its error; name_problem words that refusal for the
 * user, while request_from uses it as a gate before looking at the UUID. The functions keep no
 * state of their own, but the wording depends on the current language.
 */
#include "tervane_ui/accounts/account_request.hpp"

#include <unicode/uchar.h>

#include "tervane_core/accounts/account.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::accounts {

using tervane_core::accounts::OfflineProfile;
using tervane_core::accounts::ProfileError;
using tervane_core::accounts::ProfileId;

std::optional<NameRefusal> name_refusal(std::string_view name) {
  // The core's own rules, so the form never sends a name the core refuses.
  auto profile = OfflineProfile::create(name);
  if (profile) return std::nullopt;
  switch (profile.error().kind()) {
    case ProfileError::Kind::Empty: return NameRefusal{NameRefusal::Kind::Empty, 0};
    case ProfileError::Kind::TooLong: return NameRefusal{NameRefusal::Kind::TooLong, 0};
    case ProfileError::Kind::InvalidCharacter:
      return NameRefusal{NameRefusal::Kind::Character, profile.error().character()};
    case ProfileError::Kind::InvalidId: break;
  }
  // Reached for InvalidId, which has no kind of its own here: a profile the core did not create
  // must still count as a refusal, so nullopt would be wrong.
  return NameRefusal{NameRefusal::Kind::Empty, 0};
}

std::string shown_character(char32_t character) {
  std::string shown;
  // ICU's general category picks out the three kinds of mark: U+0301 becomes U+25CC U+0301, while
  // a precomposed U+00E9 is a letter and is shown alone.
  const auto type = u_charType(static_cast<UChar32>(character));
  if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK) {
    tervane_text::append_utf8(shown, U'\u25CC');
  }
  tervane_text::append_utf8(shown, character);
  return shown;
}

std::optional<std::string> name_problem(std::string_view name) {
  auto refusal = name_refusal(name);
  if (!refusal) return std::nullopt;
  switch (refusal->kind) {
    case NameRefusal::Kind::Empty: return std::string(i18n::text("account-name-required"));
    case NameRefusal::Kind::TooLong:
      return i18n::current_loader().format("account-name-too-long",
                                           {{"count", live::count_arg(ProfileError::name_limit)}});
    case NameRefusal::Kind::Character:
      return i18n::current_loader().format("account-name-invalid-char",
                                           {{"character", shown_character(refusal->character)}});
  }
  return std::nullopt;
}

bool uuid_refused(std::string_view uuid) {
  const std::string_view trimmed = tervane_text::trim(uuid);
  // A blank field is not refused, because the UUID is optional.
  return !trimmed.empty() && !ProfileId::parse(trimmed);
}

std::optional<AccountRequest> request_from(std::string_view name, std::string_view uuid, bool advanced) {
  if (name_refusal(name)) return std::nullopt;
  const std::string_view typed_uuid = tervane_text::trim(uuid);
  // With "not a uuid" typed and `advanced` false this is false, so the text is neither checked nor
  // sent.
  const bool with_uuid = advanced && !typed_uuid.empty();
  if (with_uuid && uuid_refused(typed_uuid)) return std::nullopt;
  // The trimmed views point into the caller's text; the request copies them so that it can outlive
  // it.
  AccountRequest request{.name = std::string(tervane_text::trim(name)), .uuid = std::nullopt};
  if (with_uuid) request.uuid = std::string(typed_uuid);
  return request;
}

}  // namespace tervane_ui::accounts
