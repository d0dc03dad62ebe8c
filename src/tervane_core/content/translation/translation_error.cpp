/*
 * Turns an error kind into its fixed text, adding the status number for Http alone; Storage breaks
 * out of the switch so that the function ends in a return.
 */
#include "tervane_core/content/translation/translation_error.hpp"

namespace tervane_core::content::translation {

std::string TranslationError::message() const {
  switch (kind_) {
    case Kind::Disabled: return "translation: Disabled";
    case Kind::Network: return "translation: Network";
    case Kind::Http: return "translation: Http(" + std::to_string(status_) + ")";
    case Kind::Protocol: return "translation: Protocol";
    case Kind::TooLarge: return "translation: TooLarge";
    case Kind::Format: return "translation: Format";
    case Kind::Storage: break;
  }
  return "translation: Storage";
}

}  // namespace tervane_core::content::translation
