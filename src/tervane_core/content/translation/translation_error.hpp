// TranslationError: the error of the translation service, its documents and its exchanges.
// Its text is "translation: " and the variant's short form ("translation: Http(429)"). It never
// becomes a ServiceError: the UI shows a missing translation, not a failed operation.
#pragma once

#include <cstdint>
#include <string>

namespace tervane_core::content::translation {

class TranslationError {
 public:
  enum class Kind : std::uint8_t { Disabled, Network, Http, Protocol, TooLarge, Format, Storage };

  static TranslationError disabled() { return TranslationError(Kind::Disabled); }
  static TranslationError network() { return TranslationError(Kind::Network); }
  static TranslationError http(std::uint16_t status) { return TranslationError(Kind::Http, status); }
  static TranslationError protocol() { return TranslationError(Kind::Protocol); }
  static TranslationError too_large() { return TranslationError(Kind::TooLarge); }
  static TranslationError format() { return TranslationError(Kind::Format); }
  static TranslationError storage() { return TranslationError(Kind::Storage); }

  Kind kind() const noexcept { return kind_; }
  // The HTTP status of `Http`, else 0.
  std::uint16_t status() const noexcept { return status_; }
  std::string message() const;
  bool operator==(const TranslationError&) const = default;

 private:
  explicit TranslationError(Kind kind, std::uint16_t status = 0) : kind_(kind), status_(status) {}
  Kind kind_;
  std::uint16_t status_;
};

}  // namespace tervane_core::content::translation
