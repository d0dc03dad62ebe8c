// The two writers: JSON text (pretty or compact) and a value tree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/codec.hpp"

namespace tervane_json::detail {

// Appends to the string it is given without clearing it; the string must outlive the writer.
class TextWriter final : public Writer {
 public:
  TextWriter(std::string& out, bool pretty) : out_(out), pretty_(pretty) {}

  void null() override;
  void boolean(bool b) override;
  void unsigned_integer(std::uint64_t n) override;
  void signed_integer(std::int64_t n) override;
  void floating(double n) override;
  void string(std::string_view text) override;
  void value(ValueRef v) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;
  void bytes(std::span<const std::uint8_t> values) override;
  [[noreturn]] void fail(std::string reason) override;

 private:
  // The kind tells whether key or before_value places the comma; empty holds until the first
  // member or element.
  struct Level {
    bool object;
    bool empty;
  };
  void before_value();
  void newline(std::size_t depth);
  void quoted(std::string_view text);
  void close(char bracket);

  std::string& out_;
  bool pretty_;
  // Open containers, outermost last to close; the size is also the indentation depth.
  std::vector<Level> levels_;
};

class TreeWriter final : public Writer {
 public:
  explicit TreeWriter(nlohmann::ordered_json& root) : root_(root) {}

  void null() override;
  void boolean(bool b) override;
  void unsigned_integer(std::uint64_t n) override;
  void signed_integer(std::int64_t n) override;
  void floating(double n) override;
  void string(std::string_view text) override;
  void value(ValueRef v) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;
  [[noreturn]] void fail(std::string reason) override;

 private:
  nlohmann::ordered_json& emit(nlohmann::ordered_json&& node);

  // Replaced as a whole by a value written while nothing is open.
  nlohmann::ordered_json& root_;
  // Addresses of the open containers, innermost last. They stay valid because emit appends only to
  // the innermost one, so a parent's vector cannot grow and move its elements while a child is
  // open.
  std::vector<nlohmann::ordered_json*> open_;
  // The key waiting for its value.
  std::string key_;
};

}  // namespace tervane_json::detail
