/*
 * Turns a game's facts into Java rules and picks a runtime by them. The `JavaNeeds` factories
 * collect the declared major, loader, native names and launch wrapper age; `rules` turns these
 * into an ordered list for one host; `choose` and `install_major` both work from that list. Hard
 * rules exclude a runtime from the automatic search, while the soft Forge rule only lowers its
 * rank. Versions are compared as number lists, element by element, so {1, 7, 10} sorts before {1,
 * 13}.
 */
#include "tervane_core/java/choice.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "tervane_core/display.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::java {

namespace {

using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;
using Version = std::vector<std::uint32_t>;

// Accepts the text only if all of it is one number that fits 32 bits: "17a" and "4294967296" both
// give none.
std::optional<std::uint32_t> read_u32(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string_view after_last_separator(std::string_view text) {
  auto at = text.find_last_of("/\\");
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

// "natives-osx" and ".../lwjgl-3.3.1-natives-macos-arm64.jar" give "osx" and "macos-arm64".
void add_native(std::string_view text, std::vector<std::string>& natives) {
  // Cutting to the file name first keeps a folder called "natives-..." from being taken for the
  // native's own name.
  text = after_last_separator(text);
  auto at = text.rfind("natives-");
  if (at == std::string_view::npos) return;
  text = text.substr(at + 8);
  if (text.ends_with(".jar")) text.remove_suffix(4);
  if (std::find(natives.begin(), natives.end(), text) == natives.end()) natives.emplace_back(text);
}

bool forge_like(instances::Loader loader) {
  return loader == instances::Loader::Forge || loader == instances::Loader::NeoForge;
}

// The game version as numbers, when version rules apply to it at all.
std::optional<Version> game_version_number(std::string_view game_version) {
  // Old alpha, beta and similar names give {0}, which sorts below every release, so the "older
  // than 1.13" rules still apply to them. A suffix is cut off, so "1.20.5-pre1" counts as {1, 20,
  // 5}. Names such as "23w13a", or a lone number, give none.
  auto text = tervane_text::trim(game_version);
  for (auto family : {"a1.", "b1.", "c0.", "rd-", "inf-"})
    if (text.starts_with(family)) return Version{0};
  text = text.substr(0, text.find_first_of(" -"));
  auto number = release_number(text);
  if (!number || number->size() < 2) return std::nullopt;
  return number;
}

std::vector<JavaRule> broken_rules(const std::vector<JavaRule>& all, const JavaRuntime& runtime) {
  std::vector<JavaRule> broken;
  for (const auto& rule : all)
    if (rule.broken_by(runtime)) broken.push_back(rule);
  return broken;
}

}  // namespace

JavaNeeds JavaNeeds::create(std::string game_version, instances::Loader loader,
                            std::optional<std::uint32_t> required_major) {
  JavaNeeds needs;
  needs.game_version = std::move(game_version);
  needs.required_major = required_major;
  needs.forge_loader = forge_like(loader);
  return needs;
}

JavaNeeds JavaNeeds::of_release(const instances::InstanceRecord& record,
                                const tervane_minecraft::release::ReleaseManifest& release) {
  std::vector<std::string> names;
  for (const auto& library : release.libraries) names.push_back(library.name.to_string());
  std::optional<std::uint32_t> required;
  if (release.java_version) required = release.java_version->major_version;
  // A missing main class becomes an empty string, which `with_start` treats as not starting
  // through the wrapper.
  auto needs = create(record.game_version, record.loader, required).with_start(release.main_class.value_or(""), names);
  for (const auto& library : release.libraries)
    for (const auto& [key, value] : library.natives) add_native(value, needs.natives);
  return needs;
}

JavaNeeds JavaNeeds::of_plan(const instances::InstanceRecord& record, const tervane_minecraft::LaunchPlan& plan) {
  std::vector<std::string> names;
  // Classpath entries are file paths, not coordinates as in `of_release`; `with_start` reads the
  // wrapper version from either form.
  for (const auto& entry : plan.classpath) names.push_back(display(entry));
  std::optional<std::uint32_t> required;
  if (plan.java_version) required = plan.java_version->major_version;
  auto needs = create(record.game_version, record.loader, required).with_start(plan.main_class, names);
  for (const auto& archive : plan.natives) add_native(display(archive.path()), needs.natives);
  return needs;
}

JavaNeeds JavaNeeds::with_start(std::string_view main_class, std::span<const std::string> libraries) && {
  if (main_class != "net.minecraft.launchwrapper.Launch") return std::move(*this);
  std::optional<std::string_view> wrapper_version;
  for (std::string_view name : libraries) {
    auto file = after_last_separator(name);
    // The prefix takes 14 characters and ".jar" takes 4, hence 18: "launchwrapper-1.12.jar" leaves
    // "1.12".
    if (file.size() >= 18 && file.starts_with("launchwrapper-") && file.ends_with(".jar")) {
      wrapper_version = file.substr(14, file.size() - 18);
      break;
    }
    // Otherwise the name is read as a coordinate, group:artifact:version with an optional further
    // part: "net.minecraft:launchwrapper:1.12" gives "1.12".
    auto first = name.find(':');
    if (first == std::string_view::npos) continue;
    auto second = name.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    if (name.substr(first + 1, second - first - 1) != "launchwrapper") continue;
    auto rest = name.substr(second + 1);
    wrapper_version = rest.substr(0, rest.find(':'));
    break;
  }
  // A wrapper whose version was not found counts as legacy, and so does one without digits, since
  // an empty list sorts before {1, 13}.
  legacy_launchwrapper = !wrapper_version || version_parts(*wrapper_version) < Version{1, 13};
  return std::move(*this);
}

// `rules` uses this to drop rules that contradict the declared major. The Forge rule demands one
// exact major, so that major is also its ceiling.
std::optional<std::uint32_t> JavaRule::ceiling() const {
  switch (kind) {
    case Kind::LegacyLaunchwrapper:
    case Kind::LegacyLinux: return 8;
    case Kind::ForgeMajor: return major;
    default: return std::nullopt;
  }
}

bool JavaRule::broken_by(const JavaRuntime& runtime) const {
  switch (kind) {
    case Kind::RequiredMajor: return runtime.major < major;
    case Kind::LegacyLaunchwrapper:
    case Kind::LegacyLinux: return runtime.major >= 9;
    case Kind::ForgeMajor: return runtime.major != major;
    case Kind::IntelBuild:
      // A runtime of unknown architecture breaks the rule, because it cannot be shown to be an
      // Intel build.
      return !runtime.architecture || !MachineArchitecture::x86_64().matches_name(*runtime.architecture);
  }
  return false;
}

std::optional<std::uint32_t> JavaChoice::advised_major() const {
  if (broken.empty()) return std::nullopt;
  // Searches from the back, so the last broken hard rule gives the advice, and the soft Forge rule
  // does so only when nothing hard is broken. This depends on `broken` keeping the order set by
  // `rules`.
  auto hard = std::find_if(broken.rbegin(), broken.rend(), [](const JavaRule& rule) { return !rule.soft(); });
  const JavaRule& rule = hard != broken.rend() ? *hard : broken.back();
  // The two legacy rules store 0 as their major, so the advice has to be spelled out here.
  if (rule.kind == JavaRule::Kind::LegacyLaunchwrapper || rule.kind == JavaRule::Kind::LegacyLinux) return 8;
  return rule.major;
}

// Among choices made by `choose`, this can be true only for the game's own path, since the
// automatic search skips runtimes that break a hard rule.
bool JavaChoice::breaks_required() const {
  return std::any_of(broken.begin(), broken.end(), [](const JavaRule& rule) { return !rule.soft(); });
}

bool intel_natives_only(std::span<const std::string> natives, const PlatformFamily& family,
                        const MachineArchitecture& architecture) {
  if (architecture.kind() != MachineArchitecture::Kind::Arm64) return false;
  std::vector<std::string_view> keys;
  if (family.kind() == PlatformFamily::Kind::Osx)
    keys = {"osx", "macos"};
  else if (family.kind() == PlatformFamily::Kind::Windows)
    keys = {"windows"};
  else
    return false;
  // Stays false when no native belongs to this family, so a game without such natives is not
  // forced onto Intel. On an Arm Mac, {"osx"} gives true, while {"osx", "macos-arm64"} gives
  // false.
  bool kept = false;
  for (std::string_view native : natives) {
    if (std::none_of(keys.begin(), keys.end(), [&](std::string_view key) { return native.starts_with(key); })) continue;
    kept = true;
    if (native.find("arm64") != std::string_view::npos || native.find("aarch64") != std::string_view::npos)
      return false;
  }
  return kept;
}

std::vector<JavaRule> rules(const JavaNeeds& needs, const PlatformFamily& family,
                            const MachineArchitecture& architecture) {
  // The order of insertion matters: `broken_rules` preserves it and `advised_major` reads it from
  // the back.
  std::vector<JavaRule> list;
  if (needs.required_major) list.push_back(JavaRule::required_major(*needs.required_major));
  if (intel_natives_only(needs.natives, family, architecture))
    list.push_back(JavaRule::intel_build(needs.required_major.value_or(8)));
  auto version = game_version_number(needs.game_version);
  // Without a comparable version only the declared major and the Intel rule can apply. Neither has
  // a ceiling, so the clean-up at the end can be skipped.
  if (!version) return list;
  const Version flattening{1, 13};
  if (needs.legacy_launchwrapper && *version < flattening) list.push_back(JavaRule::legacy_launchwrapper());
  if (family.kind() == PlatformFamily::Kind::Linux && architecture.kind() == MachineArchitecture::Kind::X86_64 &&
      *version < flattening)
    list.push_back(JavaRule::legacy_linux());
  if (needs.forge_loader) {
    // Tested from newest to oldest, so the first match is the right band: 1.20.4 falls past {1,
    // 20, 5} and gets 17, and 1.16.5 gets 8. Versions before 1.7.10 get no Forge rule.
    if (*version >= Version{1, 20, 5})
      list.push_back(JavaRule::forge_major(21));
    else if (*version >= Version{1, 18})
      list.push_back(JavaRule::forge_major(17));
    else if (*version >= Version{1, 17})
      list.push_back(JavaRule::forge_major(16));
    else if (*version >= Version{1, 7, 10})
      list.push_back(JavaRule::forge_major(8));
  }
  if (needs.required_major) {
    // The declared major wins over a rule capped below it. If 17 is declared, a Forge rule for 16
    // is removed, as otherwise no runtime could satisfy both. A ceiling equal to the declared
    // major stays.
    std::erase_if(list, [&](const JavaRule& rule) {
      auto ceiling = rule.ceiling();
      return ceiling && *ceiling < *needs.required_major;
    });
  }
  return list;
}

std::optional<JavaChoice> choose(std::span<const JavaRuntime> runtimes, const JavaNeeds& needs,
                                 const std::optional<std::filesystem::path>& game_java_path, const HostProfile& host) {
  const auto all = rules(needs, host.family, host.architecture);

  // The game's own path wins even when it breaks hard rules; those are returned in `broken` so the
  // caller can warn. The path may name the Java program or its home folder. If nothing usable is
  // found there, the automatic search below takes over.
  if (game_java_path) {
    auto listed = std::find_if(runtimes.begin(), runtimes.end(), [&](const JavaRuntime& runtime) {
      return same_path(runtime.java, *game_java_path) || same_path(runtime.home, *game_java_path);
    });
    std::optional<JavaRuntime> own;
    if (listed != runtimes.end())
      own = *listed;
    else
      own = JavaRuntime::at(*game_java_path);
    if (own) return JavaChoice{*own, broken_rules(all, *own), true};
  }

  const std::uint32_t target = needs.required_major.value_or(8);
  auto rank = [&](const JavaRuntime& runtime) {
    const auto broken = broken_rules(all, runtime).size();
    const bool foreign = !runtime.is_native(host);
    // Adding 1000 places runtimes older than the target behind newer ones. With target 8, Java 11
    // scores 3 and Java 7 scores 1001.
    const std::uint32_t distance = runtime.major >= target ? runtime.major - target : 1000 + (target - runtime.major);
    // Tuples compare left to right: fewer broken rules first, then native builds, then the closest
    // major.
    return std::make_tuple(broken, foreign, distance);
  };
  const JavaRuntime* best = nullptr;
  for (const auto& runtime : runtimes) {
    auto broken = broken_rules(all, runtime);
    if (std::any_of(broken.begin(), broken.end(), [](const JavaRule& rule) { return !rule.soft(); })) continue;
    if (!best) {
      best = &runtime;
      continue;
    }
    // A later runtime replaces the best so far only when it ranks strictly before it.
    auto mine = rank(runtime), theirs = rank(*best);
    if (mine != theirs) {
      if (mine < theirs) best = &runtime;
      continue;
    }
    // At equal rank the higher full version wins, so 17.0.9 beats 17.0.2. The home path settles
    // what remains, so the pick does not depend on the order in which such runtimes were listed.
    auto my_parts = version_parts(runtime.version), their_parts = version_parts(best->version);
    if (my_parts != their_parts) {
      if (my_parts > their_parts) best = &runtime;
      continue;
    }
    if (path_less(runtime.home, best->home)) best = &runtime;
  }
  if (!best) return std::nullopt;
  std::vector<JavaRule> broken;
  for (const auto& rule : broken_rules(all, *best))
    if (rule.soft()) broken.push_back(rule);
  return JavaChoice{*best, std::move(broken), false};
}

std::optional<std::uint32_t> install_major(const JavaNeeds& needs, const HostProfile& host) {
  const auto all = rules(needs, host.family, host.architecture);
  // Legacy rules go first because they cap Java at 8. This cannot undercut the declared major,
  // since `rules` has already dropped them if more than 8 is required.
  for (const auto& rule : all)
    if (rule.kind == JavaRule::Kind::LegacyLaunchwrapper || rule.kind == JavaRule::Kind::LegacyLinux) return 8;
  if (needs.required_major) return needs.required_major;
  // Reached only without a declared major, where the Intel rule carries the default of 8. None
  // means that no rule consulted here names a major; the Forge rule is not consulted.
  for (const auto& rule : all)
    if (rule.kind == JavaRule::Kind::IntelBuild) return rule.major;
  return std::nullopt;
}

bool install_build(const JavaNeeds& needs, const HostProfile& host) {
  // Uses the same test that adds the Intel rule in `rules`, so the build to download and the rule
  // it must meet agree.
  return intel_natives_only(needs.natives, host.family, host.architecture);
}

std::optional<Version> release_number(std::string_view text) {
  Version parts;
  while (true) {
    auto dot = text.find('.');
    auto piece = text.substr(0, dot);
    // One leading plus sign per piece is tolerated, so "+1.2" gives {1, 2}. Empty pieces are not:
    // "1..2", "1." and an empty text all give none.
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    auto value = read_u32(piece);
    if (!value) return std::nullopt;
    parts.push_back(*value);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

Version version_parts(std::string_view text) {
  Version parts;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] < '0' || text[at] > '9') {
      ++at;
      continue;
    }
    auto end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // A run too large for 32 bits is left out and the scan goes on, whereas `release_number`
    // rejects the whole text. Text without digits gives an empty list.
    if (auto value = read_u32(text.substr(at, end - at))) parts.push_back(*value);
    at = end;
  }
  return parts;
}

}  // namespace tervane_core::java
