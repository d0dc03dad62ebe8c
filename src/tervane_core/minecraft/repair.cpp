/*
 * Compares what an installation plan expects with what is on disk and builds the list of artifacts
 * to fetch again. A pass has two steps: workers inspect artifacts in parallel, each filling its
 * own result slot, then one thread folds the slots into the repair plan in order, so scheduling
 * cannot change the outcome. The asset catalogue has to come through the first pass without a
 * finding before it is parsed, because the objects it names are the input of the second pass.
 * Damage becomes a finding, while a file that cannot be examined ends the scan with an error and
 * discards the findings gathered so far.
 */
#include "tervane_core/minecraft/repair.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <sys/stat.h>
#include <tbb/parallel_for.h>

#include "tervane_core/display.hpp"
#include "tervane_core/minecraft/install/assets.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/digest.hpp"

namespace tervane_core::minecraft::repair {
namespace fs = std::filesystem;
using install::ArtifactKind;
using install::PlannedArtifact;

namespace {

RepairError io_error(const fs::path& path, int code) {
  return RepairError{RepairError::Io{path, std::error_code(code, std::generic_category()).message()}};
}

// Folds ASCII letters only, independent of the locale, which is enough for hex digests: "AB12"
// equals "ab12".
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Hashes the file in blocks of up to 64 KiB, so memory use stays fixed however large the file is.
std::expected<std::string, RepairError> sha1_of(const fs::path& path) {
  auto fd = tervane_io::Descriptor::open(path, O_RDONLY);
  if (!fd) return std::unexpected(io_error(path, fd.error().value()));
  ::posix_fadvise(fd->get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha1);
  std::array<std::uint8_t, 65'536> buffer;
  for (;;) {
    const ssize_t got = ::read(fd->get(), buffer.data(), buffer.size());
    if (got < 0) {
      // A signal can interrupt the read before any byte arrives; that is no disk error, so the
      // same read is tried again.
      if (errno == EINTR) continue;
      return std::unexpected(io_error(path, errno));
    }
    if (got == 0) break;
    hasher.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
  }
  return std::move(hasher).finish_hex();
}

using Inspection = std::expected<std::optional<IntegrityIssue>, RepairError>;

// Inspects every artifact on all cores; results keep the artifacts' order.
std::vector<Inspection> inspect_all(const std::vector<PlannedArtifact>& artifacts) {
  // One slot per artifact is allocated up front. Workers write distinct elements and the vector
  // never grows, so no lock is needed and slot i belongs to artifact i.
  std::vector<Inspection> results(artifacts.size(), Inspection(std::nullopt));
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, artifacts.size()),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i)
                        results[i] = inspect_artifact(artifacts[i]);
                    });
  return results;
}

// Records the findings in order; the first failure in that order is the result.
std::expected<void, RepairError> record(RepairPlan& repair, const std::vector<PlannedArtifact>& artifacts,
                                        std::vector<Inspection>& results) {
  for (std::size_t i = 0; i < artifacts.size(); ++i) {
    // Errors and issues are moved out of the slots, so the results are spent after this call.
    if (!results[i]) return std::unexpected(std::move(results[i].error()));
    if (*results[i]) push_repair(repair, artifacts[i], std::move(**results[i]));
  }
  return {};
}

bool holds(const RepairPlan& repair, const std::string& id) {
  return std::ranges::any_of(repair.artifacts, [&](const PlannedArtifact& a) { return a.request.id == id; });
}

}  // namespace

std::string RepairError::message() const {
  struct Visitor {
    std::string operator()(const Io& io) const {
      return fmt::format("cannot inspect {}: {}", display(io.path), io.message);
    }
    std::string operator()(const Install& e) const { return e.error.message(); }
    std::string operator()(const Native& e) const { return e.error.message(); }
    // Borrows the installer's wording by wrapping the failures in an InstallError of the initial
    // transfer stage.
    std::string operator()(const Transfers& e) const {
      return install::InstallError::transfers_failed(install::InstallStage::InitialTransfers, e.failures).message();
    }
    std::string operator()(const Cancelled&) const { return "repair was cancelled"; }
  };
  return std::visit(Visitor{}, value);
}

