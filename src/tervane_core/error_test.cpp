/*
 * Pins down the exact sentences, kinds and payloads of `ServiceError`, along with the quoting and
 * path display those sentences rely on. Two fake module errors stand in for real ones and go
 * through the same `WrappedErrorKind` specialisation that a module would write. The tests share no
 * state and can run in any order. A deliberate change of wording has to be made here as well,
 * since sentences are mostly compared as whole strings.
 */
#include "tervane_core/error.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

#include "tervane_core/display.hpp"
#include "tervane_text/format.hpp"
#include "tervane_transfer/request.hpp"

namespace tervane_core {

// A module error of the kind other modules define, to show the wrapping.
struct FakeStoreError {
  std::string text;
  std::string message() const { return text; }
};
struct FakePluginError {
  std::string message() const { return "unknown plugin \"x\""; }
};

// An explicit specialisation must sit in a namespace enclosing the template and come before its
// first use, so these stay outside the unnamed namespace below.
template <>
struct WrappedErrorKind<FakeStoreError> {
  static constexpr auto value = ServiceError::Kind::Store;
};
template <>
struct WrappedErrorKind<FakePluginError> {
  static constexpr auto value = ServiceError::Kind::Plugin;
};

namespace {

TEST(ServiceError, SentencesOfThePlainKinds) {
  struct Case {
    ServiceError error;
    std::string_view sentence;
  };
  // The inputs with quotes, a backslash and a newline show that ids and world names are escaped:
  // the newline in `New\nWorld` must come out as a backslash and an `n`, keeping the sentence on
  // one line. Names such as `OptiFine` and `Alex` appear without quotes.
  const Case cases[] = {
      {ServiceError::unreachable("timed out"), "could not reach the service: timed out"},
      {ServiceError::no_content_source(), "no content source is available"},
      {ServiceError::unreadable_ids(Catalogue::CurseForge), "no enabled content source reads CurseForge IDs"},
      {ServiceError::manual_download("OptiFine"), "OptiFine can only be downloaded on its source's website"},
      {ServiceError::no_instance("say \"hi\""), R"(no instance "say \"hi\"")"},
      {ServiceError::game_folder_missing("/d/profiles/a/game"), "the game's folder is missing: /d/profiles/a/game"},
      {ServiceError::instance_busy("a\\b"), R"(instance "a\\b" has an operation in progress)"},
      {ServiceError::world_open("New\nWorld"), R"(the running game has world "New\nWorld" open)"},
      {ServiceError::data_in_use("/data"),
       "launcher data at /data is already in use; close the other launcher and retry"},
      {ServiceError::no_fitting_version(), "no version fits this instance"},
      {ServiceError::install_failed("disk full"), "install failed: disk full"},
      {ServiceError::cancelled(), "operation was cancelled"},
      {ServiceError::no_account(), "add an account before starting the game"},
      {ServiceError::sign_in_again("Alex"), "the Microsoft account Alex must sign in again"},
      {ServiceError::no_java("/opt/java"), "no Java installation found at /opt/java"},
      {ServiceError::sign_in_not_waiting(), "this sign-in is no longer waiting for a choice"},
      {ServiceError::io("No space left on device"), "No space left on device"},
      {ServiceError::unexpected("boom"), "the work stopped unexpectedly: boom"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.sentence);
    // Formatting the error directly must give the same text as `message()`.
    EXPECT_EQ(fmt::format("{}", c.error), c.sentence);
  }
}

TEST(ServiceError, WrapsModuleErrorsWhole) {
  // Copy-initialisation compiles only while the wrapping constructor is not explicit, so this line
  // also guards the implicit conversion.
  const ServiceError store = FakeStoreError{"collection \"x\" already exists"};
  EXPECT_EQ(store.kind(), ServiceError::Kind::Store);
  EXPECT_EQ(store.message(), "collection \"x\" already exists");
  // An assertion rather than an expectation, because the next line dereferences the pointer.
  ASSERT_NE(store.wrapped<FakeStoreError>(), nullptr);
  EXPECT_EQ(store.wrapped<FakeStoreError>()->text, "collection \"x\" already exists");
  // Asking for a type other than the stored one gives null instead of throwing.
  EXPECT_EQ(store.wrapped<FakePluginError>(), nullptr);

  // Only the plug-in kind adds words.
  const ServiceError plugin = FakePluginError{};
  EXPECT_EQ(plugin.message(), "plugin: unknown plugin \"x\"");

  // Module errors convert on return.
  const auto fails = []() -> Result<int> { return std::unexpected(FakeStoreError{"no"}); };
  // `std::unexpected<FakeStoreError>` turns into `Result<int>` through the same implicit
  // constructor, so a module can return its own error without naming `ServiceError`.
  EXPECT_EQ(fails().error().kind(), ServiceError::Kind::Store);
}

// Covers both branches of the transfer-error constructor, once by direct conversion and once
// through a returned `Result`.
TEST(ServiceError, ADownloadFailureConvertsByItsKind) {
  using tervane_transfer::TransferError;
  const ServiceError cancelled = TransferError::cancelled();
  EXPECT_EQ(cancelled.kind(), ServiceError::Kind::Cancelled);
  EXPECT_EQ(cancelled.message(), "operation was cancelled");
  const auto failed = []() -> Result<void> {
    return std::unexpected(TransferError::file_system("write", "/data/a.jar", "No space left on device"));
  }();
  EXPECT_EQ(failed.error().kind(), ServiceError::Kind::InstallFailed);
  // The expected text is built from the transfer error's own message, so rewording that module's
  // sentences does not break this test; only the prefix is fixed here.
  EXPECT_EQ(
      failed.error().message(),
      "install failed: " + TransferError::file_system("write", "/data/a.jar", "No space left on device").message());
}

TEST(ServiceError, ConvertsOutsideFailuresByFixedRules) {
  // The sentence passed in differs from the expected one, which proves it is dropped on
  // cancellation.
  EXPECT_EQ(ServiceError::from_install_step(true, "transfer was cancelled").message(), "operation was cancelled");
  EXPECT_EQ(ServiceError::from_install_step(false, "checksum mismatch").message(), "install failed: checksum mismatch");
  EXPECT_EQ(ServiceError::from_discovery(true, "no content source is available").kind(),
            ServiceError::Kind::NoContentSource);
  EXPECT_EQ(ServiceError::from_discovery(false, "the content source's answer cannot be used: x").message(),
            "could not reach the service: the content source's answer cannot be used: x");

  // The three payloads take different handlers: a standard exception, a thrown `std::string`, and
  // the integer 42, which reaches the catch-all and yields `no message`.
  EXPECT_EQ(ServiceError::from_exception(std::make_exception_ptr(std::runtime_error("bad index"))).message(),
            "the work stopped unexpectedly: bad index");
  EXPECT_EQ(ServiceError::from_exception(std::make_exception_ptr(std::string("owned"))).message(),
            "the work stopped unexpectedly: owned");
  EXPECT_EQ(ServiceError::from_exception(std::make_exception_ptr(42)).message(),
            "the work stopped unexpectedly: no message");

  // The message is left unchecked because its text comes from the standard library.
  const ServiceError io = std::make_error_code(std::errc::no_space_on_device);
  EXPECT_EQ(io.kind(), ServiceError::Kind::Io);
  EXPECT_EQ(io.io_code(), std::errc::no_space_on_device);
}

TEST(Display, QuotesAndReplacesLikeTheSentencesNeed) {
  EXPECT_EQ(quoted("plain"), "\"plain\"");
  EXPECT_EQ(quoted("a\"b\\c\td\x01"), R"("a\"b\\c\td\u{1}")");
  // The two bytes C3 A9 form a valid `é`, so they pass through unescaped.
  EXPECT_EQ(quoted("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
  // The lone byte FF is not valid UTF-8 and becomes U+FFFD, encoded as the three bytes EF BF BD;
  // the rest of the path is unchanged.
  EXPECT_EQ(display(std::filesystem::path("/x/\xFF.json")), "/x/\xEF\xBF\xBD.json");
}

}  // namespace
}  // namespace tervane_core
