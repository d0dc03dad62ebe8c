#include "tervane_core/settings/tuning.hpp"

#include <limits>

#include "tervane_core/display.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::settings {

using tervane_json::DefaultFields;
using tervane_json::KeepEmpty;
using tervane_json::Record;
using tervane_json::Tag;
using tervane_json::WriteNull;

namespace {

// Tabs are allowed wherever this rule applies.
bool has_control_character(std::string_view text) {
  for (const char32_t c : tervane_text::code_points(text)) {
    if (c != U'\t' && tervane_text::is_control(c)) return true;
  }
  return false;
}

bool valid_environment_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char32_t c : tervane_text::code_points(name)) {
    if (c == U'=' || tervane_text::is_white_space(c) || tervane_text::is_control(c)) return false;
  }
  return true;
}

std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string(tervane_text::trim(*text));
}

// A launcher-wide command that trims to nothing is no command at all.
std::optional<std::string> trimmed_or_unset(const std::optional<std::string>& text) {
  auto out = trimmed(text);
  if (out && out->empty()) return std::nullopt;
  return out;
}

// An override: not set keeps the default, empty text clears it, other text replaces it.
void override_command(std::optional<std::string>& target, const std::optional<std::string>& over) {
  if (!over) return;
  if (over->empty()) {
    target.reset();
  } else {
    target = *over;
  }
}

// ASCII digits with at most one leading '+', leading zeros allowed, at most `max`.
std::optional<std::uint64_t> parse_plain_unsigned(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > max) return std::nullopt;
  }
  return value;
}

std::optional<QuickPlayProblem> world_problem(std::string_view name) {
  if (name.empty()) return QuickPlayProblem::WorldEmpty;
  if (name.size() > 255) return QuickPlayProblem::WorldInvalid;
  if (name.find_first_of("/\\") != std::string_view::npos) return QuickPlayProblem::WorldInvalid;
  if (name == "." || name == "..") return QuickPlayProblem::WorldInvalid;
  if (has_control_character(name)) return QuickPlayProblem::WorldInvalid;
  return std::nullopt;
}

std::optional<QuickPlayProblem> server_problem(std::string_view address) {
  address = tervane_text::trim(address);
  std::string_view host = address;
  std::optional<std::string_view> port;
  if (const auto colon = address.find(':');
      colon != std::string_view::npos && address.find(':', colon + 1) == std::string_view::npos) {
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  if (host.empty() || host.size() > 255) return QuickPlayProblem::HostInvalid;
  for (const char32_t c : tervane_text::code_points(host)) {
    if (tervane_text::is_white_space(c) || tervane_text::is_control(c) || c == U'/') {
      return QuickPlayProblem::HostInvalid;
    }
  }
  if (!port) return std::nullopt;
  const auto number = parse_plain_unsigned(*port, 65535);
  if (!number || *number == 0) return QuickPlayProblem::PortInvalid;
  return std::nullopt;
}

}  // namespace

// ---- Errors ---------------------------------------------------------------------------------

std::string TuningError::message() const {
  switch (kind_) {
    case Kind::WindowSize: return fmt::format("window size needs both width and height, each 1 to {}", max_window_size);
    case Kind::EnvironmentName: return fmt::format("environment variable name {} is not valid", quoted(name_));
    case Kind::ControlCharacters: return "arguments and commands cannot contain control characters";
    case Kind::WrapperCommand: return "the wrapper command is not a valid command line";
    case Kind::QuickPlayTarget: return "the quick-play target is not usable";
  }
  return {};
}

std::string_view message(QuickPlayProblem problem) noexcept {
  switch (problem) {
    case QuickPlayProblem::WorldEmpty: return "the world name is empty";
    case QuickPlayProblem::WorldInvalid: return "the world name is not a valid save folder";
    case QuickPlayProblem::HostInvalid: return "the server address is not a valid host";
    case QuickPlayProblem::PortInvalid: return "the port is not a number from 1 to 65535";
  }
  return {};
}

// ---- LaunchTuning ---------------------------------------------------------------------------

LaunchTuning LaunchTuning::normalized() const& { return LaunchTuning(*this).normalized(); }

LaunchTuning LaunchTuning::normalized() && {
  pre_launch = trimmed_or_unset(pre_launch);
  wrapper = trimmed_or_unset(wrapper);
  post_exit = trimmed_or_unset(post_exit);
  jvm_arguments = clean_lines(std::move(jvm_arguments));
  game_arguments = clean_lines(std::move(game_arguments));
  return std::move(*this);
}

