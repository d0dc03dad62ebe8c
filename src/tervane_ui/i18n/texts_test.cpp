/*
 * Checks the two embedded catalogues and the language state built on them. The catalogue tests
 * read both files whole and compare them with the indexed reading, with each other, with the ids
 * found in the program's own sources, and with quoted texts. The source scan depends on two text
 * helpers, one dropping line comments and one splitting a call into its arguments. The last test
 * walks the process-wide language through its changes and checks the caches by comparing
 * addresses.
 */
#include "tervane_ui/i18n/texts.hpp"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

// NOLINTBEGIN(bugprone-unchecked-optional-access): the optionals read are asserted or checked against their twin first
namespace tervane_ui::i18n {
namespace {

using Tags = std::vector<std::string>;

// Reads every message at once, unlike the program's index, so a syntax error anywhere in a
// catalogue fails here with its line.
fluent::Resource catalogue(std::string_view path, std::string_view language) {
  auto text = Catalogs::load(path);
  EXPECT_TRUE(text.has_value()) << path;
  auto resource = fluent::Resource::parse(text.value_or(""), language);
  EXPECT_TRUE(resource.has_value()) << path << ": " << resource.error();
  return std::move(*resource);
}

TEST(LocaleOf, FollowsTheChoiceOrTheSystemsLanguages) {
  struct Case {
    Language choice;
    Tags preferred;
    Locale want;
  };
  // fr-FR is passed over for en-GB, and a list with neither language, or an empty one, gives
  // Chinese. EN_us shows that case and underscore don't matter, and eng that the language part
  // must match whole. An explicit choice wins over the list.
  const Case cases[] = {
      {Language::System, {"fr-FR", "en-GB"}, Locale::En}, {Language::System, {"zh-Hant-TW", "en-US"}, Locale::ZhCn},
      {Language::System, {"de-DE"}, Locale::ZhCn},        {Language::System, {}, Locale::ZhCn},
      {Language::System, {"EN_us", "zh-CN"}, Locale::En}, {Language::System, {"eng", "en"}, Locale::En},
      {Language::English, {"zh-CN"}, Locale::En},         {Language::SimplifiedChinese, {"en-US"}, Locale::ZhCn},
  };
  for (const Case& c : cases)
    EXPECT_EQ(locale_of(c.choice, c.preferred), c.want) << ::testing::PrintToString(c.preferred);
}

// The program reads the catalogues message by message: every message reads as the whole file's
// reading gives it, with and without a number to choose a plural form.
TEST(Catalogs, IndexedReadingMatchesTheWholeReading) {
  for (auto [path, language] : {std::pair{"en/tervane-ui.ftl", "en"}, std::pair{"zh-CN/tervane-ui.ftl", "zh-CN"}}) {
    fluent::Resource whole = catalogue(path, language);
    auto indexed = fluent::Resource::index(Catalogs::load(path).value_or(""), language);
    ASSERT_TRUE(indexed.has_value()) << path << ": " << indexed.error();
    ASSERT_EQ(indexed->ids(), whole.ids()) << path;
    EXPECT_EQ(indexed->sections(), whole.sections()) << path;
    for (const std::string& id : whole.ids()) {
      fluent::Args args;
      // Collects the names only; the 1 is overwritten by each count below. In English 1 picks the
      // category one and 5 picks other, so both forms of a plural message are compared.
      for (const std::string& name : whole.variables(id)) args[name] = std::int64_t{1};
      for (std::int64_t count : {1, 5}) {
        for (auto& [name, value] : args) value = count;
        auto want = whole.format(id, args);
        auto got = indexed->format(id, args);
        ASSERT_EQ(got.has_value(), want.has_value()) << path << " " << id;
        if (!want) continue;
        EXPECT_EQ(got->text, want->text) << path << " " << id;
        EXPECT_EQ(got->errors, want->errors) << path << " " << id;
      }
    }
  }
}

TEST(Catalogs, ServesTheTwoEmbeddedFiles) {
  EXPECT_EQ(Catalogs::paths(), (std::vector<std::string_view>{"en/tervane-ui.ftl", "zh-CN/tervane-ui.ftl"}));
  EXPECT_EQ(Catalogs::load("zh-CN\\tervane-ui.ftl"), Catalogs::load("zh-CN/tervane-ui.ftl"));
  EXPECT_FALSE(Catalogs::load("fr/tervane-ui.ftl").has_value());
  EXPECT_TRUE(Catalogs::load("en/tervane-ui.ftl")
                  ->starts_with("## English: the launcher's own words. Every id in the Simplified Chinese\n"
                                "## catalog has an entry here, with the same arguments.\n"));
}

TEST(Catalogs, HoldTheSameIdsWithTheSameVariables) {
  fluent::Resource en = catalogue("en/tervane-ui.ftl", "en");
  fluent::Resource zh = catalogue("zh-CN/tervane-ui.ftl", "zh-CN");
  std::vector<std::string> en_ids = en.ids();
  std::vector<std::string> zh_ids = zh.ids();
  // Sorted because the catalogues may list their messages in different orders.
  std::sort(en_ids.begin(), en_ids.end());
  std::sort(zh_ids.begin(), zh_ids.end());
  EXPECT_EQ(en_ids, zh_ids);
  // Block property words are looked up by the game's own keys and values, which keep their
  // underscores ("studio-prop-honey_level").
  std::regex kebab("[a-z0-9]+(-[a-z0-9]+)+|studio-prop-[a-z0-9_]+(-[a-z0-9_]+)?");
  for (const std::string& id : zh_ids) {
    // regex_match covers the whole id: a single word such as common fails for want of a hyphen,
    // and studio-prop-honey_level passes by the second alternative, which admits underscores.
    EXPECT_TRUE(std::regex_match(id, kebab)) << id;
    EXPECT_GE(id.size(), 6u) << id;
    EXPECT_LE(id.size(), 44u) << id;
    EXPECT_EQ(en.variables(id), zh.variables(id)) << id;
  }
  EXPECT_EQ(en.sections().size(), zh.sections().size());
  EXPECT_EQ(en.format("language-simplified-chinese")->text, zh.format("language-simplified-chinese")->text);
}

// The arguments of a call whose opening parenthesis ends at `from`, split at its top-level
// commas; strings and nested brackets are skipped whole. Empty when the call is not closed.
std::vector<std::string> call_arguments(const std::string& code, std::size_t from) {
  // Starts with one empty argument, so a closed call without arguments gives one empty string,
  // while an empty vector means that no closing bracket was found. For format("a-b", {{"n", 1}})
  // the result is "a-b" and {{"n", 1}}: the inner comma comes at depth 3 and stays in the text.
  std::vector<std::string> arguments(1);
  int depth = 1;
  for (std::size_t i = from; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"' || c == '\'') {
      const std::size_t open = i;
      // Stops on the closing quote, a backslash taking the next character with it so that \"
      // doesn't end the literal. The quotes are kept in the argument because the patterns that
      // look for ids and variables match them.
      for (++i; i < code.size() && code[i] != c; ++i)
        if (code[i] == '\\') ++i;
      arguments.back() += code.substr(open, i - open + 1);
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) return arguments;
    }
    if (c == ',' && depth == 1) {
      arguments.emplace_back();
      continue;
    }
    arguments.back() += c;
  }
  return {};
}

