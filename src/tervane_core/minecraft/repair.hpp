// Inspection of an installed release without downloading anything: every file the installation
// plan names (and the objects of its asset catalogue) is checked for presence, kind, size and
// SHA-1, and each file that fails becomes a finding of a `RepairPlan` with a copy of its planned
// artifact, ready to be fetched again.
//
//   auto repair = repair::InstallationVerifier::scan(plan);   // RepairError on an unreadable disk
//   if (repair && !repair->findings.empty()) ... fetch repair->artifacts, republish natives ...
//
// Files are hashed on all cores at once; findings keep the plan's order. Inspecting never
// changes a file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/minecraft/install/errors.hpp"
#include "tervane_core/minecraft/install/plan.hpp"

namespace tervane_core::minecraft::repair {

struct IntegrityIssue {
  struct Missing {
    friend bool operator==(const Missing&, const Missing&) = default;
  };
  struct NotAFile {
    friend bool operator==(const NotAFile&, const NotAFile&) = default;
  };
  struct SizeMismatch {
    std::uint64_t expected = 0;
    std::uint64_t actual = 0;
    friend bool operator==(const SizeMismatch&, const SizeMismatch&) = default;
  };
  struct DigestMismatch {
    std::string expected;
    std::string actual;
    friend bool operator==(const DigestMismatch&, const DigestMismatch&) = default;
  };
  struct InvalidContent {
    std::string reason;
    friend bool operator==(const InvalidContent&, const InvalidContent&) = default;
  };

  std::variant<Missing, NotAFile, SizeMismatch, DigestMismatch, InvalidContent> value;
  friend bool operator==(const IntegrityIssue&, const IntegrityIssue&) = default;
};

struct RepairFinding {
  std::string transfer_id;
  std::filesystem::path path;
  IntegrityIssue issue;
  install::ArtifactKind kind = install::ArtifactKind::Library;
};

struct RepairPlan {
  std::vector<RepairFinding> findings;
  std::vector<install::PlannedArtifact> artifacts;  // one per transfer id, findings' order
  std::vector<install::NativeBundle> native_bundles;
  std::optional<std::filesystem::path> natives_folder;
};

struct RepairError {
  struct Io {
    std::filesystem::path path;
    std::string message;
  };
  struct Install {
    install::InstallError error;
  };
  struct Native {
    install::NativeError error;
  };
  struct Transfers {
    std::map<std::string, tervane_transfer::TransferError> failures;
  };
  struct Cancelled {};

  std::variant<Io, Install, Native, Transfers, Cancelled> value;

  std::string message() const;
};

// No issue, an issue, or a failure to examine the file for another reason than its absence.
std::expected<std::optional<IntegrityIssue>, RepairError> inspect_artifact(const install::PlannedArtifact& artifact);

// Records the finding unless the plan already holds one for the same transfer id.
void push_repair(RepairPlan& plan, const install::PlannedArtifact& artifact, IntegrityIssue issue);

struct InstallationVerifier {
  static std::expected<RepairPlan, RepairError> scan(const install::InstallationPlan& plan);
};

}  // namespace tervane_core::minecraft::repair
