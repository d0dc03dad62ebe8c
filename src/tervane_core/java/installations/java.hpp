// Java: the one service through which the rest of the core deals with Java runtimes. It finds
// the runtimes on this machine, answers what a launch or a game sees of them, carries out the
// settings page's Java changes, and downloads runtimes into the data folder's "runtimes".
//
//   auto java = std::make_shared<Java>(Java::Handles{network, layout, settings, tasks, hub, instances, endpoints});
//   auto environment = java->environment();            // settings snapshot + usable runtimes
//   auto runtime = java->install_java(17, JavaBuild::Any, token);   // an activity task
//
// Calls block the calling thread (file scans, inspection, downloads): call them from a worker.
// The service keeps nothing between calls: every list is found anew from disk and a fresh copy
// of the settings. The settings lock is held only to copy the settings or to save a Java list,
// never across discovery, inspection, removal or a download.
//
// Installing: files are assembled in ".{folder}.installing" beside the install folder and moved
// into place only when every file arrived and was verified. Two installs of the same runtime are
// kept apart by the download engine's lock on the install folder, held from before the staging
// folder is touched until the swap; the second one finds the runtime installed and returns it.
// The old install folder is set aside, not deleted, until the new one is in place; what a kill
// leaves of that is settled by the next install of the runtime or, at start, by
// `settle_interrupted_installs`.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/java/choice.hpp"
#include "tervane_core/java/downloads/distribution.hpp"
#include "tervane_core/java/runtime.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::java::installations {

// What a launch sees: one consistent copy of the settings and the runtimes not switched off.
struct JavaEnvironment {
  settings::LauncherSettings settings;
  std::vector<JavaRuntime> runtimes;
};

// One row of the settings page's Java list.
struct InstallationRow {
  JavaRuntime runtime;
  bool disabled = false;
  friend bool operator==(const InstallationRow&, const InstallationRow&) = default;
};

// The Java answer for one game.
struct InstanceJava {
  std::vector<JavaRuntime> usable_runtimes;
  std::optional<JavaChoice> chosen;     // with the game's own Java path
  std::optional<JavaChoice> automatic;  // ignoring it
  std::optional<std::uint32_t> major_to_install;
  JavaBuild build_to_install = JavaBuild::Any;
  bool auto_install = false;
};

// The majors one source can download, ascending.
struct JavaOffer {
  JavaSource source = JavaSource::Mojang;
  std::vector<std::uint32_t> majors;
  friend bool operator==(const JavaOffer&, const JavaOffer&) = default;
};

// The task subject of an installation: "17", "21 · Oracle GraalVM", "17 · Intel", ...
std::string install_subject(JavaSource source, std::optional<std::uint32_t> major, JavaBuild build);

// Settles what installs killed in an earlier run left in "runtimes": an old runtime set aside by
// a swap goes back where nothing took its place and goes otherwise, and staging folders go.
// Call it at start with the writer lock held, before any install can run; blocks on file work.
void settle_interrupted_installs(const storage::Layout& layout);

// Where the game maker's Java runtime list lives under its origin.
inline constexpr std::string_view runtime_list_path =
    "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";

class Java {
 public:
  struct Handles {
    network::Network network;
    storage::Layout layout;
    std::shared_ptr<settings::SharedSettings> settings;
    activity::Tasks tasks;
    context::ContextHub context;
    instances::Instances& instances;  // outlives the service
    Endpoints endpoints;
  };

  explicit Java(Handles handles) : h_(std::move(handles)) {}

  // Never fail: a failed scan gives an empty list.
  std::vector<JavaRuntime> discover_java(const std::vector<std::filesystem::path>& extra_roots) const;
  JavaEnvironment environment() const;
  std::vector<InstallationRow> java_installations() const;
  // The runtime in `folder`, or in its "Contents/Home"; a few small reads, no Java started.
  static std::optional<JavaRuntime> runtime_in(const std::filesystem::path& folder);
  Result<InstanceJava> instance_java(const std::string& instance_id) const;

  // Settings page changes.
  Result<JavaRuntime> add_java(const std::filesystem::path& path) const;
  Result<void> set_java_disabled(const std::filesystem::path& home, bool disabled) const;
  Result<void> remove_java(const std::filesystem::path& path) const;
  Result<void> set_java_roots(std::vector<std::filesystem::path> roots) const;
  Result<void> set_java_source(JavaSource source) const;
  // The game maker's majors for this host (empty when the list cannot be had), then GraalVM's.
  std::vector<JavaOffer> java_offers() const;

  // Installation, each one task on the activity board.
  Result<JavaRuntime> install_java(std::optional<std::uint32_t> major, JavaBuild build,
                                   tervane_transfer::CancellationToken token) const;
  Result<JavaRuntime> install_java_from(JavaSource source, std::optional<std::uint32_t> major, JavaBuild build,
                                        tervane_transfer::CancellationToken token) const;
  Result<JavaRuntime> install_instance_java(const std::string& instance_id, std::optional<std::uint32_t> major,
                                            tervane_transfer::CancellationToken token) const;

 private:
  Result<JavaRuntime> install_java_inner(std::optional<std::uint32_t> major, JavaBuild build,
                                         const tervane_transfer::CancellationToken& token, std::uint64_t task,
                                         const AddressCheck& trusted) const;
  Result<JavaRuntime> install_graalvm(std::optional<std::uint32_t> major,
                                      const tervane_transfer::CancellationToken& token, std::uint64_t task,
                                      const AddressCheck& trusted) const;
  // The game maker's addresses as configured, or its real hosts.
  AddressCheck mojang_check() const;
  AddressCheck graalvm_check() const;
  std::string runtime_list_url() const;

  // Shared handles; using them changes nothing of the service itself.
  mutable Handles h_;
};

}  // namespace tervane_core::java::installations
