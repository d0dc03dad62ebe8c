/*
 * Builds the errors the core returns, pairing a kind with the finished sentence the user reads.
 * Factories that carry a payload format the sentence while their argument is still intact, then
 * move the argument into `detail_` or `path_`; swapping those steps would put a moved-from value
 * in the text. The converters at the end and the transfer-error constructor only choose among
 * these factories, so the wording of a kind stays in one place.
 */
#include "tervane_core/error.hpp"

#include "tervane_core/display.hpp"
#include "tervane_text/format.hpp"
#include "tervane_transfer/request.hpp"

namespace tervane_core {
namespace {

std::string_view catalogue_name(Catalogue catalogue) {
  switch (catalogue) {
    case Catalogue::Modrinth: return "Modrinth";
    case Catalogue::CurseForge: return "CurseForge";
  }
  // Reached only by a value outside the enumeration, such as a cast integer. With no `default` in
  // the switch, compilers can warn when a new catalogue is not handled.
  return "Modrinth";
}

}  // namespace

// Static because the wrapping constructor calls it while choosing its delegate, before any member
// exists and before the module error is moved into `wrapped_`. For example, `unknown plugin "x"`
// becomes `plugin: unknown plugin "x"`.
std::string ServiceError::wrapped_sentence(Kind kind, std::string text) {
  if (kind == Kind::Plugin) return "plugin: " + text;
  return text;
}

// A delegating constructor cannot initialise members itself, so the code is stored in the body.
// `detail_` stays empty here, whereas `io()` fills it.
ServiceError::ServiceError(std::error_code code) : ServiceError(Kind::Io, code.message()) { code_ = code; }

// Cancellation drops the transfer's own text; any other failure keeps it in `detail_` as well as
// in the sentence.
ServiceError::ServiceError(const tervane_transfer::TransferError& error)
    : ServiceError(error.kind() == tervane_transfer::TransferError::Kind::Cancelled ? cancelled()
                                                                                    : install_failed(error.message())) {
}

ServiceError ServiceError::unreachable(std::string detail) {
  ServiceError e(Kind::Unreachable, fmt::format("could not reach the service: {}", detail));
  e.detail_ = std::move(detail);
  return e;
}

ServiceError ServiceError::no_content_source() { return {Kind::NoContentSource, "no content source is available"}; }

ServiceError ServiceError::unreadable_ids(Catalogue catalogue) {
  ServiceError e(Kind::UnreadableIds, fmt::format("no enabled content source reads {} IDs", catalogue_name(catalogue)));
  e.detail_ = catalogue_name(catalogue);
  return e;
}

// The page never enters the sentence, so a caller that wants to offer it must read `page()` and
// expect it to be empty.
ServiceError ServiceError::manual_download(std::string name, std::optional<std::string> page) {
  ServiceError e(Kind::ManualDownload, fmt::format("{} can only be downloaded on its source's website", name));
  e.detail_ = std::move(name);
  e.page_ = std::move(page);
  return e;
}

// Quoting affects only the sentence: the id `say "hi"` is shown as `"say \"hi\""`, while `detail_`
// keeps the raw id for lookups.
ServiceError ServiceError::no_instance(std::string id) {
  ServiceError e(Kind::NoInstance, fmt::format("no instance {}", quoted(id)));
  e.detail_ = std::move(id);
  return e;
}

// Display may replace bytes that are not valid UTF-8, so the folder is also kept unchanged in
// `path_`; use that, not the message, to reach the folder.
ServiceError ServiceError::game_folder_missing(std::filesystem::path folder) {
  ServiceError e(Kind::GameFolderMissing, fmt::format("the game's folder is missing: {}", display(folder)));
  e.path_ = std::move(folder);
  return e;
}

ServiceError ServiceError::instance_busy(std::string id) {
  ServiceError e(Kind::InstanceBusy, fmt::format("instance {} has an operation in progress", quoted(id)));
  e.detail_ = std::move(id);
  return e;
}

ServiceError ServiceError::world_open(std::string world) {
  ServiceError e(Kind::WorldOpen, fmt::format("the running game has world {} open", quoted(world)));
  e.detail_ = std::move(world);
  return e;
}

ServiceError ServiceError::data_in_use(std::filesystem::path root) {
  ServiceError e(Kind::DataInUse, fmt::format("launcher data at {} is already in use; close the other launcher "
                                              "and retry",
                                              display(root)));
  e.path_ = std::move(root);
  return e;
}

ServiceError ServiceError::no_fitting_version() { return {Kind::NoFittingVersion, "no version fits this instance"}; }

ServiceError ServiceError::install_failed(std::string detail) {
  ServiceError e(Kind::InstallFailed, fmt::format("install failed: {}", detail));
  e.detail_ = std::move(detail);
  return e;
}

ServiceError ServiceError::cancelled() { return {Kind::Cancelled, "operation was cancelled"}; }

ServiceError ServiceError::no_account() { return {Kind::NoAccount, "add an account before starting the game"}; }

ServiceError ServiceError::sign_in_again(std::string account_name) {
  ServiceError e(Kind::SignInAgain, fmt::format("the Microsoft account {} must sign in again", account_name));
  e.detail_ = std::move(account_name);
  return e;
}

ServiceError ServiceError::no_java(std::filesystem::path path) {
  ServiceError e(Kind::NoJava, fmt::format("no Java installation found at {}", display(path)));
  e.path_ = std::move(path);
  return e;
}

// Shares its kind with `sign_in_again`, so callers testing `kind()` treat both alike and only the
// sentence differs.
ServiceError ServiceError::sign_in_again_at_server(std::string account_name) {
  ServiceError e(Kind::SignInAgain, fmt::format("the account {} must sign in again", account_name));
  e.detail_ = std::move(account_name);
  return e;
}

ServiceError ServiceError::sign_in_not_waiting() {
  return {Kind::SignInNotWaiting, "this sign-in is no longer waiting for a choice"};
}

ServiceError ServiceError::io(std::string text, std::error_code code) {
  // `text` is copied here, not moved, because the next line still needs it: message and detail
  // hold the same string.
  ServiceError e(Kind::Io, text);
  e.detail_ = std::move(text);
  e.code_ = code;
  return e;
}

ServiceError ServiceError::unexpected(std::string message) {
  ServiceError e(Kind::Unexpected, fmt::format("the work stopped unexpectedly: {}", message));
  e.detail_ = std::move(message);
  return e;
}

// The flag wins over the sentence, which is discarded when the step was cancelled.
ServiceError ServiceError::from_install_step(bool cancelled, std::string sentence) {
  if (cancelled) return ServiceError::cancelled();
  return install_failed(std::move(sentence));
}

ServiceError ServiceError::from_discovery(bool no_content_source, std::string sentence) {
  if (no_content_source) return ServiceError::no_content_source();
  return unreachable(std::move(sentence));
}

// Rethrowing is the only way to recover the type held by an exception pointer, so the handlers
// below sort the payload. Anything not derived from `std::exception`, a thrown `ServiceError`
// included, loses its own text unless it is a string.
ServiceError ServiceError::from_exception(std::exception_ptr failure) {
  // Rethrowing a null pointer is undefined behaviour, so this test must come before the `try`.
  if (!failure) return unexpected("no message");
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return unexpected(e.what());
  } catch (const std::string& text) {
    return unexpected(text);
  } catch (const char* text) {
    // A thrown `const char*` may itself be null, and building a `std::string` from null is
    // undefined.
    return unexpected(text != nullptr ? text : "no message");
  } catch (...) {  // a payload of any other kind carries no text to show
    return unexpected("no message");
  }
}

}  // namespace tervane_core