std::expected<std::optional<IntegrityIssue>, RepairError> inspect_artifact(const PlannedArtifact& artifact) {
  const auto& request = artifact.request;
  struct stat info;
  // stat follows symbolic links: a link to a regular file is judged by its target, and a dangling
  // link counts as missing.
  if (::stat(request.destination.c_str(), &info) != 0) {
    if (errno == ENOENT) return IntegrityIssue{IntegrityIssue::Missing{}};
    return std::unexpected(io_error(request.destination, errno));
  }
  if (!S_ISREG(info.st_mode)) return IntegrityIssue{IntegrityIssue::NotAFile{}};
  const auto actual = static_cast<std::uint64_t>(info.st_size);
  // Comparing sizes costs no read, so a truncated file is reported without being hashed. A request
  // without an expected size skips this step.
  if (request.expected_size && *request.expected_size != actual)
    return IntegrityIssue{IntegrityIssue::SizeMismatch{*request.expected_size, actual}};
  // Only SHA-1 is compared here. With no digest, or one of another kind, presence, file type and
  // size decide alone.
  if (!request.expected_digest || request.expected_digest->kind != tervane_transfer::ContentDigest::Kind::Sha1)
    return std::nullopt;
  auto computed = sha1_of(request.destination);
  if (!computed) return std::unexpected(std::move(computed.error()));
  if (equal_ignoring_case(*computed, request.expected_digest->hex)) return std::nullopt;
  return IntegrityIssue{IntegrityIssue::DigestMismatch{request.expected_digest->hex, std::move(*computed)}};
}

void push_repair(RepairPlan& plan, const PlannedArtifact& artifact, IntegrityIssue issue) {
  // The first finding for an id wins. If one id is planned twice and fails by size and then by
  // digest, the size mismatch stays and the file is queued once.
  if (holds(plan, artifact.request.id)) return;
  plan.findings.push_back({artifact.request.id, artifact.request.destination, std::move(issue), artifact.kind});
  plan.artifacts.push_back(artifact);
}

std::expected<RepairPlan, RepairError> InstallationVerifier::scan(const install::InstallationPlan& plan) {
  RepairPlan repair;
  auto results = inspect_all(plan.artifacts);
  if (auto ok = record(repair, plan.artifacts, results); !ok) return std::unexpected(std::move(ok.error()));

  // A catalogue that already has a finding is not opened: its bytes are missing or wrong, so the
  // object list could not be relied on.
  if (const PlannedArtifact* catalog = plan.asset_catalog_artifact(); catalog && !holds(repair, catalog->request.id)) {
    std::ifstream in(catalog->request.destination, std::ios::binary);
    // The stream does not promise to set errno, so ENOENT stands in when it is zero.
    if (!in) return std::unexpected(io_error(catalog->request.destination, errno ? errno : ENOENT));
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::unexpected(io_error(catalog->request.destination, EIO));
    auto index = install::AssetIndex::decode_json(text);
    if (!index) {
      // Text that does not decode is damage to the catalogue, not a failed scan, so it is queued
      // for fetching and its objects are left out of this plan.
      push_repair(repair, *catalog, IntegrityIssue{IntegrityIssue::InvalidContent{index.error().message()}});
    } else {
      auto objects = plan.asset_artifacts(*index);
      if (!objects) return std::unexpected(RepairError{RepairError::Install{objects.error()}});
      auto object_results = inspect_all(*objects);
      if (auto ok = record(repair, *objects, object_results); !ok) return std::unexpected(std::move(ok.error()));
    }
  }

  // One damaged native archive brings along every native bundle of the plan, plus the folder they
  // are published to. Otherwise both fields stay empty.
  if (std::ranges::any_of(repair.artifacts, [](const PlannedArtifact& a) { return a.kind == ArtifactKind::Native; })) {
    repair.native_bundles = plan.native_bundles;
    repair.natives_folder = plan.directories.natives;
  }
  return repair;
}

}  // namespace tervane_core::minecraft::repair
