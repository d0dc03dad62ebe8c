// The Java choice of a game's settings tab: the entries of its select (automatic, each runtime
// found, a custom path), which one the game's stored path picks, the one-line summary and the
// custom path's dialog. The select chooses by position: two runtimes may read alike.
//
//   auto choices = java_picks(java ? &*java : nullptr);
//   std::size_t at = position_of(choices, picked(java ? &*java : nullptr, settings.java_path));
//
// Pure functions but for the catalogue look-ups; UI thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_minecraft/environment.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/settings_dialog/dialog_spec.hpp"

namespace tervane_ui::instance_detail::settings::java {

using tervane_core::java::installations::InstanceJava;

struct JavaPick {
  enum class Kind : std::uint8_t { Automatic, Runtime, Custom };
  Kind kind = Kind::Automatic;
  std::filesystem::path home;  // a runtime's home folder
  bool operator==(const JavaPick&) const = default;
};

struct JavaChoice {
  JavaPick pick;
  std::string label;
  bool operator==(const JavaChoice&) const = default;
};

// Automatic, one entry per runtime (equal labels told apart by their bundle or folder name),
// then Custom path; without runtimes only the first and the last.
std::vector<JavaChoice> java_picks(const InstanceJava* java,
                                   const tervane_minecraft::HostProfile& host = tervane_minecraft::HostProfile::current());
// What the stored path picks: none Automatic, a runtime's home or executable that runtime,
// anything else Custom.
JavaPick picked(const InstanceJava* java, const std::optional<std::filesystem::path>& java_path);
// The position of `pick` among `choices`; the last (Custom) when absent.
std::size_t position_of(const std::vector<JavaChoice>& choices, const JavaPick& pick);
// The Java row's value; none while the Java section is not read.
std::string java_summary(const InstanceJava* java);
// The intent a choice sends straight to the host, none when it changes nothing (or opens the
// custom path dialog instead).
std::optional<InstanceIntent> pick_intent(const tervane_core::instances::InstanceSettings& settings, const JavaPick& pick);
// The custom Java path dialog.
settings_dialog::DialogSpec<InstanceIntent> path_spec(const tervane_core::instances::InstanceSettings& settings);

}  // namespace tervane_ui::instance_detail::settings::java
