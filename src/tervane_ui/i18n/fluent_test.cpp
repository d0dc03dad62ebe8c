/*
 * Checks the Fluent reader and formatter on small catalogues written inline, comparing texts, ids,
 * headings and errors exactly. Two helpers read a text and format a message, both expecting
 * success. Tests of broken messages, missing arguments or indexing call Resource directly, since
 * there an error or an absent value is the expected result.
 */
#include "tervane_ui/i18n/fluent.hpp"

#include <set>

#include <gtest/gtest.h>

#include "tervane_testkit/comma_locale.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the optionals read are asserted first
namespace tervane_ui::i18n::fluent {
namespace {

// error() is evaluated only when the expectation fails, so it is not called on a resource that was
// read.
Resource parse(std::string_view text, std::string_view language = "en") {
  auto resource = Resource::parse(text, language);
  EXPECT_TRUE(resource.has_value()) << resource.error();
  return std::move(*resource);
}

std::string format(const Resource& r, std::string_view id, const Args& args = {}) {
  auto out = r.format(id, args);
  EXPECT_TRUE(out.has_value()) << id;
  if (!out) return {};
  EXPECT_TRUE(out->errors.empty()) << id << ": " << out->errors.front();
  return out->text;
}

TEST(Fluent, ReadsMessagesCommentsSectionsAndLiterals) {
  Resource r = parse(R"(## Common
# a note for translators
common-none = None
common-clause-separator = { "; " }
quoted = Say {"{"}hi{"}"} \ { "\u00e9\"" }
padded =    spaced out   

## Second section
-brand = Tervanex
with-attribute = Value
    .title = Ignored
)");
  EXPECT_EQ(r.sections(), (std::vector<std::string>{"Common", "Second section"}));
  EXPECT_EQ(r.ids(),
            (std::vector<std::string>{"common-none", "common-clause-separator", "quoted", "padded", "with-attribute"}));
  EXPECT_EQ(format(r, "common-none"), "None");
  EXPECT_EQ(format(r, "common-clause-separator"), "; ");
  EXPECT_EQ(format(r, "quoted"), "Say {hi} \\ \u00e9\"");
  EXPECT_EQ(format(r, "padded"), "spaced out");
  EXPECT_EQ(format(r, "with-attribute"), "Value");
  EXPECT_FALSE(r.format("brand").has_value());
  EXPECT_FALSE(r.format("missing").has_value());
}

// An indexed resource reads a message when it is asked for: a broken message formats as its
// syntax error (named by its line in the whole text) and leaves the others readable.
TEST(Fluent, IndexedResourceReadsMessagesOnUse) {
  const std::string text =
      "## Top\n# note\n-term = T\ngood = fine\n    and more\n    .title = dropped\n"
      "bad = open }\ncount = { $n ->\n   [one] one file\n  *[other] {$n} files\n}\nlast = ok\n";
  auto r = Resource::index(text, "en");
  // Indexing succeeds although bad has a stray brace, as only ids are looked for at this point.
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->ids(), (std::vector<std::string>{"good", "bad", "count", "last"}));
  EXPECT_EQ(r->sections(), std::vector<std::string>{"Top"});
  EXPECT_TRUE(r->has("bad"));
  EXPECT_FALSE(r->has("term"));
  EXPECT_EQ(format(*r, "good"), "fine\nand more");
  EXPECT_EQ(format(*r, "count", {{"n", std::int64_t{1}}}), "one file");
  EXPECT_EQ(format(*r, "count", {{"n", std::int64_t{3}}}), "3 files");
  EXPECT_EQ(r->variables("count"), std::set<std::string>{"n"});
  auto bad = r->format("bad");
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->errors, std::vector<std::string>{"line 7: unbalanced closing brace"});
  EXPECT_EQ(format(*r, "last"), "ok");
  EXPECT_FALSE(r->format("missing").has_value());

  auto twice = Resource::index("a = one\na = two\n", "en");
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error(), "message `a` is defined twice");
}

TEST(Fluent, JoinsMultilinePatternsWithoutTheirCommonIndent) {
  // Text on the same line as the id doesn't count towards the common indent. The lines after it
  // share four spaces, so the one indented by six keeps two, and the blank line stays as an empty
  // line.
  Resource r = parse(
      "inline = First line\n    second line\n      indented more\n\n    after a blank\n"
      "block =\n    Only block\n    text\n"
      "next = x\n");
  EXPECT_EQ(format(r, "inline"), "First line\nsecond line\n  indented more\n\nafter a blank");
  EXPECT_EQ(format(r, "block"), "Only block\ntext");
  EXPECT_EQ(format(r, "next"), "x");
}

