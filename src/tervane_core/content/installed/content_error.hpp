// ContentError: the errors of the file operations on a game's content folders (mods, resource
// packs, shader packs). Names inside the sentences are in quoted form.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "tervane_core/error.hpp"

namespace tervane_core::content::installed {

class ContentError {
 public:
  enum class Kind : std::uint8_t { Storage, Modpack, UnsafeName, NotInstalled, AlreadyExists, Link, WrongKind };

  static ContentError storage(std::error_code code) { return {Kind::Storage, code.message(), code}; }
  static ContentError modpack() { return {Kind::Modpack, {}}; }
  static ContentError unsafe_name(std::string name) { return {Kind::UnsafeName, std::move(name)}; }
  static ContentError not_installed(std::string name) { return {Kind::NotInstalled, std::move(name)}; }
  static ContentError already_exists(std::string name) { return {Kind::AlreadyExists, std::move(name)}; }
  static ContentError link(std::string folder) { return {Kind::Link, std::move(folder)}; }
  static ContentError wrong_kind(std::string name) { return {Kind::WrongKind, std::move(name)}; }

  Kind kind() const noexcept { return kind_; }
  // The name the error carries, or the file-system error's own text.
  const std::string& detail() const noexcept { return detail_; }
  std::error_code code() const noexcept { return code_; }
  std::string message() const;
  bool operator==(const ContentError&) const = default;

 private:
  ContentError(Kind kind, std::string detail, std::error_code code = {})
      : kind_(kind), detail_(std::move(detail)), code_(code) {}
  Kind kind_;
  std::string detail_;
  std::error_code code_;
};

}  // namespace tervane_core::content::installed

template <>
struct tervane_core::WrappedErrorKind<tervane_core::content::installed::ContentError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Content;
};