std::optional<TuningError> LaunchTuning::validate() const {
  const auto in_range = [](std::uint32_t v) { return v >= 1 && v <= max_window_size; };
  if (window_width || window_height) {
    if (!window_width || !window_height || !in_range(*window_width) || !in_range(*window_height)) {
      return TuningError(TuningError::Kind::WindowSize);
    }
  }
  for (const auto* list : {&jvm_arguments, &game_arguments}) {
    for (const auto& argument : *list) {
      if (has_control_character(argument)) return TuningError(TuningError::Kind::ControlCharacters);
    }
  }
  for (const auto& variable : environment) {
    if (!valid_environment_name(variable.name)) {
      return TuningError(TuningError::Kind::EnvironmentName, variable.name);
    }
    if (has_control_character(variable.value)) {
      return TuningError(TuningError::Kind::ControlCharacters);
    }
  }
  for (const auto* command : {&pre_launch, &post_exit}) {
    if (*command && has_control_character(**command)) {
      return TuningError(TuningError::Kind::ControlCharacters);
    }
  }
  if (wrapper) {
    const auto words = split_words(*wrapper);
    if (!words || words->empty()) return TuningError(TuningError::Kind::WrapperCommand);
  }
  return std::nullopt;
}

LaunchTuning LaunchTuning::for_instance(const LaunchTuning& defaults,
                                        const std::vector<std::string>& game_jvm_arguments,
                                        const InstanceLaunch& overrides) {
  LaunchTuning out = overrides.apply(defaults);
  if (!game_jvm_arguments.empty()) out.jvm_arguments = game_jvm_arguments;
  return out;
}

// ---- InstanceLaunch -------------------------------------------------------------------------

InstanceLaunch InstanceLaunch::normalized() const& { return InstanceLaunch(*this).normalized(); }

InstanceLaunch InstanceLaunch::normalized() && {
  // An override that trims to nothing stays set: it clears the launcher's command.
  pre_launch = trimmed(pre_launch);
  wrapper = trimmed(wrapper);
  post_exit = trimmed(post_exit);
  if (game_arguments) game_arguments = clean_lines(std::move(*game_arguments));
  if (quick_play) {
    std::visit(
        [](auto& target) {
          if constexpr (std::is_same_v<std::decay_t<decltype(target)>, QuickPlayWorld>) {
            target.name = std::string(tervane_text::trim(target.name));
          } else {
            target.address = std::string(tervane_text::trim(target.address));
          }
        },
        *quick_play);
  }
  return std::move(*this);
}

std::optional<TuningError> InstanceLaunch::validate() const {
  LaunchTuning check;
  check.window_width = window_width;
  check.window_height = window_height;
  check.fullscreen = fullscreen;
  check.game_arguments = game_arguments.value_or(std::vector<std::string>{});
  check.environment = environment.value_or(std::vector<EnvVar>{});
  check.pre_launch = pre_launch;
  check.post_exit = post_exit;
  // A blank wrapper override clears the wrapper; it has nothing to split.
  if (wrapper && !tervane_text::trim(*wrapper).empty()) check.wrapper = wrapper;
  if (auto error = check.validate()) return error;
  if (quick_play && quick_play_problem(*quick_play)) {
    return TuningError(TuningError::Kind::QuickPlayTarget);
  }
  return std::nullopt;
}

LaunchTuning InstanceLaunch::apply(LaunchTuning base) const {
  if (window_width || window_height) {
    base.window_width = window_width;
    base.window_height = window_height;
  }
  if (fullscreen) base.fullscreen = fullscreen;
  if (game_arguments) base.game_arguments = *game_arguments;
  if (environment) base.environment = *environment;
  override_command(base.pre_launch, pre_launch);
  override_command(base.wrapper, wrapper);
  override_command(base.post_exit, post_exit);
  return base;
}

// ---- Free functions -------------------------------------------------------------------------

std::optional<QuickPlayProblem> quick_play_problem(const QuickPlay& target) {
  if (const auto* world = std::get_if<QuickPlayWorld>(&target)) return world_problem(world->name);
  return server_problem(std::get<QuickPlayServer>(target).address);
}

bool quick_play_world_unsupported(std::string_view game_version) noexcept {
  const auto first_dot = game_version.find('.');
  if (first_dot == std::string_view::npos) return false;
  if (game_version.substr(0, first_dot) != "1") return false;
  std::string_view second = game_version.substr(first_dot + 1);
  second = second.substr(0, second.find('.'));
  std::size_t digits = 0;
  while (digits < second.size() && second[digits] >= '0' && second[digits] <= '9') ++digits;
  if (digits == 0) return false;
  const auto minor = parse_plain_unsigned(second.substr(0, digits), std::numeric_limits<std::uint32_t>::max());
  return minor && *minor < 20;
}

