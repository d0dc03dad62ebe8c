// Fuzz target of the Java runtime documents: the runtime list and a runtime's file manifest,
// whose paths the install writes below its folder. The first byte chooses the document (even:
// the list, odd: a manifest), the rest is its text. A choice names a component and a platform
// key of the host; a manifest that reads names only safe relative paths in path order, none below
// one of its links, files only from the trusted hosts and links that stay inside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tervane_core/java/downloads/distribution.hpp"

namespace fuzz_targets {
namespace {

namespace java = tervane_core::java;
using tervane_minecraft::HostProfile;

void check_list(std::string_view text) {
  for (const auto& [family, architecture] :
       {std::pair{tervane_minecraft::PlatformFamily::linux(), tervane_minecraft::MachineArchitecture::x86_64()},
        std::pair{tervane_minecraft::PlatformFamily::osx(), tervane_minecraft::MachineArchitecture::arm64()}}) {
    HostProfile host;
    host.family = family;
    host.architecture = architecture;
    const auto keys = java::platform_keys(host);
    for (const auto major : {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{17}}) {
      for (const bool intel : {false, true}) {
        const auto choice = java::choose_for_host(text, host, major, intel);
        if (!choice) {
          (void)choice.error().message();
          continue;
        }
        if (!choice->component.starts_with("java-runtime-") && !choice->component.starts_with("jre-")) std::abort();
        if (major && choice->major != *major) std::abort();
        (void)choice->folder(host);
      }
    }
    if (const auto majors = java::offered_majors(text, host)) {
      for (std::size_t i = 1; i < majors->size(); ++i)
        if ((*majors)[i - 1] >= (*majors)[i]) std::abort();
    }
  }
}

void check_manifest(std::string_view text) {
  const auto entries = java::parse_manifest(text, java::is_trusted_source);
  if (!entries) {
    (void)entries.error().message();
    return;
  }
  std::vector<std::string_view> links;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const auto& [path, entry] = (*entries)[i];
    if (!java::is_safe_relative(path)) std::abort();
    if (i > 0 && (*entries)[i - 1].first >= path) std::abort();
    for (const auto link : links)
      if (path.starts_with(link) && path.size() > link.size() && path[link.size()] == '/') std::abort();
    if (const auto* file = std::get_if<java::Entry::File>(&entry.value)) {
      if (!java::is_trusted_source(file->download.url)) std::abort();
    } else if (const auto* link = std::get_if<java::Entry::Link>(&entry.value)) {
      if (!java::link_stays_inside(path, link->target)) std::abort();
      // Judged also where it is made, a dissolved "jre.bundle" folder up.
      const std::string placed = java::place({}, path).generic_string();
      if (placed.empty() || !java::link_stays_inside(placed, link->target)) std::abort();
      links.push_back(path);
    }
  }
}

}  // namespace

int java_runtime_fuzz(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    check_list(text);
  } else {
    check_manifest(text);
  }
  return 0;
}

}  // namespace fuzz_targets
