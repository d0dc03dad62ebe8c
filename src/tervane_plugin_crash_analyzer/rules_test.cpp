/*
 * Runs logs, some from fixture files and some written inline, through analyze and compares the
 * ids, order, evidence, titles and severities that come back. Expected ids are compared as whole
 * lists, so an extra or reordered finding fails as surely as a missing one. Later tests join the
 * rule table to the text table by id, and check that the plug-in class offers the analyzer role
 * and none of the other roles asked about.
 */
#include "tervane_plugin_crash_analyzer/rules.hpp"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_plugin_crash_analyzer/crash_analyzer.hpp"
#include "tervane_plugin_crash_analyzer/text.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_plugin_crash_analyzer::rules {
namespace {

// The environment variable wins over the path compiled in, and "/testdata/" is appended to either.
// Binary mode keeps carriage returns as they are in the file. A file that cannot be opened gives
// an empty string, not an error.
std::string fixture(const std::string& name) {
  const char* root = std::getenv("TERVANE_TESTDATA");
  std::ifstream in(std::string(root ? root : TERVANE_CRASH_ANALYZER_TESTDATA) + "/testdata/" + name, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Keeps the order of the findings, so comparing the result with a list checks table order as well
// as content.
std::vector<std::string> ids(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const auto& finding : findings) out.push_back(finding.id);
  return out;
}

TEST(CrashRules, FindTheKnownCausesInRealLookingLogs) {
  struct Case {
    const char* file;
    std::vector<std::string> expected;
  };
  // Each list must be complete: a second rule that starts to match one of these logs breaks its
  // case, even if the expected rule still matches.
  const Case cases[] = {
      {"oom-crash-report.txt", {"out-of-memory"}},
      {"glfw-then-oom.log", {"out-of-memory", "graphics-failure"}},  // table order, not log order
      {"fabric-missing-dependency.log", {"mod-conflict", "missing-dependency"}},
      {"forge-mod-crash.txt", {"mod-entrypoint", "missing-class", "missing-method"}},
      {"jvm-refused.log", {"bad-jvm-option"}},
      {"jvm-heap-too-large.log", {"heap-size"}},
      {"jvm-heap-32bit.log", {"heap-size"}},
      {"jvm-agent-refused.log", {"jvm-start-failed"}},
      {"forge-damaged-mod-jar.log", {"damaged-mod-file"}},
      {"fabric-requires-missing.log", {"missing-dependency"}},
      {"forge-1.12-on-java17.log", {"java-too-new"}},
      {"java-versions.log", {"java-too-old", "java-too-new"}},
      {"debug-crash-report.txt", {"manual-debug-crash"}},
      {"openj9-heap.log", {"heap-size", "openj9"}},
      {"mixin-and-signature.log", {"mixin-failure", "native-library", "changed-signature"}},
      {"quilt-config-and-names.log",
       {"duplicate-mods", "config-parse", "opengl-unsupported", "decompressed-mods", "invalid-mod-name"}},
  };
  // Collects ids over all the fixtures. Being a set, it counts an id once however many logs show
  // it, so its size can be compared with the size of the table; a rule added without a fixture
  // makes the two differ.
  std::set<std::string> seen;
  for (const auto& c : cases) {
    const auto text = fixture(c.file);
    // Stops at a missing or empty fixture, which would otherwise show up as a puzzling list of
    // absent findings.
    ASSERT_FALSE(text.empty()) << c.file;
    const auto findings = analyze(text, "en");
    EXPECT_EQ(ids(findings), c.expected) << c.file;
    for (const auto& finding : findings) {
      seen.insert(finding.id);
      EXPECT_FALSE(finding.title.empty());
      EXPECT_FALSE(finding.detail.empty());
      // Holds because the matches in these fixtures stay within one line. Evidence may contain a
      // line feed when the match itself spans one, as the entrypoint case further down shows.
      EXPECT_EQ(finding.evidence.find('\n'), std::string::npos) << c.file << ": " << finding.id;
    }
  }
  // Every rule of the table is met by at least one fixture.
  EXPECT_EQ(seen.size(), table().size());
}

// Real reports name their specific cause among generic lines that every such failure prints: the
// finding's evidence is the line of the cause.
TEST(CrashRules, TheEvidenceOfARealReportIsItsSpecificCause) {
  const std::pair<const char*, const char*> cases[] = {
      {"jvm-heap-too-large.log", "Invalid maximum heap size: -Xmx40000000m"},
      {"jvm-heap-32bit.log", "Could not reserve enough space for object heap"},
      {"jvm-refused.log", "Unrecognized VM option 'UseConcMarkSweepGC'"},
      {"forge-damaged-mod-jar.log", "java.util.zip.ZipException: zip END header not found"},
      {"fabric-requires-missing.log",
       "\t - Mod 'Mod Menu' (modmenu) 11.0.3 requires version 0.102.0 or later of fabric-api, which is missing!"},
      {"forge-1.12-on-java17.log",
       "Exception in thread \"main\" java.lang.ClassCastException: class "
       "jdk.internal.loader.ClassLoaders$AppClassLoader cannot be cast to class java.net.URLClassLoader "
       "(jdk.internal.loader.ClassLoaders$AppClassLoader and java.net.URLClassLoader are in module java.base of "
       "loader 'bootstrap')"},
  };
  for (const auto& [file, evidence] : cases) {
    const auto findings = analyze(fixture(file), "en");
    // Must be an ASSERT: the next line indexes the first finding, which does not exist when
    // nothing matched. The exact count also proves that no generic rule reported beside the
    // specific one.
    ASSERT_EQ(findings.size(), 1u) << file;
    EXPECT_EQ(findings[0].evidence, evidence) << file;
  }
  // The generic start failure still has to be reported when no more specific rule matched; the
  // first test pins this log to "jvm-start-failed" alone.
  EXPECT_EQ(analyze(fixture("jvm-agent-refused.log"), "en")[0].title, "Java could not start");
  // A mod set that is really incompatible is still called so.
  EXPECT_EQ(ids(analyze("Mod resolution failed\n", "en")), std::vector<std::string>{"mod-conflict"});
}

TEST(CrashRules, EvidenceIsTheWholeLineOfTheFirstMatch) {
  const auto findings = analyze(fixture("glfw-then-oom.log"), "en");
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].evidence, "java.lang.OutOfMemoryError: Java heap space");
  EXPECT_EQ(findings[0].title, "Not enough memory");
  EXPECT_EQ(findings[0].severity, Severity::Error);
  EXPECT_EQ(findings[1].evidence,
            "[21:02:12] [Render thread/ERROR]: GLFW error 65543: GLX: Failed to create context: GLXBadFBConfig");

