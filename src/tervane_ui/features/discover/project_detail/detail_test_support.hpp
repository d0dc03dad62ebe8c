// For the project detail tests: a catalogue project of n versions and m pictures, as the core
// delivers it and as a test content source answers it; the source can fail its versions and
// hold its answers until the test lets them go.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_testkit/fake_content_source.hpp"

namespace tervane_ui::features::discover::project_detail::testing {

namespace api = tervane_plugin_api::content;
namespace plugin = tervane_plugin_api::plugin;

// Version i: id "v{i}", number "1.{i}", fabric, the game version 1.20.1, published on day i+1
// of 2024 (so the list stays in order newest last; the core sorts it).
inline api::Version api_version(std::size_t i) {
  // The seconds hold the index modulo 60: v7 is published at 00:00:07, v59 at 00:00:59 and v60 at
  // 00:00:00 again, so the times rise with the index only within the first sixty versions.
  return api::Version{.id = fmt::format("v{}", i),
                      .project_id = "sodium",
                      .name = fmt::format("1.{}", i),
                      .number = fmt::format("1.{}", i),
                      .game_versions = {"1.20.1"},
                      .loaders = {"fabric"},
                      .published = fmt::format("2024-01-01T00:00:{:02}Z", i % 60),
                      .files = {api::VersionFile{.url = "https://cdn.invalid/f.jar",
                                                 .filename = fmt::format("sodium-{}.jar", i),
                                                 .primary = true,
                                                 .size = 2048}}};
}

// Only the gallery varies in length with the arguments; with 0 pictures it stays empty.
inline api::Project api_project(std::size_t pictures, api::ProjectKind kind = api::ProjectKind::Mod) {
  api::Project out{.id = "sodium",
                   .slug = "sodium",
                   .title = "Sodium",
                   .summary = "Faster rendering",
                   .body = "# Sodium\n\nA **fast** renderer.",
                   .author = "jellysquid",
                   .page_url = "https://catalogue.invalid/mod/sodium",
                   .downloads = 1'234'567,
                   .followers = 4'200,
                   .categories = {"optimization"},
                   .kind = kind};
  for (std::size_t i = 0; i < pictures; ++i) {
    // Addresses count from 0 and titles from 1: i = 0 gives p0.png, "Picture 1" and "A view",
    // while i = 1 gives p1.png, "Picture 2" and an empty description, so both kinds of card occur
    // from two pictures on.
    out.gallery.push_back(api::GalleryImage{.url = fmt::format("https://cdn.invalid/p{}.png", i),
                                            .title = fmt::format("Picture {}", i + 1),
                                            .description = i % 2 == 0 ? "A view" : ""});
  }
  return out;
}

// The core's form of the same project, for tests that need no source.
inline std::shared_ptr<const tervane_core::content::installed::ProjectDetail> core_detail(
    std::size_t versions, std::size_t pictures, tervane_core::content::ProjectKind kind = tervane_core::content::ProjectKind::mod) {
  // Filled by hand and not converted from api_project, so the two differ: here the pictures have
  // no title or description, and neither author nor figures are set.
  auto out = std::make_shared<tervane_core::content::installed::ProjectDetail>();
  out->project.id = "sodium";
  out->project.title = "Sodium";
  out->project.summary = "Faster rendering";
  out->project.page_url = "https://catalogue.invalid/mod/sodium";
  out->project.kind = kind;
  for (std::size_t i = 0; i < pictures; ++i) {
    // The shown and the full-size picture get different addresses, so a test can tell which of
    // them was used.
    out->project.gallery.push_back({.url = fmt::format("https://cdn.invalid/p{}.png", i),
                                    .title = {},
                                    .description = {},
                                    .featured = false,
                                    .raw_url = fmt::format("https://cdn.invalid/full/p{}.png", i)});
  }
  for (std::size_t i = 0; i < versions; ++i) {
    tervane_core::content::Version version;
    version.id = fmt::format("v{}", i);
    version.name = fmt::format("1.{}", i);
    version.number = version.name;
    version.game_versions = {"1.20.1"};
    version.loaders = {"fabric"};
    // The same moment for each version, so only the place in the list orders them.
    version.published = "2024-01-01T00:00:00Z";
    out->versions.push_back(std::move(version));
  }
  out->source = "tervane.modrinth";
  out->source_name = "Modrinth";
  // Leaves as a pointer to const; a test that wants other values copies the project first.
  return out;
}

// Both answers ignore the id they are asked for and return what the constructor built. They block
// the calling thread while the source is held, so `release` has to come from another thread than
// the one that waits.
class DetailSource final : public tervane_testkit::FakeContentSource {
 public:
  DetailSource(std::size_t versions, std::size_t pictures) : FakeContentSource("tervane.modrinth", "Modrinth") {
    project_ = api_project(pictures);
    for (std::size_t i = 0; i < versions; ++i) versions_.push_back(api_version(i));
  }

  plugin::PluginResult<api::Project> project(plugin::HostContext&, const std::string&) const override {
    wait_for_release();
    return project_;
  }
  plugin::PluginResult<std::vector<api::Version>> versions(plugin::HostContext&, const std::string&, bool) const override {
    wait_for_release();
    // Checked after the wait, so a held call fails only once it is released. The project itself
    // still answers, which gives a test a source that fails halfway.
    if (versions_fail_) return std::unexpected(plugin::PluginError::unavailable("versions are down"));
    return versions_;
  }

  // The flag is read outside the lock, so set it before another thread can be inside `versions`.
  void fail_versions() { versions_fail_ = true; }
  // Answers wait until `release`.
  void hold() {
    // Stops the calls that reach their wait from now on; one that is already past it still
    // answers.
    std::lock_guard guard(lock_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard guard(lock_);
      held_ = false;
    }
    // Wakes all waiters, since `project` and `versions` may both be blocked on the one condition.
    // The lock is already given up here, so they can take it at once.
    wake_.notify_all();
  }

 private:
  void wait_for_release() const {
    std::unique_lock guard(lock_);
    // The condition is tested before sleeping and after each wake-up: a source that is not held
    // answers straight away, and a stray wake-up does not let a held call through.
    wake_.wait(guard, [&] { return !held_; });
  }

  api::Project project_;
  std::vector<api::Version> versions_;
  bool versions_fail_ = false;
  // Mutable because the overrides that wait on it are const.
  mutable std::mutex lock_;
  mutable std::condition_variable wake_;
  bool held_ = false;
};

}  // namespace tervane_ui::features::discover::project_detail::testing
