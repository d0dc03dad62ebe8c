// What a launcher run sends (`LaunchUpdate`) and the one error it ends with
// (`LaunchServiceError`), whose sentence the user reads whether the launch fails on the way or
// returns it; `ServiceError` wraps it unchanged as its launch kind.
//
//   updates.send(LaunchUpdate::line(LogStream::Stderr, "could not keep the game's output ..."));
//   updates.send(LaunchUpdate::signal(LaunchSignal::Failed{error.failure()}));
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/launching/process.hpp"
#include "tervane_core/launching/session.hpp"

namespace tervane_core::launching::launcher {

struct LaunchUpdate {
  struct Line {
    LogStream stream;
    std::string text;
    bool operator==(const Line&) const = default;
  };

  std::variant<LaunchSignal, Line> value;

  static LaunchUpdate signal(LaunchSignal signal) { return {std::move(signal)}; }
  static LaunchUpdate line(LogStream stream, std::string text) { return {Line{stream, std::move(text)}}; }

  bool operator==(const LaunchUpdate&) const = default;
};

class LaunchServiceError {
 public:
  enum class Kind : std::uint8_t {
    Message,
    LoaderUnsupported,
    NoLoaderVersion,
    MemoryOutOfRange,
    ReleaseUnavailable,
    Release,
    Launch,
    Install,
    NoJava,
    JavaDownload,
    RosettaMissing,
    Process,
    QuickPlayUnsupported,
    WorldMissing,
    Hook,
    Forge,
    Cancelled,
    // The game exited before it reported that it started (its session is recorded all the same).
    ExitedEarly,
  };

  static LaunchServiceError message(std::string text) { return {Kind::Message, std::move(text)}; }
  static LaunchServiceError loader_unsupported(instances::Loader loader);
  static LaunchServiceError no_loader_version() { return {Kind::NoLoaderVersion}; }
  static LaunchServiceError memory_out_of_range() { return {Kind::MemoryOutOfRange}; }
  static LaunchServiceError release_unavailable(std::string detail) {
    return {Kind::ReleaseUnavailable, std::move(detail)};
  }
  // The release document's, launch plan's, installer's and loader installer's errors: their
  // own sentence, the error kept for callers that look at it.
  template <class E>
  static LaunchServiceError release(E error) {
    return wrapping(Kind::Release, std::move(error));
  }
  template <class E>
  static LaunchServiceError launch(E error) {
    return wrapping(Kind::Launch, std::move(error));
  }
  template <class E>
  static LaunchServiceError install(E error) {
    return wrapping(Kind::Install, std::move(error));
  }
  template <class E>
  static LaunchServiceError forge(E error) {
    return wrapping(Kind::Forge, std::move(error));
  }
  static LaunchServiceError no_java(std::optional<std::uint32_t> major);
  static LaunchServiceError java_download(std::string detail) { return {Kind::JavaDownload, std::move(detail)}; }
  static LaunchServiceError rosetta_missing() { return {Kind::RosettaMissing}; }
  static LaunchServiceError process(ProcessError error) { return wrapping(Kind::Process, std::move(error)); }
  // `mode`: "singleplayer".
  static LaunchServiceError quick_play_unsupported(std::string mode) {
    return {Kind::QuickPlayUnsupported, std::move(mode)};
  }
  static LaunchServiceError world_missing(std::string world) { return {Kind::WorldMissing, std::move(world)}; }
  // `name`: "before launch", "after exit".
  static LaunchServiceError hook(std::string name, std::optional<std::int32_t> code, bool stopped);
  static LaunchServiceError cancelled() { return {Kind::Cancelled}; }
  static LaunchServiceError exited_early(std::optional<std::int32_t> code);

  Kind kind() const noexcept { return kind_; }
  // The text payload: the message, detail, quick-play mode, world or hook name.
  const std::string& detail() const noexcept { return detail_; }
  std::optional<std::uint32_t> java_major() const noexcept { return java_major_; }
  std::optional<std::int32_t> exit_code() const noexcept { return exit_code_; }  // Hook, ExitedEarly
  bool stopped() const noexcept { return stopped_; }
  template <class E>
  const E* wrapped() const noexcept {
    return std::any_cast<E>(&wrapped_);
  }

  // The sentence the user reads.
  std::string message() const;
  // A reported failure with this sentence and the problem kind the UI can act on.
  LaunchFailure failure() const;

 private:
  LaunchServiceError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}
  template <class E>
  static LaunchServiceError wrapping(Kind kind, E error) {
    LaunchServiceError e(kind, std::string(error.message()));
    e.wrapped_ = std::move(error);
    return e;
  }

  Kind kind_;
  std::string detail_;
  std::optional<std::uint32_t> java_major_{};
  std::optional<std::int32_t> exit_code_{};
  bool stopped_ = false;
  instances::Loader loader_ = instances::Loader::Vanilla;
  std::any wrapped_;
};

// The failure the launch screen shows for any core error: the problem of the sign-in, the
// missing game folder or a wrapped launch error, the error's sentence as the detail.
LaunchFailure launch_failure(const ServiceError& error);

}  // namespace tervane_core::launching::launcher

template <>
struct tervane_core::WrappedErrorKind<tervane_core::launching::launcher::LaunchServiceError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Launch;
};