  // Several occurrences: one finding, from the first.
  auto twice = analyze("a\nGLFW error 1\nb\nGLFW error 2\n", "en");
  // The text has two matching lines, yet a rule gives one finding at most, so the second line must
  // not add another.
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_EQ(twice[0].evidence, "GLFW error 1");

  // No line feeds: the whole text; a carriage return stays.
  EXPECT_EQ(analyze("x GLFW error y", "en")[0].evidence, "x GLFW error y");
  EXPECT_EQ(analyze("GLFW error 7\r\nnext", "en")[0].evidence, "GLFW error 7\r");

  // A match across a line feed takes every line it touches.
  const auto stage =
      analyze("pre\nCould not execute entrypoint stage 'ma\nin' due to errors, provided by 'mod'! tail\nafter", "en");
  // The match begins on the second line and ends on the third, so the evidence joins those two,
  // including " tail" after the match, and leaves out "pre" and "after".
  ASSERT_EQ(ids(stage), std::vector<std::string>{"mod-entrypoint"});
  EXPECT_EQ(stage[0].evidence, "Could not execute entrypoint stage 'ma\nin' due to errors, provided by 'mod'! tail");
}

// The long line holds 1000 characters of three bytes before the error text, so the cut removes the
// matched words themselves: evidence is the start of the line, not a window around the match.
TEST(CrashRules, EvidenceIsCutToFiveHundredTwelveCharacters) {
  std::string line;
  for (int i = 0; i < 1000; ++i) line += "内";  // three bytes each
  line += " java.lang.NoClassDefFoundError: x";
  const auto findings = analyze("first\n" + line + "\nlast", "en");
  ASSERT_EQ(findings.size(), 1u);
  // 512 characters of three bytes are 1536 bytes, which shows that the limit counts characters. A
  // cut at 512 bytes would keep 170 characters and two bytes of the next, which is not valid
  // UTF-8.
  EXPECT_EQ(findings[0].evidence.size(), 512u * 3);
  EXPECT_TRUE(tervane_text::is_valid_utf8(findings[0].evidence));
}