std::string without_line_comments(const std::string& code) {
  // An id shown in a comment must not count as asked for, and an apostrophe there would make
  // call_arguments read a character literal.
  static const std::regex comment(R"(//[^\n]*)");
  return std::regex_replace(code, comment, "");
}

// Every id the program asks for by a literal, in the UI, the application and the plug-ins (whose
// notices the map view translates), exists in both catalogues; a literal anywhere in the id's
// argument counts, so a choice between two ids is checked too. A formatted message is given
// exactly the variables it refers to, where the call names them.
TEST(Catalogs, HoldEveryIdTheCodeAsksForWithItsVariables) {
  fluent::Resource en = catalogue("en/tervane-ui.ftl", "en");
  fluent::Resource zh = catalogue("zh-CN/tervane-ui.ftl", "zh-CN");
  // This also matches fmt::format, whose pattern strings are passed over unless they look like an
  // id.
  const std::regex call(R"(\b(text|said|format|notice)\()");
  // An id needs at least one hyphen. The delimiter re is needed since the pattern contains )",
  // which would end a plain raw string.
  const std::regex id(R"re("([a-z0-9]+(?:-[a-z0-9_]+)+)")re");
  const std::regex variable(R"re(\{\s*"([a-z_]+)"\s*,)re");
  const std::filesystem::path sources = std::filesystem::path(TERVANE_UI_SOURCE).parent_path();
  std::size_t checked = 0;
  for (const auto& folder : std::filesystem::directory_iterator(sources)) {
    const std::string name = folder.path().filename().string();
    if (name != "tervane_ui" && name != "tervane_app" && !name.starts_with("tervane_plugin_")) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      const auto& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".hpp") continue;
      // Test sources ask for made-up ids, such as tag-not-a-tag below, that neither catalogue has.
      if (path.stem().string().ends_with("_test")) continue;
      std::ifstream in(path);
      std::stringstream source;
      source << in.rdbuf();
      const std::string code = without_line_comments(source.str());
      for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        const std::size_t open = static_cast<std::size_t>(it->position() + it->length());
        const std::vector<std::string> arguments = call_arguments(code, open);
        if (arguments.empty()) continue;
        const std::string& first = arguments.front();
        std::set<std::string> passed;
        // Names are gathered only from format calls and only after the first argument, which holds
        // the id; for the other functions passed stays empty.
        for (std::size_t i = 1; (*it)[1] == "format" && i < arguments.size(); ++i)
          for (auto v = std::sregex_iterator(arguments[i].begin(), arguments[i].end(), variable);
               v != std::sregex_iterator(); ++v)
            passed.insert((*v)[1].str());
        for (auto m = std::sregex_iterator(first.begin(), first.end(), id); m != std::sregex_iterator(); ++m) {
          const std::string asked = (*m)[1].str();
          ++checked;
          const std::string where = asked + " in " + path.string();
          EXPECT_TRUE(zh.has(asked)) << where;
          EXPECT_TRUE(en.has(asked)) << where;
          // An empty set means that the call named no variables in place, so there is nothing to
          // compare. Asking the Chinese catalogue is enough, as another test holds the variables
          // equal in both.
          if (!passed.empty() && zh.has(asked)) {
            EXPECT_EQ(passed, zh.variables(asked)) << where;
          }
        }
      }
    }
  }
  // Without a floor the test would pass when the scan found no sources or the patterns matched
  // nothing.
  EXPECT_GT(checked, 1000u);
}

