#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_json {
namespace {

TEST(Value, building_on_a_value_of_another_kind_starts_afresh_instead_of_throwing) {
  Value text("x");
  text.set("a", 1);
  EXPECT_EQ(text.dump(), R"({"a":1})");

  Value object = Value::object();
  object.set("a", 1);
  object.set("b", true);
  object.set("a", "again");  // replaced in place
  EXPECT_EQ(object.dump(), R"({"a":"again","b":true})");
  object.push_back(2);
  EXPECT_EQ(object.dump(), "[2]");

  Value number(5);
  number.push_back(Value());
  EXPECT_EQ(number.dump(), "[null]");
}

TEST(Value, looking_past_the_end_answers_null_and_no_key) {
  auto value = parse(R"({"a": [1, 2]})");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->ref().key_at(0), "a");
  EXPECT_EQ(value->ref().key_at(1), "");
  EXPECT_TRUE(value->ref().at(1).is_null());
  ValueRef list = *value->find("a");
  EXPECT_EQ(list.at(1).as_u64(), 2u);
  EXPECT_TRUE(list.at(2).is_null());
  EXPECT_EQ(list.key_at(0), "");
  EXPECT_TRUE(list.at(0).at(0).is_null());
}

}  // namespace
}  // namespace tervane_json