std::optional<std::vector<std::string>> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted_mark = false;
  char32_t quote = 0;  // the open quote mark, or 0 outside quotes
  const auto chars = tervane_text::code_points(text);
  const auto finish_word = [&] {
    if (!word.empty() || quoted_mark) words.push_back(std::move(word));
    word.clear();
    quoted_mark = false;
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'\\' && quote != U'\'') {
      // A backslash takes the next character as it is, except between single quotes.
      if (++i == chars.size()) return std::nullopt;
      tervane_text::append_utf8(word, chars[i]);
    } else if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        tervane_text::append_utf8(word, c);
      }
    } else if (tervane_text::is_white_space(c)) {
      finish_word();
    } else if (c == U'\'' || c == U'"') {
      quote = c;
      quoted_mark = true;
    } else {
      tervane_text::append_utf8(word, c);
    }
  }
  if (quote != 0) return std::nullopt;
  finish_word();
  return words;
}

std::vector<std::string> clean_lines(std::vector<std::string> lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (auto& line : lines) {
    const std::string_view kept = tervane_text::trim(line);
    if (!kept.empty()) out.emplace_back(kept);
  }
  return out;
}

// ---- JSON -----------------------------------------------------------------------------------

Record<EnvVar> json_record(Tag<EnvVar>) {
  return Record<EnvVar>("struct EnvVar").field("name", &EnvVar::name).field("value", &EnvVar::value);
}

// The one-member object form: {"world": name} or {"server": address}.
void json_read(Tag<QuickPlay>, tervane_json::Reader& in, QuickPlay& out) {
  in.begin_object("enum QuickPlay");
  std::string key;
  if (!in.next_key(key)) in.fail("expected an object with one member, `world` or `server`");
  if (key == "world") {
    out = QuickPlayWorld{in.read_string("a string")};
  } else if (key == "server") {
    out = QuickPlayServer{in.read_string("a string")};
  } else {
    in.fail(fmt::format("unknown variant `{}`, expected `world` or `server`", key));
  }
  if (in.next_key(key)) in.fail("expected an object with one member, `world` or `server`");
}

void json_write(tervane_json::Writer& out, const QuickPlay& value) {
  out.begin_object();
  if (const auto* world = std::get_if<QuickPlayWorld>(&value)) {
    out.key("world");
    out.string(world->name);
  } else {
    out.key("server");
    out.string(std::get<QuickPlayServer>(value).address);
  }
  out.end_object();
}

Record<LaunchTuning> json_record(Tag<LaunchTuning>) {
  return Record<LaunchTuning>("struct LaunchTuning", DefaultFields)
      .field("window_width", &LaunchTuning::window_width, WriteNull)
      .field("window_height", &LaunchTuning::window_height, WriteNull)
      .field("fullscreen", &LaunchTuning::fullscreen, WriteNull)
      .field("jvm_arguments", &LaunchTuning::jvm_arguments, KeepEmpty)
      .field("game_arguments", &LaunchTuning::game_arguments, KeepEmpty)
      .field("environment", &LaunchTuning::environment, KeepEmpty)
      .field("pre_launch", &LaunchTuning::pre_launch, WriteNull)
      .field("wrapper", &LaunchTuning::wrapper, WriteNull)
      .field("post_exit", &LaunchTuning::post_exit, WriteNull);
}

Record<InstanceLaunch> json_record(Tag<InstanceLaunch>) {
  return Record<InstanceLaunch>("struct InstanceLaunch", DefaultFields)
      .field("window_width", &InstanceLaunch::window_width, WriteNull)
      .field("window_height", &InstanceLaunch::window_height, WriteNull)
      .field("fullscreen", &InstanceLaunch::fullscreen, WriteNull)
      .field("game_arguments", &InstanceLaunch::game_arguments, WriteNull | KeepEmpty)
      .field("environment", &InstanceLaunch::environment, WriteNull | KeepEmpty)
      .field("pre_launch", &InstanceLaunch::pre_launch, WriteNull)
      .field("wrapper", &InstanceLaunch::wrapper, WriteNull)
      .field("post_exit", &InstanceLaunch::post_exit, WriteNull)
      .field("after_launch", &InstanceLaunch::after_launch, WriteNull)
      .field("quick_play", &InstanceLaunch::quick_play, WriteNull);
}

}  // namespace tervane_core::settings