TEST(Catalogs, QuotedEnglishTextsAndPluralForms) {
  fluent::Resource en = catalogue("en/tervane-ui.ftl", "en");
  fluent::Resource zh = catalogue("zh-CN/tervane-ui.ftl", "zh-CN");
  // Both separators end in a space, which the reader trims from plain text, so it has to come from
  // a string literal.
  EXPECT_EQ(en.format("common-clause-separator")->text, "; ");
  EXPECT_EQ(en.format("common-list-separator")->text, ", ");
  EXPECT_EQ(en.format("common-work-stopped")->text, "This stopped unexpectedly and did not finish");
  EXPECT_EQ(en.format("common-list-first-of", {{"count", std::int64_t{3}}, {"first", std::string("Sodium")}})->text,
            "3 items: Sodium, …");
  fluent::Args one{{"name", std::string("Pack")}, {"count", std::int64_t{1}}};
  fluent::Args two{{"name", std::string("Pack")}, {"count", std::int64_t{2}}};
  // One message covers both counts: the noun and the verb change together in English, 1 file has
  // and 2 files have.
  EXPECT_EQ(en.format("discover-modpack-missing", one)->text,
            "Installed modpack Pack; 1 file has to be downloaded on the website");
  EXPECT_EQ(en.format("discover-modpack-missing", two)->text,
            "Installed modpack Pack; 2 files have to be downloaded on the website");
  EXPECT_EQ(zh.format("discover-modpack-missing", one)->text, "已安装整合包 Pack；还有 1 个文件需要到网站上手动下载");
  EXPECT_EQ(en.format("options-load-failed")->text, "Couldn’t read this game’s options.");
  EXPECT_EQ(en.format("options-recovery-help")->text,
            "The game did not close normally last time. Once it has closed, check its options. "
            "Don’t confirm while it is still open.");
  // The apostrophe is the straight one here and the curly one in the two options texts above; the
  // comparison is exact, so they can't be exchanged.
  EXPECT_EQ(en.format("account-auth-network")->text, "Can't reach the sign-in service; check your network and try again");
  EXPECT_EQ(en.format("account-server-remove-body-accounts", {{"count", std::int64_t{2}}})->text,
            "The server is forgotten and the 2 accounts signed in on it are removed, with their sign-ins in the system "
            "credential store. Games and saves aren't affected.");
  EXPECT_EQ(en.format("model-error-parse")->text, "Can't read this schematic file");
  EXPECT_EQ(en.format("model-error-pack")->text, "Can't read the game's texture pack");
  // Neither language spaces a word of its own as though it were a loader's name.
  EXPECT_EQ(zh.format("new-game-default-name-vanilla")->text, "新的原版游戏");
  EXPECT_EQ(en.format("new-game-default-name-vanilla")->text, "New vanilla game");
  EXPECT_EQ(zh.format("new-game-default-name", {{"loader", std::string("Fabric")}})->text, "新的 Fabric 游戏");
  EXPECT_EQ(en.format("settings-commands-intro")->text,
            "Commands run as you and can do anything you can.\n"
            "Environment variables: INST_ID, INST_NAME, INST_DIR, INST_JAVA, INST_MC_VERSION, INST_LOADER");
}

