// What leaves the application for someone else to read: the `Redactor` that hides the user's
// private texts, the support bundle's text entries and zip, and the single-file exports.
//
//   Redactor redactor;
//   redactor.hide("Steve", "<player>");
//   redactor.hide_path(data_root, "<launcher>");    // also its slash and escaped-backslash forms
//   std::string safe = redactor.apply(log_text);
//
// The redactor keeps its pairs longest hidden text first, so a path under the data root becomes
// "<launcher>/..." before the home folder inside it could turn it into "~/...". Matching is
// exact and case-sensitive, except for texts hidden in any case (profile ids, which logs print
// in upper case too). A redactor belongs to one export: build it, use it, drop it.
//
// Files are written to a temporary of their own beside the destination and renamed over it in
// one step; a failed export removes its temporary and leaves the destination as it was.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/activity/finished_task.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/io_error.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/settings/launcher_settings.hpp"

namespace tervane_core::diagnostics::bundle {

struct HiddenText {
  std::string text;
  std::string placeholder;
  bool any_case = false;  // ASCII letters match in either case
  bool operator==(const HiddenText&) const = default;
};

class Redactor {
 public:
  // Adds (text trimmed, placeholder) unless the trimmed text has fewer than 2 characters or is
  // hidden already (the first placeholder stays).
  void hide(std::string_view text, std::string_view placeholder);
  // As `hide`, but the text also matches with its ASCII letters in the other case.
  void hide_in_any_case(std::string_view text, std::string_view placeholder);
  // The path as text (invalid UTF-8 replaced), with backslashes as slashes, and with slashes as
  // two backslashes (a path inside escaped text such as JSON).
  void hide_path(const std::filesystem::path& path, std::string_view placeholder);
  // Access tokens and the Xbox and client ids masked, then every pair in order, each over the
  // result of the one before.
  std::string apply(std::string_view text) const;

  const std::vector<HiddenText>& pairs() const noexcept { return pairs_; }

 private:
  void add(std::string_view text, std::string_view placeholder, bool any_case);
  std::vector<HiddenText> pairs_;
};

// Looks an environment variable up; none when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_environment(const char* name);

// The export redactor: every account's name as "<player>" and profile id (in any case) as
// "<uuid>", the data root as "<launcher>", the folders of HOME and USERPROFILE as "~".
Redactor export_redactor(const settings::LauncherSettings& settings, const std::filesystem::path& root,
                         const EnvironmentLookup& environment = process_environment);

struct BundleEntry {
  std::string name;  // relative zip path with forward slashes
  std::string text;
  bool operator==(const BundleEntry&) const = default;
};

struct BundleFacts {
  std::vector<java::installations::InstallationRow> java;
  std::vector<activity::FinishedTask> finished;  // newest first
  settings::LauncherSettings settings;
  std::vector<instances::InstanceRecord> records;
};

// "about.txt", "settings.txt", "java.txt", "instances.txt" and "activity.txt", in this order.
std::vector<BundleEntry> fact_entries(const BundleFacts& facts);

// The whole preferences record in a structured debug form, every field by name.
std::string debug_preferences(const settings::Preferences& preferences);

[[nodiscard]] std::expected<void, instances::IoError> write_bundle(const std::filesystem::path& destination,
                                                                   std::span<const BundleEntry> entries);
// Writes `text` as the destination, whose folder must exist.
[[nodiscard]] std::expected<void, instances::IoError> write_text(const std::filesystem::path& destination,
                                                                 std::string_view text);

}  // namespace tervane_core::diagnostics::bundle