TEST(Fluent, FillsVariablesAndChoosesPluralFormsInEnglish) {
  Resource r = parse(R"(files =
    { $count ->
        [0] No files
        [one] One file in { $name }
       *[other] { $count } files in { $name }
    } left
kind = { $kind ->
    [mod] A mod
   *[other] Something
}
)");
  struct Case {
    Arg count;
    std::string want;
  };
  // 0 takes the exact variant [0], though its English category is other. 1 falls in the category
  // one, and 2 and 1.5 in other. The text "1" is not a number, so it has no plural category and
  // takes the default, giving "1 files".
  for (const Case& c : {Case{std::int64_t{0}, "No files left"}, Case{std::int64_t{1}, "One file in Mods left"},
                        Case{std::int64_t{2}, "2 files in Mods left"}, Case{1.5, "1.5 files in Mods left"},
                        Case{std::string("1"), "1 files in Mods left"}}) {
    EXPECT_EQ(format(r, "files", {{"count", c.count}, {"name", std::string("Mods")}}), c.want);
  }
  // A text argument is compared with the variant's name, so mod matches [mod] and pack falls to
  // the default.
  EXPECT_EQ(format(r, "kind", {{"kind", std::string("mod")}}), "A mod");
  EXPECT_EQ(format(r, "kind", {{"kind", std::string("pack")}}), "Something");
  EXPECT_EQ(r.variables("files"), (std::set<std::string>{"count", "name"}));
}

TEST(Fluent, ChineseHasOnlyTheOtherCategory) {
  Resource r = parse(R"(files = { $count ->
    [0] 没有文件
    [one] 一个文件
   *[other] { $count } 个文件
})",
                     "zh-CN");
  EXPECT_EQ(format(r, "files", {{"count", std::int64_t{0}}}), "没有文件");
  // Chinese puts every number in other, so [one] is not chosen and 1 takes the default; [0] above
  // matches as an exact number.
  EXPECT_EQ(format(r, "files", {{"count", std::int64_t{1}}}), "1 个文件");
  EXPECT_EQ(format(r, "files", {{"count", std::int64_t{21}}}), "21 个文件");
}

// Under a locale whose decimal mark is a comma "1.5" is still one and a half.
TEST(Fluent, NumbersReadTheSameUnderACommaDecimalLocale) {
  // Declared outside the block so that the key is read while the comma locale object lives and the
  // formatting is done after it is gone.
  std::optional<std::expected<Resource, std::string>> parsed;
  {
    tervane_testkit::CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale could be made";
    parsed = Resource::parse("half = { $n ->\n   [1.5] one and a half\n  *[other] other\n}\n", "en");
  }
  auto& resource = *parsed;
  ASSERT_TRUE(resource) << resource.error();
  EXPECT_EQ(format(*resource, "half", {{"n", 1.5}}), "one and a half");
  // A reader that followed the locale could stop at the point and take the key as 1; then 1.5
  // would miss it and 1 would match it.
  EXPECT_EQ(format(*resource, "half", {{"n", std::int64_t{1}}}), "other");
}

TEST(Fluent, MissingArgumentsStillFormatTheRest) {
  // A missing variable leaves its own reference in the text, and a selector without its number
  // takes the default variant.
  Resource r = parse("hello = Hello { $name }, you have { $count ->\n    [one] one\n   *[other] many\n} items\n");
  auto out = r.format("hello", {});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->text, "Hello {$name}, you have many items");
  EXPECT_EQ(out->errors, (std::vector<std::string>{"Unknown variable: $name", "Unknown variable: $count"}));
}

TEST(Fluent, RefusesBrokenResourcesNamingTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"# c\n b = indented\n", "line 2: a line may not start with a space outside a message"},
      {"a = ok\nb ok\n", "line 2: expected '=' after the message id"},
      {"a = { $x\n", "line 2: expected '}'"},
      {"a = { $x ->\n   [one] x\n}\n", "line 3: a selector needs exactly one default variant"},
      {"a = open }\n", "line 1: unbalanced closing brace"},
      {"a = { \"open }\n", "line 1: unterminated string literal"},
      {"a = one\na = two\n", "message `a` is defined twice"},
      {"1a = x\n", "line 1: expected a message, a term or a comment"},
      {"o={$c ->\n[-", "line 2: expected a number"},
      {"a = { $c ->\n   [-] x\n  *[other] y\n}\n", "line 2: expected a number"},
      {"a = { $c ->\n   [1.] x\n  *[other] y\n}\n", "line 2: expected a number"},
      {"a = { " + std::string(400, '9') + " }\n", "line 1: number out of range"},
      {"a = { $c ->\n   [-" + std::string(400, '9') + ".5] x\n  *[other] y\n}\n", "line 2: number out of range"},
  };
  for (const Case& c : cases) {
    auto r = Resource::parse(c.text, "en");
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace tervane_ui::i18n::fluent
// NOLINTEND(bugprone-unchecked-optional-access)
