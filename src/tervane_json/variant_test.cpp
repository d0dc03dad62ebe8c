// Tagged forms (an "action" or "result" member, a single-key object) and a hand-written
// codec that tries two shapes, as the activity log and the settings document use them.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_json {
namespace {

struct Succeeded {};
struct Failed {
  std::string message;
};
struct Cancelled {};

Record<Succeeded> json_record(Tag<Succeeded>) { return Record<Succeeded>("struct Succeeded"); }
Record<Failed> json_record(Tag<Failed>) { return Record<Failed>("struct Failed").field("message", &Failed::message); }
Record<Cancelled> json_record(Tag<Cancelled>) { return Record<Cancelled>("struct Cancelled"); }

using TaskOutcome = std::variant<Succeeded, Failed, Cancelled>;

Variant<TaskOutcome> json_variant(Tag<TaskOutcome>) {
  return Variant<TaskOutcome>::tagged("result", "internally tagged enum TaskOutcome",
                                      {"succeeded", "failed", "cancelled"});
}

struct RestoreBackup {
  std::string path;
};
struct InstallJava {
  std::optional<std::uint32_t> major;
  std::string source = "mojang";
};

Record<RestoreBackup> json_record(Tag<RestoreBackup>) {
  return Record<RestoreBackup>("struct RestoreBackup").field("path", &RestoreBackup::path);
}
Record<InstallJava> json_record(Tag<InstallJava>) {
  return Record<InstallJava>("struct InstallJava")
      .field("major", &InstallJava::major, WriteNull)
      .field("source", &InstallJava::source, Default);
}

using RetryAction = std::variant<RestoreBackup, InstallJava>;

Variant<RetryAction> json_variant(Tag<RetryAction>) {
  return Variant<RetryAction>::tagged("action", "internally tagged enum RetryAction",
                                      {"restore_backup", "install_java"});
}

TEST(TaggedVariant, reads_the_tag_wherever_it_stands_and_writes_it_first) {
  auto restore = read<RetryAction>(R"({"path": "/b.zip", "action": "restore_backup", "extra": [1]})");
  ASSERT_TRUE(restore.has_value()) << restore.error().message();
  EXPECT_EQ(std::get<RestoreBackup>(*restore).path, "/b.zip");
  EXPECT_EQ(*write_compact(*restore), R"({"action":"restore_backup","path":"/b.zip"})");

  auto java = read<RetryAction>(R"({"action": "install_java", "major": 17})");
  ASSERT_TRUE(java.has_value());
  EXPECT_EQ(std::get<InstallJava>(*java).source, "mojang");
  EXPECT_EQ(*write_compact(InstallJava{}), R"({"major":null,"source":"mojang"})");
  EXPECT_EQ(*write_compact(RetryAction{InstallJava{}}), R"({"action":"install_java","major":null,"source":"mojang"})");

  auto outcome = read<TaskOutcome>(R"({"message": "disk full", "result": "failed"})");
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(std::get<Failed>(*outcome).message, "disk full");
  EXPECT_EQ(*write_compact(TaskOutcome{Succeeded{}}), R"({"result":"succeeded"})");

  auto from_tree = read<TaskOutcome>(parse(R"({"result": "cancelled"})")->ref());
  ASSERT_TRUE(from_tree.has_value());
  EXPECT_EQ(from_tree->index(), 2u);
}

TEST(TaggedVariant, refuses_missing_unknown_and_repeated_tags) {
  struct Case {
    std::string text;
    std::string reason;
  };
  std::vector<Case> cases = {
      {R"({"message": "x"})", "missing field `result`"},
      {R"({"result": "Succeeded"})", "unknown variant `Succeeded`, expected one of `succeeded`, `failed`, `cancelled`"},
      {R"({"result": "failed"})", "missing field `message`"},
      {R"({"result": "failed", "result": "failed", "message": "m"})", "duplicate field `result`"},
      {R"({"result": 1})", "invalid type: integer `1`, expected a string"},
      {R"("succeeded")", "invalid type: string \"succeeded\", expected internally tagged enum TaskOutcome"},
      {R"({"result": "failed", "message": "a", "message": "b"})", "duplicate field `message`"},
  };
  for (const auto& c : cases) {
    auto outcome = read<TaskOutcome>(c.text);
    ASSERT_FALSE(outcome.has_value()) << c.text;
    EXPECT_EQ(outcome.error().reason(), c.reason) << c.text;
  }
}

struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
void json_read(Tag<Text>, Reader& in, Text& out) { out.text = in.read_string("a string"); }
void json_write(Writer& out, const Text& value) { out.string(value.text); }

using SettingValue = std::variant<bool, std::string, Text, std::int64_t>;

Variant<SettingValue> json_variant(Tag<SettingValue>) {
  return Variant<SettingValue>::external("enum SettingValue", {"Toggle", "Choice", "Text", "Number"});
}

TEST(ExternalVariant, one_key_names_the_alternative) {
  auto values = read<std::map<std::string, SettingValue>>(
      R"({"b": {"Number": -4}, "a": {"Toggle": true}, "c": {"Text": "x"}, "d": {"Choice": "y"}})");
  ASSERT_TRUE(values.has_value()) << values.error().message();
  EXPECT_EQ(std::get<Text>(values->at("c")).text, "x");
  EXPECT_EQ(std::get<1>(values->at("d")), "y");
  EXPECT_EQ(*write_compact(*values), R"({"a":{"Toggle":true},"b":{"Number":-4},"c":{"Text":"x"},"d":{"Choice":"y"}})");

  EXPECT_EQ(read<SettingValue>(R"({"Toggle": 1})").error().reason(), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(read<SettingValue>(R"({"Flag": true})").error().reason(),
            "unknown variant `Flag`, expected one of `Toggle`, `Choice`, `Text`, `Number`");
  EXPECT_FALSE(read<SettingValue>(R"({"Toggle": true, "Text": "x"})").has_value());
  EXPECT_FALSE(read<SettingValue>(R"({})").has_value());
}

// A label is either an object with `action` and `subject`, or a plain text.
struct TypedLabel {
  std::string action;
  std::string subject;
};
Record<TypedLabel> json_record(Tag<TypedLabel>) {
  return Record<TypedLabel>("struct Typed").field("action", &TypedLabel::action).field("subject", &TypedLabel::subject);
}
using TaskLabel = std::variant<TypedLabel, std::string>;

struct Line {
  TaskLabel label;
};
void json_read(Tag<Line>, Reader& in, Line& out) {
  in.begin_object("struct Line");
  std::string key;
  while (in.next_key(key)) {
    if (key != "label") {
      in.skip();
    } else if (in.peek() == Kind::String) {
      out.label = in.read_string("a string");
    } else {
      Codec<TypedLabel>::read(in, out.label.emplace<TypedLabel>());
    }
  }
}
void json_write(Writer& out, const Line& line) {
  out.begin_object();
  out.key("label");
  if (auto* text = std::get_if<std::string>(&line.label))
    out.string(*text);
  else
    Codec<TypedLabel>::write(out, std::get<TypedLabel>(line.label));
  out.end_object();
}

TEST(HandWrittenCodec, tries_the_shapes_it_accepts) {
  auto typed = read<Line>(R"({"label": {"subject": "World", "action": "backup_game"}, "x": [1]})");
  ASSERT_TRUE(typed.has_value()) << typed.error().message();
  EXPECT_EQ(std::get<TypedLabel>(typed->label).subject, "World");
  EXPECT_EQ(*write_compact(*typed), R"({"label":{"action":"backup_game","subject":"World"}})");
  auto text = read<Line>(R"({"label": "Installing"})");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*write_compact(*text), R"({"label":"Installing"})");
  EXPECT_EQ(read<Line>(R"({"label": 5})").error().message(),
            "invalid type: integer `5`, expected struct Typed at line 1 column 11");
}

}  // namespace
}  // namespace tervane_json