TEST(CrashRules, LanguageAndCaseAndAlternatives) {
  const std::string log = "Manually triggered debug crash";
  struct Case {
    const char* locale;
    const char* title;
  };
  // "en" and "en-GB" share the prefix that selects English. "e" is too short to have it and the
  // empty locale has none, so both get Chinese, like "zh-CN".
  for (const auto& c :
       {Case{"en", "This crash was triggered manually for debugging"},
        Case{"en-GB", "This crash was triggered manually for debugging"}, Case{"zh-CN", "这是手动触发的调试崩溃"},
        Case{"e", "这是手动触发的调试崩溃"}, Case{"", "这是手动触发的调试崩溃"}}) {
    const auto findings = analyze(log, c.locale);
    ASSERT_EQ(findings.size(), 1u) << c.locale;
    EXPECT_EQ(findings[0].title, c.title) << c.locale;
    EXPECT_EQ(findings[0].severity, Severity::Info);
  }
  EXPECT_EQ(analyze(log, "zh-CN")[0].detail, "日志显示游戏通过调试快捷键主动崩溃；如果是误按，重新启动即可");

  // Two different wordings of a refused option must lead to the same rule id.
  EXPECT_EQ(ids(analyze("Unrecognized option: --foo", "en")), std::vector<std::string>{"bad-jvm-option"});
  EXPECT_EQ(ids(analyze("Unrecognized VM option 'X'", "en")), std::vector<std::string>{"bad-jvm-option"});
  // Upper-case copies of two known messages must find nothing, since patterns are case-sensitive;
  // empty text likewise gives an empty list.
  EXPECT_TRUE(analyze("JAVA.LANG.OUTOFMEMORYERROR MANUALLY TRIGGERED DEBUG CRASH", "en").empty());
  EXPECT_TRUE(analyze("", "en").empty());
}

TEST(CrashRules, EveryRuleHasTextsAndUnknownIdsHaveNone) {
  // The two tables are joined by id alone, so a rule whose id is misspelt or absent among the
  // texts gets four empty strings and is caught here.
  for (const auto& rule : table()) {
    const auto texts = text::entry(rule.id);
    EXPECT_FALSE(texts.title_zh.empty() || texts.title_en.empty() || texts.advice_zh.empty() || texts.advice_en.empty())
        << rule.id;
  }
  const auto none = text::entry("no-such-rule");
  EXPECT_TRUE(none.title_zh.empty() && none.title_en.empty() && none.advice_zh.empty() && none.advice_en.empty());
}

TEST(CrashAnalyzerPlugin, OffersOnlyTheAnalyzerRole) {
  const crash_analyzer::CrashAnalyzer plugin("9.9.9");
  const auto manifest = plugin.manifest();
  EXPECT_EQ(manifest.id, "tervane.crash-analyzer");
  EXPECT_EQ(manifest.name.en, "Crash and log analysis");
  EXPECT_EQ(manifest.version, "9.9.9");
  EXPECT_TRUE(manifest.enabled_by_default);
  EXPECT_TRUE(manifest.permissions.empty());
  EXPECT_TRUE(manifest.settings.empty());
  // The plug-in object plays the analyzer role itself, so the pointer must be its own address; the
  // remaining roles are null.
  EXPECT_EQ(plugin.analyzer(), &plugin);
  EXPECT_EQ(plugin.content_source(), nullptr);
  EXPECT_EQ(plugin.launch_observer(), nullptr);
  EXPECT_EQ(plugin.instance_tab(), nullptr);
  EXPECT_EQ(plugin.base_map_provider(), nullptr);
  EXPECT_EQ(plugin.overlay_provider(), nullptr);
}

}  // namespace
}  // namespace tervane_plugin_crash_analyzer::rules
