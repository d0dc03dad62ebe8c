// The reader of JSON text: a pull parser that hands values to the codecs as they come, without
// building a tree first, and tracks enough to report the line and column of a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/codec.hpp"

namespace tervane_json::detail {

class TextReader final : public Reader {
 public:
  explicit TextReader(std::string_view text);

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
  void skip() override;
  Value read_value() override;
  void read_bytes(std::vector<std::uint8_t>& out) override;
  std::optional<std::string> peek_tag(std::string_view key, std::string_view expected) override;
  bool reads_text() const override { return true; }
  [[noreturn]] void fail(std::string reason) override;
  [[noreturn]] void fail_invalid_type(std::string_view expected) override;

  // After the value: only white space may follow ("trailing characters").
  void finish();

 private:
  int peek_value_char();
  void skip_ws();
  void enter(bool object);
  void leave();
  void expect_ident(std::string_view rest);
  void parse_string(std::string& out);
  void parse_string_slow(std::string& out);
  unsigned parse_hex4();
  Number parse_number();
  Value parse_value();
  [[noreturn]] void fail_at(std::size_t index, std::string reason);
  [[noreturn]] void fail_peek(std::string reason);

  const char* begin_;
  const char* p_;
  const char* end_;
  // One entry per open array or object: true until its first element or member.
  std::vector<bool> first_;
  // A key was read and its colon is still ahead.
  bool after_key_ = false;
  std::string scratch_;
};

}  // namespace tervane_json::detail
