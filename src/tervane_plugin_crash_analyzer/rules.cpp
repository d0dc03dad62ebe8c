/*
 * Turns a log into findings by searching it with a fixed table of patterns. The patterns are
 * compiled on first use and shared by later calls. Each analysis makes two passes: the first
 * records which rules match and where, the second drops rules that yield to another match and
 * builds a finding from the log line around each remaining one. Both passes walk the table in
 * order, which gives the findings their order. RE2 searches in time linear in the text, so no log
 * can make a pattern backtrack endlessly.
 */
#include "tervane_plugin_crash_analyzer/rules.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include <re2/re2.h>

#include "tervane_plugin_crash_analyzer/text.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_plugin_crash_analyzer::rules {
namespace {

// Rules that a more specific rule makes redundant: a finding of one of these is dropped when a
// rule it yields to matched too. Every failed JVM start prints the generic line, and a loader
// wraps a jar it cannot open in its own resolution failure.
constexpr std::array<std::string_view, 2> jvm_causes{"heap-size", "bad-jvm-option"};
constexpr std::array<std::string_view, 1> damaged_file{"damaged-mod-file"};

// The general causes first, the specific before the generic, then the loader- and Java-specific
// ones; findings follow this order.
constexpr std::array<Rule, 23> rule_table{{
    {"out-of-memory", R"re(java\.lang\.OutOfMemoryError|There is insufficient memory)re"},
    {"heap-size",
     R"re(Could not reserve enough space for (.+KB )?object heap|The specified size exceeds the maximum representable size|Invalid maximum heap size|Initial heap size set to a larger value than the maximum heap size)re"},
    {"java-too-old",
     R"re(UnsupportedClassVersionError|class file version \d+\.\d+|requires running the game with Java \d+)re"},
    {"bad-jvm-option", R"re(Unrecognized (VM )?option)re"},
    {"damaged-mod-file",
     R"re(java\.util\.zip\.ZipException: (zip END header not found|invalid (LOC|CEN|END) header|zip file is empty|error in opening zip file))re"},
    {"mod-conflict", R"re(Mixin apply failed|Incompatible mod set|Mod resolution failed|Duplicate mod)re",
     Severity::Error, damaged_file},
    {"graphics-failure", R"re(GLFW error|OpenGL error|Pixel format not accelerated)re"},
    {"duplicate-mods", R"re(Found a duplicate mod |Found duplicate mods:)re"},
    {"missing-dependency",
     R"re(Missing or unsupported mandatory dependencies:|ModResolutionException: Could not find required mod:|requires .+, which is missing!)re"},
    {"mod-entrypoint",
     R"re(LoaderExceptionModCrash: Caught exception from |Failed to create mod instance\. ModID:|Could not execute entrypoint stage '[^']+' due to errors, provided by '[^']+'!)re"},
    {"config-parse",
     R"re(Failed loading config file .+ of type .+ for modid |com\.electronwill\.nightconfig\.core\.io\.ParsingException: Not enough data available)re"},
    {"missing-class", R"re(java\.lang\.NoClassDefFoundError:)re"},
    {"missing-method", R"re(java\.lang\.NoSuchMethodError:)re"},
    {"mixin-failure",
     R"re(MixinApplyError|Mixin prepare failed |mixin\.injection\.throwables\.|Mixin apply for mod .+ failed)re"},
    {"native-library", R"re(java\.lang\.UnsatisfiedLinkError: Failed to locate library:)re"},
    {"changed-signature",
     R"re(java\.lang\.SecurityException: SHA1 digest error for |signer information does not match signer information of other classes in the same package)re"},
    {"opengl-unsupported", R"re(The driver does not appear to support OpenGL)re"},
    {"java-too-new",
     R"re(Unable to make protected final java\.lang\.Class java\.lang\.ClassLoader\.defineClass|java\.lang\.NoSuchFieldException: ucp|Unsupported class file major version|because module java\.base does not export|java\.lang\.ClassNotFoundException: jdk\.nashorn\.api\.scripting\.NashornScriptEngineFactory|ClassLoaders\$AppClassLoader cannot be cast to (class )?java\.net\.URLClassLoader)re"},
    {"openj9", R"re(Open J9 is not supported|OpenJ9 is incompatible|\.J9VMInternals\.)re"},
    {"decompressed-mods",
     R"re(The directories below appear to be extracted jar files\. Fix this before you continue|Extracted mod jars found, loading will NOT continue)re"},
    {"invalid-mod-name", R"re(Invalid module name: '' is not a Java identifier)re"},
    {"jvm-start-failed", R"re(Could not create the Java Virtual Machine)re", Severity::Error, jvm_causes},
    {"manual-debug-crash", R"re(Manually triggered debug crash)re", Severity::Info},
}};

// `rule` points into the constexpr table, which lives as long as the process. The expression sits
// behind a pointer because an RE2 can be neither copied nor moved, and the vector moves its
// elements as it grows.
struct Compiled {
  const Rule* rule;
  std::unique_ptr<RE2> expression;
};

// Built once per process (a function-local static is initialised exactly once, other threads
// wait); RE2 objects are safe to search from many threads at once.
const std::vector<Compiled>& compiled() {
  static const std::vector<Compiled> list = [] {
    std::vector<Compiled> out;
    RE2::Options options;  // case-sensitive, "." stops at a line feed, UTF-8
    // A pattern that fails to compile is caught by the ok() check below instead of being logged.
    options.set_log_errors(false);
    for (const auto& rule : rule_table) {
      auto expression = std::make_unique<RE2>(re2::StringPiece(rule.pattern.data(), rule.pattern.size()), options);
      // Every pattern of the table is tested; a broken one is a programming error.
      if (!expression->ok()) std::abort();
      out.push_back(Compiled{&rule, std::move(expression)});
    }
    return out;
  }();
  return list;
}

// Asked separately for title and advice, so a rule lacking one English text shows Chinese for that
// text alone.
bool english(std::string_view locale, std::string_view english_text) {
  return locale.size() >= 2 && locale.starts_with("en") && !english_text.empty();
}

// The first `limit` characters of `text`; a malformed byte counts as one character.
std::string_view first_characters(std::string_view text, std::size_t limit) {
  // Advances by whole characters, so the cut never splits a well-formed UTF-8 sequence: a limit of
  // 2 on "a中b" gives "a中", four bytes.
  std::size_t at = 0;
  for (std::size_t count = 0; count < limit && at < text.size(); ++count)
    at += tervane_text::next_scalar(text, at).bytes.size();
  return text.substr(0, at);
}

}  // namespace

