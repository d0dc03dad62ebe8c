/*
 * Links a game's stored Java path with the entries of the Java select, in both directions. picked
 * turns the path into a JavaPick and position_of looks that pick up by equality among the entries
 * java_picks built, so both have to carry a runtime's home exactly as it was listed. The other
 * way, pick_intent and the reader of path_spec both save through saves::java. Paths are matched by
 * their normalised text.
 */
#include "tervane_ui/instance_detail/settings/java.hpp"

#include <algorithm>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/settings/saves.hpp"
#include "tervane_ui/live/settings.hpp"

namespace tervane_ui::instance_detail::settings::java {

namespace {

// The first folder above `home` (itself included) that is neither "Home" nor "Contents": the
// bundle of a macOS runtime, else the folder itself.
std::string telling_name(const std::filesystem::path& home) {
  std::filesystem::path at = home;
  while (!at.empty()) {
    if (!at.has_filename()) {
      at = at.parent_path();
      continue;
    }
    std::string name = at.filename().string();
    // /jvm/a.jdk/Contents/Home passes over "Home" and "Contents" and gives "a.jdk", while
    // /usr/lib/jvm/java-17 gives "java-17" at the first step.
    if (name != "Home" && name != "Contents") return name;
    const std::filesystem::path up = at.parent_path();
    if (up == at) break;
    at = up;
  }
  return {};
}

// Compares text only: "/jvm/x/../a" equals "/jvm/a", but symbolic links aren't followed.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::vector<JavaChoice> java_picks(const InstanceJava* java, const tervane_minecraft::HostProfile& host) {
  std::vector<JavaChoice> out;
  out.reserve(2 + (java != nullptr ? java->usable_runtimes.size() : 0));
  out.push_back({JavaPick{}, std::string(i18n::text("instance-settings-java-automatic"))});
  if (java != nullptr) {
    // The plain labels are collected first because a label can only be known as a duplicate once
    // all of them are there. Counting in the entries already written would miss those that have
    // been given a suffix.
    std::vector<std::string> labels;
    labels.reserve(java->usable_runtimes.size());
    for (const auto& runtime : java->usable_runtimes) labels.push_back(live::java_label(runtime, host));
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const auto& runtime = java->usable_runtimes[i];
      std::string label = labels[i];
      // The count includes the label itself, so 1 means unique and leaves it as it is.
      if (std::ranges::count(labels, labels[i]) > 1) label += " · " + telling_name(runtime.home);
      out.push_back({JavaPick{.kind = JavaPick::Kind::Runtime, .home = runtime.home}, std::move(label)});
    }
  }
  out.push_back({JavaPick{.kind = JavaPick::Kind::Custom, .home = {}}, std::string(i18n::text("instance-settings-java-custom"))});
  return out;
}

JavaPick picked(const InstanceJava* java, const std::optional<std::filesystem::path>& java_path) {
  if (!java_path) return {};
  // While the runtimes aren't read, a stored path counts as Custom even if it will match one of
  // them later.
  if (java != nullptr) {
    for (const auto& runtime : java->usable_runtimes) {
      if (same_path(*java_path, runtime.home) || same_path(*java_path, runtime.java)) {
        // Returns the runtime's home and not the stored path, which may name the executable;
        // position_of would not find the entry otherwise.
        return {.kind = JavaPick::Kind::Runtime, .home = runtime.home};
      }
    }
  }
  return {.kind = JavaPick::Kind::Custom, .home = {}};
}

std::size_t position_of(const std::vector<JavaChoice>& choices, const JavaPick& pick) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].pick == pick) return i;
  }
  // Relies on java_picks putting Custom last. An empty list gives 0, which is then no valid index.
  return choices.empty() ? 0 : choices.size() - 1;
}

std::string java_summary(const InstanceJava* java) {
  auto& loader = i18n::current_loader();
  if (java == nullptr) return std::string(i18n::text("instance-settings-java-reading"));
  // The order matters: a runtime already chosen wins over any major version to install, and the
  // general texts come last. In both later cases auto_install decides between announcing a
  // download and reporting that Java is missing.
  if (java->chosen) {
    const auto& runtime = java->chosen->runtime;
    return loader.format("instance-settings-java-uses",
                         {{"java", "Java " + runtime.version}, {"path", runtime.home.string()}});
  }
  if (java->major_to_install) {
    return loader.format(java->auto_install ? "instance-settings-java-will-download" : "instance-settings-java-none-fits",
                         {{"major", std::to_string(*java->major_to_install)}});
  }
  return std::string(i18n::text(java->auto_install ? "instance-settings-java-will-download-any" : "instance-problem-no-java"));
}

std::optional<InstanceIntent> pick_intent(const tervane_core::instances::InstanceSettings& settings, const JavaPick& pick) {
  switch (pick.kind) {
    case JavaPick::Kind::Custom: return std::nullopt;
    case JavaPick::Kind::Runtime: {
      // Compared with the home only, so a stored path to the same runtime's executable is still
      // rewritten to its home.
      if (settings.java_path && same_path(*settings.java_path, pick.home)) return std::nullopt;
      auto saved = saves::java(settings, pick.home.string());
      // A refused save gives none as well, so the caller can't tell it from a choice that changes
      // nothing.
      if (!saved) return std::nullopt;
      return std::move(*saved);
    }
    case JavaPick::Kind::Automatic: {
      if (!settings.java_path) return std::nullopt;
      // An empty path is how saves::java is told to clear the stored one.
      auto saved = saves::java(settings, "");
      if (!saved) return std::nullopt;
      return std::move(*saved);
    }
  }
  return std::nullopt;
}

settings_dialog::DialogSpec<InstanceIntent> path_spec(const tervane_core::instances::InstanceSettings& settings) {
  using settings_dialog::FieldSpec;
  FieldSpec path{FieldSpec::Path{.prompt = std::string(i18n::text("instance-settings-java-pick")), .files = true, .folders = true},
                 settings.java_path ? settings.java_path->string() : std::string(),
                 std::string(i18n::text("instance-settings-path")),
                 std::string(i18n::text("instance-settings-java-path-placeholder")), std::nullopt};
  // cleared() validates the launch settings too and may refuse; the dialog then gets no restore
  // intent.
  auto restore = saves::cleared(settings, saves::Row::JavaPath);
  return {.fields = {std::move(path)},
          .restore_defaults = restore ? std::optional(std::move(*restore)) : std::nullopt,
          .title = "Java",
          .reader = [settings](const settings_dialog::Texts& texts) -> settings_dialog::Read<InstanceIntent> {
            const std::string_view typed = texts.empty() ? std::string_view() : tervane_text::trim(texts[0]);
            // Refused here because saves::java would take an empty text as a wish to go back to
            // automatic.
            if (typed.empty()) return std::unexpected(std::string(i18n::text("instance-settings-java-path-empty")));
            return saves::java(settings, typed);
          },
          .intro = std::string(i18n::text("instance-settings-java-intro"))};
}

}  // namespace tervane_ui::instance_detail::settings::java
