/*
 * Feeds small hand-made records and problem lists to the two functions and compares whole results,
 * so order, counts and the chosen kind are all checked together. The shared problems below cover
 * the three severities, which decide both rank and whether a game is blocked.
 */
#include "tervane_core/diagnostics/attention.hpp"

#include <gtest/gtest.h>

namespace tervane_core::diagnostics::attention {
namespace {

using problems::Problem;
using problems::Severity;
namespace kind = problems::kind;

instances::InstanceRecord game(const std::string& id, std::optional<std::uint64_t> played) {
  instances::InstanceRecord record;
  record.id = id;
  record.last_played = played;
  return record;
}

const Problem damaged{kind::Damaged{2}, Severity::Warning};
const Problem no_java{kind::NoJava{17}, Severity::Error};
const Problem low_memory{kind::LowMemory{512}, Severity::Warning};
const Problem duplicates{kind::DuplicateMods{{"a"}}, Severity::Warning};
const Problem not_installed{kind::NotInstalled{}, Severity::Info};
const Problem no_account{kind::NoAccount{}, Severity::Error};
const Problem loader{kind::LoaderUnsupported{instances::Loader::Quilt}, Severity::Error};

TEST(Attention, ItemsRankBySeverityThenRecencyAndTheSuggestionAvoidsBlockedGames) {
  const std::vector records{game("a", 100), game("b", 200), game("c", std::nullopt), game("d", 50)};
  const ProblemMap problems{
      {"a", {damaged}}, {"b", {no_java}}, {"c", {low_memory, duplicates}}, {"d", {not_installed}}};
  const auto summary = summarize(records, problems);
  // "b" leads by its error although "a" and "c" have lists too. "a" precedes "c" because "c" was
  // never played, and "d" has only an `Info` problem. "c" shows its first warning and counts both.
  EXPECT_EQ(summary.items, (std::vector<AttentionItem>{{"b", no_java.kind, Severity::Error, 1},
                                                       {"a", damaged.kind, Severity::Warning, 1},
                                                       {"c", low_memory.kind, Severity::Warning, 2}}));
  // "b" is the most recent at 200 but is blocked by an error; the warning on "a", next at 100,
  // does not block it.
  EXPECT_EQ(summary.suggested, "a");
}

TEST(Attention, EqualItemsComeByIdAndNoProblemsSuggestsTheNewestGame) {
  const std::vector records{game("z", 5), game("m", 5), game("n", 9)};
  EXPECT_EQ(summarize(records, {}), (HomeSummary{{}, "n"}));
  const ProblemMap problems{{"z", {damaged}}, {"m", {damaged}}, {"n", {no_java}}};
  const auto summary = summarize(records, problems);
  ASSERT_EQ(summary.items.size(), 3u);
  EXPECT_EQ(summary.items[1].instance, "m");
  EXPECT_EQ(summary.items[2].instance, "z");
  // "n" at 9 is now blocked, and "m" and "z" tie at 5, so the smaller id wins in the suggestion as
  // it does among the items.
  EXPECT_EQ(summary.suggested, "m");
  // Only games with a record are reported, so problem lists alone give an empty summary.
  EXPECT_EQ(summarize({}, problems), HomeSummary{});
}

TEST(Attention, WithoutAnAccountEveryListGetsNoAccountAfterLoaderProblems) {
  const ProblemMap problems{{"a", {loader, no_java}},
                            {"b", {Problem{kind::GameFolderMissing{}, Severity::Error}}},
                            {"c", std::vector<Problem>{}}};
  const auto out = with_account(problems, false);
  // The account error goes after the loader problem but before the missing Java, though all three
  // are errors.
  EXPECT_EQ(out.at("a"), (std::vector<Problem>{loader, no_account, no_java}));
  EXPECT_EQ(out.at("b").front(), no_account);
  EXPECT_EQ(out.at("c"), std::vector<Problem>{no_account});
  EXPECT_EQ(with_account(problems, true), problems);
}

}  // namespace
}  // namespace tervane_core::diagnostics::attention
