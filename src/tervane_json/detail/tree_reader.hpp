// The reader of a value tree: the same Reader interface over an nlohmann tree, for records read
// from a document that was parsed before. Failures carry no position.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/codec.hpp"

namespace tervane_json::detail {

class TreeReader final : public Reader {
 public:
  explicit TreeReader(const nlohmann::ordered_json& root) : next_(&root) {}

  Kind peek() override;
  bool take_null() override;
  bool read_bool(std::string_view expected) override;
  std::string read_string(std::string_view expected) override;
  Number read_number(std::string_view expected) override;
  void begin_object(std::string_view expected) override;
  bool next_key(std::string& key) override;
  void begin_array(std::string_view expected) override;
  bool next_element() override;
  void end_array_exact() override;
  bool begin_object_or_array(std::string_view expected) override;
  void skip() override {}
  Value read_value() override;
  std::optional<std::string> peek_tag(std::string_view key, std::string_view expected) override;
  bool reads_text() const override { return false; }
  [[noreturn]] void fail(std::string reason) override;
  [[noreturn]] void fail_invalid_type(std::string_view expected) override;

 private:
  struct Frame {
    const nlohmann::ordered_json* node;
    std::size_t index;
  };
  const nlohmann::ordered_json* next_;
  std::vector<Frame> stack_;
};

}  // namespace tervane_json::detail
