/*
 * Builds the two lists an exec call needs in two steps: first a filtered copy of environ as owned
 * strings, then a list of pointers into those strings.
 */
#include "tervane_testkit/test_child.hpp"

#include <unistd.h>

#include <array>
#include <string_view>

namespace tervane_testkit {

std::vector<std::string> child_test_environment(std::initializer_list<std::string> extra) {
  constexpr std::array<std::string_view, 3> shard_variables{
      "GTEST_TOTAL_SHARDS=", "GTEST_SHARD_INDEX=", "GTEST_SHARD_STATUS_FILE="};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    bool shard = false;
    for (std::string_view name : shard_variables) shard = shard || variable.starts_with(name);
    if (!shard) environment.emplace_back(variable);
  }
  // An extra that repeats an inherited name does not replace it; both entries stay.
  environment.insert(environment.end(), extra);
  return environment;
}

std::vector<char*> exec_list(std::vector<std::string>& entries) {
  std::vector<char*> pointers;
  pointers.reserve(entries.size() + 1);
  // Adding to `entries` afterwards can move the strings and leave these pointers dangling.
  for (std::string& entry : entries) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace tervane_testkit