std::span<const Rule> table() { return rule_table; }

std::vector<Finding> analyze(std::string_view text, std::string_view locale) {
  std::vector<Finding> findings;
  const re2::StringPiece input(text.data(), text.size());
  const auto& rules = compiled();
  // Indexed like the rules; an empty entry means no match.
  std::vector<std::optional<re2::StringPiece>> matches(rules.size());
  std::vector<std::string_view> matched;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    re2::StringPiece match;
    // Asks for one group, the whole match, and takes the leftmost one, so a rule yields at most
    // one finding however often its message is repeated.
    if (!rules[i].expression->Match(input, 0, input.size(), RE2::UNANCHORED, &match, 1)) continue;
    matches[i] = match;
    matched.push_back(rules[i].rule->id);
  }
  const auto was_matched = [&](std::string_view id) { return std::ranges::find(matched, id) != matched.end(); };
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (!matches[i]) continue;
    const Rule* rule = rules[i].rule;
    // Needs the complete list of matches, so a rule may yield to one placed before or after it. A
    // log with both "Invalid maximum heap size" and the generic JVM line reports only heap-size. A
    // rule that yields to nothing always passes.
    if (std::ranges::any_of(rule->yields_to, was_matched)) continue;
    const re2::StringPiece match = *matches[i];
    // The match is a view into `text`, so the pointer difference is its byte offset.
    const std::size_t start = static_cast<std::size_t>(match.data() - text.data());
    const std::size_t end = start + match.size();
    // At offset 0, `start - 1` would wrap around and make rfind search the whole text, possibly
    // finding a line feed after the match. In "x\nGLFW error 1\ny" the match starts at 2, the line
    // feed before it is at 1, and the line begins at 2.
    const std::size_t before = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
    const std::size_t line_start = before == std::string_view::npos ? 0 : before + 1;
    // Searching from the end of the match keeps it whole even when a class such as [^'] has run
    // across a line feed; the evidence then spans several lines.
    std::size_t line_end = text.find('\n', end);
    if (line_end == std::string_view::npos) line_end = text.size();
    // `text::` still names the namespace here: lookup before "::" ignores the parameter of the
    // same name.
    const auto texts = text::entry(rule->id);
    Finding finding;
    finding.id = std::string(rule->id);
    finding.title = std::string(english(locale, texts.title_en) ? texts.title_en : texts.title_zh);
    finding.detail = std::string(english(locale, texts.advice_en) ? texts.advice_en : texts.advice_zh);
    finding.evidence = std::string(first_characters(text.substr(line_start, line_end - line_start), evidence_limit));
    finding.severity = rule->severity;
    findings.push_back(std::move(finding));
  }
  return findings;
}

}  // namespace tervane_plugin_crash_analyzer::rules