// The language state is process-wide, so its whole life is one test. When the binary runs whole,
// earlier tests may already have applied a language: the test then starts from Chinese itself.
TEST(Texts, LanguageSwitchCachesAndFallbacks) {
  const bool untouched = generation() == 0;
  if (!untouched) apply_language(Language::SimplifiedChinese, {});
  EXPECT_EQ(locale(), Locale::ZhCn);
  std::string_view before = text("common-cancel");
  EXPECT_EQ(before, "取消");
  // The same address, not just the same text, shows that the second look-up came from the cache.
  EXPECT_EQ(text("common-cancel").data(), before.data());

  std::uint32_t start = generation();
  apply_language(Language::SimplifiedChinese, {});
  if (untouched) {
    EXPECT_EQ(generation(), start + 1);  // the first call always applies
  } else {
    EXPECT_EQ(generation(), start);
  }
  // Brings the two branches together: whichever ran, start + 1 is now the current generation, and
  // each real change below adds one. System with zh-CN resolves to Chinese, which is applied
  // already, so it adds nothing.
  start = generation() - 1;
  EXPECT_EQ(locale(), Locale::ZhCn);
  apply_language(Language::System, Tags{"zh-CN"});
  EXPECT_EQ(generation(), start + 1);

  apply_language(Language::System, Tags{"fr-FR", "en-GB"});
  EXPECT_EQ(generation(), start + 2);
  EXPECT_EQ(locale(), Locale::En);
  EXPECT_EQ(current_loader().locale(), Locale::En);
  EXPECT_EQ(text("common-cancel"), "Cancel");
  std::array<std::string_view, 2> ids{"common-save", "common-close"};
  auto english = texts(ids);
  EXPECT_EQ(english.size(), 2u);
  EXPECT_EQ(english[0], "Save");
  EXPECT_EQ(english[1], "Close");
  EXPECT_EQ(texts(ids).data(), english.data());
  EXPECT_TRUE(texts({}).empty());

  EXPECT_EQ(current_loader().format("nav-current-account", {{"name", std::string("Alex")}}), "Current account: Alex");
  // With the argument missing the message is still found, so its own text comes back with the
  // reference left in; an id in neither catalogue gives the notice instead.
  EXPECT_EQ(current_loader().format("nav-current-account"), "Current account: {$name}");
  EXPECT_EQ(text("tag-not-a-tag"), "No localization for id: \"tag-not-a-tag\"");

  apply_language(Language::SimplifiedChinese, {});
  EXPECT_EQ(generation(), start + 3);
  // The Chinese string cached before the switch to English is still the one returned, so a view
  // held across the change stays good.
  EXPECT_EQ(text("common-cancel").data(), before.data());
  EXPECT_EQ(texts(ids)[0], "保存");
}

}  // namespace
}  // namespace tervane_ui::i18n
// NOLINTEND(bugprone-unchecked-optional-access)
