// ServiceError: the one error every core operation returns, and Result<T>.
//
// Its display text (`message()`, or fmt's "{}") is the sentence the user reads in toasts,
// dialogs, the launch screen and the activity log. Module errors (the instance store's
// `StoreError`, the settings store's `SettingsError`, ...) are wrapped whole: a module makes
// its error convertible by specialising `WrappedErrorKind` next to the error type:
//
//   template <> struct tervane_core::WrappedErrorKind<StoreError> {
//     static constexpr auto value = tervane_core::ServiceError::Kind::Store;
//   };
//   Result<InstanceRecord> get(...) { return std::unexpected(ServiceError(store_error)); }
//
// The wrapped value stays reachable through `wrapped<E>()` for callers that act on its kind
// (the launch screen's problem mapping). The error type needs `message()` returning its text.
#pragma once

#include <any>
#include <concepts>
#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tervane_transfer {
class TransferError;
}

namespace tervane_core {

class ServiceError;

template <class T>
using Result = std::expected<T, ServiceError>;

// The catalogues whose project ids a content source may read.
enum class Catalogue : std::uint8_t { Modrinth, CurseForge };

// Specialised by each module error that ServiceError wraps; `value` names its kind.
template <class E>
struct WrappedErrorKind;

class ServiceError {
 public:
  enum class Kind : std::uint8_t {
    GameSettings,
    Plugin,
    Store,
    Settings,
    Unreachable,
    NoContentSource,
    UnreadableIds,
    ManualDownload,
    NoInstance,
    GameFolderMissing,
    InstanceBusy,
    WorldOpen,
    DataInUse,
    NoFittingVersion,
    Launch,
    InstallFailed,
    Cancelled,
    NoAccount,
    SignInAgain,
    Auth,
    NoJava,
    Content,
    World,
    Server,
    Screenshot,
    Ping,
    ThirdPartyAuth,
    Injector,
    Skin,
    Appearance,
    SignInNotWaiting,
    Export,
    Snapshot,
    Io,
    Unexpected,
  };

  // Wraps a module error whole in the kind its `WrappedErrorKind` names.
  template <class E>
    requires requires(const E& e) {
      { WrappedErrorKind<E>::value } -> std::convertible_to<Kind>;
      { e.message() } -> std::convertible_to<std::string>;
    }
  ServiceError(E error)  // NOLINT(google-explicit-constructor): module errors convert
      : ServiceError(WrappedErrorKind<E>::value,
                     wrapped_sentence(WrappedErrorKind<E>::value, std::string(error.message()))) {
    wrapped_ = std::move(error);
  }

  // A file-system error; the sentence is the error's own text.
  ServiceError(std::error_code code);  // NOLINT(google-explicit-constructor)

  // A failed download: its cancelled kind becomes `Cancelled`, every other kind
  // `InstallFailed` with the transfer error's own sentence. Converting instead of choosing by
  // hand keeps a cancelled download from reading "install failed: transfer was cancelled".
  ServiceError(const tervane_transfer::TransferError& error);  // NOLINT(google-explicit-constructor)

  // The plain kinds, one factory each.
  static ServiceError unreachable(std::string detail);
  static ServiceError no_content_source();
  static ServiceError unreadable_ids(Catalogue catalogue);
  // `page`: the address of the page where the file is downloaded by hand, when known.
  static ServiceError manual_download(std::string name, std::optional<std::string> page = std::nullopt);
  static ServiceError no_instance(std::string id);
  static ServiceError game_folder_missing(std::filesystem::path folder);
  static ServiceError instance_busy(std::string id);
  static ServiceError world_open(std::string world);
  static ServiceError data_in_use(std::filesystem::path root);
  static ServiceError no_fitting_version();
  static ServiceError install_failed(std::string detail);
  static ServiceError cancelled();
  static ServiceError no_account();
  static ServiceError sign_in_again(std::string account_name);
  // The same case for an account of an authentication server, worded without "Microsoft".
  static ServiceError sign_in_again_at_server(std::string account_name);
  static ServiceError no_java(std::filesystem::path path);
  static ServiceError sign_in_not_waiting();
  // `text` is the file-system error's own text; `code` is kept for callers that test it.
  static ServiceError io(std::string text, std::error_code code = {});
  static ServiceError unexpected(std::string message);

  // A failed download or modpack step: its cancelled kinds become `Cancelled`, every other
  // failure `InstallFailed` with the failure's own sentence.
  static ServiceError from_install_step(bool cancelled, std::string sentence);
  // A content-discovery failure: "no content source is available" stays `NoContentSource`,
  // every other failure becomes `Unreachable` with the failure's sentence.
  static ServiceError from_discovery(bool no_content_source, std::string sentence);
  // A background job that threw: `Unexpected` with the exception's text ("no message" when
  // the exception carries none).
  static ServiceError from_exception(std::exception_ptr failure);

  Kind kind() const noexcept { return kind_; }
  bool is(Kind kind) const noexcept { return kind_ == kind; }

  // The sentence the user reads.
  const std::string& message() const noexcept { return message_; }

  // The plain payload of the kinds that carry text (ids, names, details) or a path.
  const std::string& detail() const noexcept { return detail_; }
  const std::filesystem::path& path() const noexcept { return path_; }
  [[nodiscard]] std::error_code io_code() const noexcept { return code_; }
  // ManualDownload: the download page's address, when the source gave one.
  const std::optional<std::string>& page() const noexcept { return page_; }

  // The wrapped module error, or null when this error wraps something else.
  template <class E>
  const E* wrapped() const noexcept {
    return std::any_cast<E>(&wrapped_);
  }

 private:
  // Only `Plugin` adds words to the wrapped error's own text.
  static std::string wrapped_sentence(Kind kind, std::string text);

  ServiceError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_;
  std::string message_;
  std::string detail_;
  std::filesystem::path path_;
  std::error_code code_;
  std::optional<std::string> page_;
  std::any wrapped_;
};

}  // namespace tervane_core
