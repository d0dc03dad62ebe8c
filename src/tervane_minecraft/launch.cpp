#include "tervane_minecraft/launch.hpp"

#include <algorithm>

#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_minecraft {
namespace {

using release::ArgumentTemplate;
using release::Variables;

}  // namespace

std::string LaunchError::message() const {
  switch (kind_) {
    case Kind::UnresolvedParent: return fmt::format("release {} still has an unresolved parent", detail_);
    case Kind::PendingPatches: return fmt::format("release {} still has pending patch operations", detail_);
    case Kind::BlockedOnHost: return fmt::format("release {} is blocked on this host", detail_);
    case Kind::NoMainClass: return fmt::format("release {} has no main class", detail_);
    case Kind::MissingVariable: return fmt::format("launch variable {} is missing", detail_);
    case Kind::PathEscapesRoot: return fmt::format("library path escapes the library root: {}", detail_);
    case Kind::OpenQuote: return "legacy argument string has an open quote";
    case Kind::UnsafeName: return fmt::format("release names a file or folder {}, which is not a plain name", detail_);
    case Kind::UnsafeAddress:
      return fmt::format("download address {} is refused: only https, or http with a SHA-1 to check, is allowed",
                         detail_);
  }
  return detail_;
}

std::string path_text(const std::filesystem::path& path) { return tervane_text::lossy_utf8(path.native()); }

LaunchContext::LaunchContext(HostProfile host, LaunchDirectories directories)
    : host_(std::move(host)), directories_(std::move(directories)) {
  variables_["library_directory"] = path_text(directories_.libraries);
  variables_["natives_directory"] = path_text(directories_.natives);
  variables_["assets_root"] = path_text(directories_.assets);
  variables_["game_assets"] = path_text(directories_.assets);
  variables_["game_directory"] = path_text(directories_.game);
  variables_["launcher_name"] = std::string(launcher_name);
  variables_["launcher_version"] = std::string(launcher_version);
}

LaunchContext LaunchContext::with_value(std::string name, std::string value) && {
  variables_.insert_or_assign(std::move(name), std::move(value));
  return std::move(*this);
}

LaunchContext LaunchContext::with_feature(std::string name, bool value) && {
  host_.features.insert_or_assign(std::move(name), value);
  return std::move(*this);
}

LaunchContext LaunchContext::with_library_repository(std::string base) && {
  library_repository_ = std::move(base);
  return std::move(*this);
}

std::expected<std::filesystem::path, LaunchError> join_relative(const std::filesystem::path& root,
                                                                std::string_view relative) {
  const auto escape = [&] {
    return std::unexpected(LaunchError(LaunchError::Kind::PathEscapesRoot, std::string(relative)));
  };
  if (relative.starts_with('/')) return escape();
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const auto slash = relative.find('/', start);
    const std::string_view part =
        relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return escape();
    const bool leading = components.empty() && start == 0;
    if (!part.empty() && (part != "." || leading)) components.push_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // "." or "./" would name the root itself: a file written there replaces the whole folder.
  if (std::all_of(components.begin(), components.end(), [](std::string_view part) { return part == "."; })) {
    return escape();
  }
  std::filesystem::path joined = root;
  for (std::string_view part : components) joined /= std::filesystem::path(std::string(part));
  return joined;
}

bool is_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::expected<std::vector<std::string>, LaunchError> render_templates(std::span<const ArgumentTemplate> templates,
                                                                      const HostProfile& host,
                                                                      const Variables& variables) {
  std::vector<std::string> rendered;
  for (const ArgumentTemplate& argument : templates) {
    for (std::string& text : argument.render(host, variables)) {
      if (auto checked = reject_unresolved_variable(text); !checked) return std::unexpected(checked.error());
      rendered.push_back(std::move(text));
    }
  }
  return rendered;
}

std::vector<ArgumentTemplate> default_jvm_arguments() {
  return {
      ArgumentTemplate::plain("-Djava.library.path=${natives_directory}"),
      ArgumentTemplate::plain("-Dminecraft.launcher.brand=${launcher_name}"),
      ArgumentTemplate::plain("-Dminecraft.launcher.version=${launcher_version}"),
      ArgumentTemplate::plain("-cp"),
      ArgumentTemplate::plain("${classpath}"),
  };
}

std::vector<ArgumentTemplate> default_game_arguments() {
  CompatibilityRule custom_resolution;
  custom_resolution.features["has_custom_resolution"] = true;
  return {ArgumentTemplate::guarded({custom_resolution},
                                    {"--width", "${resolution_width}", "--height", "${resolution_height}"})};
}

std::expected<std::vector<std::string>, LaunchError> tokenize_legacy_arguments(std::string_view line) {
  std::vector<std::string> tokens;
  std::string buffer;
  char32_t quote = 0;  // the open quote, 0 outside quotes
  for (std::size_t pos = 0; pos < line.size();) {
    const tervane_text::Scalar current = tervane_text::next_scalar(line, pos);
    pos += current.bytes.size();
    if (current.value == U'\\') {
      if (pos >= line.size()) {
        buffer.push_back('\\');
        break;
      }
      const tervane_text::Scalar escaped = tervane_text::next_scalar(line, pos);
      pos += escaped.bytes.size();
      buffer.append(escaped.bytes);
      continue;
    }
    if (quote != 0) {
      if (current.value == quote) {
        quote = 0;
      } else {
        buffer.append(current.bytes);
      }
      continue;
    }
    if (current.value == U'"' || current.value == U'\'') {
      quote = current.value;
    } else if (tervane_text::is_white_space(current.value)) {
      if (!buffer.empty()) tokens.push_back(std::exchange(buffer, {}));
    } else {
      buffer.append(current.bytes);
    }
  }
  if (quote != 0) return std::unexpected(LaunchError(LaunchError::Kind::OpenQuote));
  if (!buffer.empty()) tokens.push_back(std::move(buffer));
  return tokens;
}

std::expected<std::vector<std::string>, LaunchError> render_legacy_tokens(std::span<const std::string> tokens,
                                                                          const Variables& variables) {
  std::vector<std::string> rendered;
  rendered.reserve(tokens.size());
  for (const std::string& token : tokens) {
    std::string text = release::expand_variables(token, variables);
    if (auto checked = reject_unresolved_variable(text); !checked) return std::unexpected(checked.error());
    rendered.push_back(std::move(text));
  }
  return rendered;
}

std::expected<void, LaunchError> reject_unresolved_variable(std::string_view text) {
  const auto open = text.find("${");
  if (open == std::string_view::npos) return {};
  const auto close = text.find('}', open + 2);
  if (close == std::string_view::npos) return {};
  return std::unexpected(
      LaunchError(LaunchError::Kind::MissingVariable, std::string(text.substr(open + 2, close - open - 2))));
}

}  // namespace tervane_minecraft
