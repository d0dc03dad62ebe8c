// A reader and formatter for the part of Project Fluent (.ftl) the UI catalogues use: messages
// with single- or multi-line values, comments and section headings, placeables holding a
// variable, a string or number literal, or a selector over a variable with plural-category
// and exact-number variants (one default variant marked `*`). Plural categories come from ICU
// for the resource's language. Attributes and terms are read and ignored.
//
//   auto resource = Resource::parse(text, "en");                 // or the syntax error
//   Args args{{"count", std::int64_t{3}}};
//   auto out = resource->format("settings-theme-missing", args);  // text, and errors (none)
//
// Plain C++ and ICU; any thread may format (an indexed message is read once, under its own flag).
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tervane_ui::i18n::fluent {

// An argument's value: numbers choose plural forms, texts are inserted as they are.
using Arg = std::variant<std::int64_t, double, std::string>;
using Args = std::map<std::string, Arg, std::less<>>;

struct Formatted {
  std::string text;
  std::vector<std::string> errors;  // what went wrong; the text is formatted as far as it could be
};

class Resource {
 public:
  // The resource's language ("en", "zh-CN") picks the plural rules. Errors name the line.
  static std::expected<Resource, std::string> parse(std::string_view text, std::string_view language);
  // Finds the messages' ids only, each message being read on its first use (a broken one then
  // formats as its syntax error). For large texts that live as long as the resource, such as
  // the embedded catalogues, whose whole reading the tests check. Fails on an id defined twice.
  static std::expected<Resource, std::string> index(std::string_view text, std::string_view language);

  Resource(Resource&&) noexcept;
  Resource& operator=(Resource&&) noexcept;
  ~Resource();

  bool has(std::string_view id) const;
  // The message's value with the arguments filled in; none when the id is not defined here or
  // the message has no value.
  std::optional<Formatted> format(std::string_view id, const Args& args = {}) const;

  // The message ids in file order.
  std::vector<std::string> ids() const;
  // The variables a message refers to (anywhere in its value).
  std::set<std::string> variables(std::string_view id) const;
  // The section headings ("## ...") in file order.
  const std::vector<std::string>& sections() const;

  struct Impl;

 private:
  explicit Resource(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tervane_ui::i18n::fluent
