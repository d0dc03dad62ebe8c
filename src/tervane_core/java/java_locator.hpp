// JavaLocator: where Java runtimes live on this machine, and finding them there.
//
//   auto locator = JavaLocator::standard(HostProfile::current(), home, data_root,
//                                        platform::current_environment());
//   locator.roots.push_back(extra_root);            // the user's own folders come last
//   std::vector<JavaRuntime> found = locator.discover();  // newest major first
//
// Discovery never runs Java: a candidate folder counts when it holds a "release" file and
// inspects as a Java home (runtime.hpp). A runtime reached through several places (a link, or
// JAVA_HOME pointing into a searched folder) is inspected and listed once, under the path it was
// first reached by. Unreadable places contribute nothing; nothing fails. Blocking file work:
// run `discover` off the UI thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "tervane_core/java/runtime.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_minecraft/environment.hpp"

namespace tervane_core::java {

struct JavaLocator {
  // Folders that may be Java homes, and whose children (and some grandchildren) may be.
  std::vector<std::filesystem::path> roots;
  // Runtime folders of the game maker's own launcher: root/component/platform/component.
  std::vector<std::filesystem::path> runtime_roots;
  // Java executables along the search path; the folder two levels up may be a home.
  std::vector<std::filesystem::path> executables;

  // The places to search on `host` (only its family is read): this launcher's "runtimes",
  // JAVA_HOME, the family's usual folders, then the search path of `environment`.
  static JavaLocator standard(const tervane_minecraft::HostProfile& host,
                              const std::optional<std::filesystem::path>& home_folder,
                              const std::filesystem::path& data_root, const platform::Environment& environment);

  // Adds the java executable of every entry of a search-path value.
  JavaLocator with_path_variable(std::string_view value, const tervane_minecraft::HostProfile& host) &&;

  std::vector<JavaRuntime> discover() const;
};

// The entries of `folder` as full paths in path order; empty when the folder cannot be read.
std::vector<std::filesystem::path> sorted_children(const std::filesystem::path& folder);

// Appends `candidate` when it holds a "release" file, or its "Contents/Home" when that does.
void push_installation(const std::filesystem::path& candidate, std::vector<std::filesystem::path>& candidates);

}  // namespace tervane_core::java
