// What a generic settings dialog shows and how it answers: `DialogSpec` (title, introduction,
// fields, the reader that turns the typed texts into one request, an optional restore-defaults
// request) and `FieldSpec` (one input). Every Edit key of the settings pages builds one when it
// is pressed; `SettingsDialog` draws it.
//
//   DialogSpec<LiveIntent> spec{.fields = {FieldSpec::line("12", label, placeholder)}, .title = title,
//                               .reader = [](const Texts& texts) -> Read<LiveIntent> { ... }};
//
// The reader receives one text per field, in field order: the typed text of a line, path line or
// area, the chosen option's text of a select (empty when none), the chosen index in decimal of
// a choice. Values; the reader is shared by copies.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tervane_ui::settings_dialog {

struct FieldSpec {
  // A list of option texts, with or without a preselected one.
  struct Select {
    std::vector<std::string> options;
    std::optional<std::size_t> preselected;
  };
  struct Line {
    bool masked = false;  // typed as dots: a key or password
  };
  // A line with a browse key that opens the system's file panel.
  struct Path {
    std::string prompt;
    bool files = true;
    bool folders = false;
  };
  // Starts `rows` lines high and grows with its text to at most the larger of 8 and `rows`.
  struct Area {
    std::size_t rows = 4;
  };
  // A row of segments.
  struct Choice {
    std::vector<std::string> options;
    std::size_t selected = 0;
  };

  std::variant<Select, Line, Path, Area, Choice> kind = Line{};
  std::string value;
  std::string label;
  std::string placeholder;
  std::optional<std::string> help;

  static FieldSpec line(std::string value, std::string label, std::string placeholder,
                        std::optional<std::string> help = std::nullopt) {
    return {Line{}, std::move(value), std::move(label), std::move(placeholder), std::move(help)};
  }
  // A line typed as dots.
  static FieldSpec secret(std::string value, std::string label, std::string placeholder) {
    return {Line{.masked = true}, std::move(value), std::move(label), std::move(placeholder), std::nullopt};
  }
  static FieldSpec area(std::string value, std::string label, std::string placeholder) {
    return {Area{4}, std::move(value), std::move(label), std::move(placeholder), std::nullopt};
  }
};

using Texts = std::vector<std::string>;
// The request the texts stand for, or the sentence that says what is wrong with them.
template <class Intent>
using Read = std::expected<Intent, std::string>;
template <class Intent>
using Reader = std::function<Read<Intent>(const Texts&)>;

template <class Intent>
struct DialogSpec {
  std::vector<FieldSpec> fields;
  // None: no restore-defaults key.
  std::optional<Intent> restore_defaults;
  std::string title;
  Reader<Intent> reader;
  std::optional<std::string> intro;
};

}  // namespace tervane_ui::settings_dialog
