/*
 * Checks the round trip of a project body: parse it, list its translatable texts, put translations
 * back and compare the HTML written. The expectations fix which text is offered for translation,
 * how a translation is escaped and which bodies are refused. Separate cases cover cutting long
 * text, grouping pieces into batches and judging translated summaries. Most document cases go
 * through two small helpers, one returning the texts and one writing them back marked.
 */
#include "tervane_core/content/translation/document.hpp"

#include <gtest/gtest.h>

#include "tervane_core/content/translation/translation_service.hpp"

namespace tervane_core::content::translation {
namespace {

// A failed parse is recorded as a test failure and yields an empty list, so the caller's
// comparison still runs instead of reading a document that does not exist.
std::vector<std::string> texts_of(std::string_view body, TextFormat format) {
  auto document = Document::parse(body, format);
  EXPECT_TRUE(document);
  return document ? document->texts() : std::vector<std::string>{};
}

// Puts brackets around each piece, so the written HTML shows where one piece ends and the next
// begins, as in `[See ]` before a link. Use it only with bodies that parse, because the result is
// dereferenced directly.
std::string upper_all(std::string_view body, TextFormat format) {
  auto document = Document::parse(body, format);
  auto texts = document->texts();
  for (auto& text : texts) text = "[" + text + "]";
  return *document->replace(texts);
}

TEST(TranslationDocument, CodeIsNeverCollected) {
  auto code = Document::parse("```\nlet x = 1;\n```\n", TextFormat::Markdown);
  ASSERT_TRUE(code);
  EXPECT_TRUE(code->texts().empty());
  // A document without texts takes an empty list of translations: the lengths agree, and the code
  // comes back untouched.
  EXPECT_EQ(code->replace({}).value(), "<html><pre><code>let x = 1;\n</code></pre>\n</html>");

  // Inline code cuts the sentence in two, and each half keeps the space that stood next to the
  // code.
  EXPECT_EQ(texts_of("Run `gradle build` to compile.", TextFormat::Markdown),
            (std::vector<std::string>{"Run ", " to compile."}));
  EXPECT_EQ(texts_of("<style>p{}</style><script>x()</script><textarea>t</textarea><p>ok</p>", TextFormat::Html),
            (std::vector<std::string>{"ok"}));
}

TEST(TranslationDocument, MarkupAndAttributesSurvive) {
  EXPECT_EQ(upper_all("See [the wiki](https://example.org/wiki?a=1&b=2).", TextFormat::Markdown),
            "<html><p>[See ]<a href=\"https://example.org/wiki?a=1&amp;b=2\">[the wiki]</a>[.]</p>\n</html>");

  const std::string raw = "Intro\n\n<div align=\"center\"><img src=\"a.png\" alt=\"Logo text\"><p>Caption</p></div>\n";
  // The image's `alt` text is not among the pieces, so it has to come back exactly as written.
  EXPECT_EQ(texts_of(raw, TextFormat::Markdown), (std::vector<std::string>{"Intro", "Caption"}));
  EXPECT_NE(upper_all(raw, TextFormat::Markdown).find("alt=\"Logo text\""), std::string::npos);

  // Struck-through text is a piece without its tildes. The task list's checkbox is not text, which
  // leaves the space before "done" in the piece.
  EXPECT_EQ(texts_of("| a | b |\n|---|---|\n| ~~c~~ | d |\n\n- [x] done\n", TextFormat::Markdown),
            (std::vector<std::string>{"a", "b", "c", "d", " done"}));
}

TEST(TranslationDocument, TranslationsAreEscapedNeverMarkup) {
  auto document = Document::parse("<p>Hello</p>", TextFormat::Html);
  // The last two bytes are U+00A0 in UTF-8, which is written back as `&nbsp;`.
  EXPECT_EQ(document->replace({"<b>&\xC2\xA0"}).value(), "<html><p>&lt;b&gt;&amp;&nbsp;</p></html>");
  // Two texts need exactly two translations: one too few and one too many are both refused, rather
  // than shifting or dropping text.
  auto again = Document::parse("<p>a</p><p>b</p>", TextFormat::Html);
  EXPECT_EQ(again->replace({"x"}).error(), TranslationError::protocol());
  EXPECT_EQ(again->replace({"x", "y", "z"}).error(), TranslationError::protocol());
}

TEST(TranslationDocument, RawTextElementsAreNeverTranslatedNorTurnedIntoMarkup) {
  for (const std::string name : {"xmp", "iframe", "noembed", "noframes", "plaintext", "noscript", "style", "script"}) {
    SCOPED_TRACE(name);
    auto document = Document::parse("<p>ok</p><" + name + ">hello</" + name + ">", TextFormat::Html);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->texts(), (std::vector<std::string>{"ok"}));
    // One string for each listed text, so that `replace` accepts the length. Each begins with the
    // closing tag of the element under test; were it written unescaped, a real `<img` would show
    // up in the output.
    const std::vector<std::string> hostile(document->texts().size(), "</" + name + "><img src=x onerror=alert(1)>");
    const auto html = document->replace(hostile).value();
    EXPECT_EQ(html.find("<img"), std::string::npos) << html;
    EXPECT_NE(html.find("hello"), std::string::npos) << html;
  }
  // Text inside noscript is read as markup by a reader without scripts: it stays escaped.
  auto noscript = Document::parse("<noscript>&lt;img src=x onerror=alert(1)&gt;</noscript>", TextFormat::Html);
  ASSERT_TRUE(noscript);
  const auto html = noscript->replace(noscript->texts()).value();
  EXPECT_EQ(html.find("<img"), std::string::npos) << html;
  EXPECT_NE(html.find("&lt;img"), std::string::npos) << html;
}

// The upper-case `FILE:` shows that the scheme is matched without regard to case. The
// `data:image/png` source of an image is kept, so `data:` is not refused as a whole.
TEST(TranslationDocument, DangerousLinksAreDropped) {
  const auto html =
      upper_all("[a](javascript:alert(1)) ![i](data:image/png;base64,AA) [f](FILE:///etc)", TextFormat::Markdown);
  EXPECT_EQ(html.find("javascript"), std::string::npos);
  EXPECT_EQ(html.find("FILE"), std::string::npos);
  EXPECT_NE(html.find("data:image/png"), std::string::npos);
}

TEST(TranslationDocument, SplitCountsUtf16Units) {
  EXPECT_TRUE(split("").empty());
  EXPECT_EQ(split(std::string(4000, 'a')).size(), 1u);
  auto pieces = split(std::string(4001, 'a'));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1], "a");
  // The emoji takes two UTF-16 units, which makes 3999 + 2 = 4001. The cut falls before it,
  // leaving the first piece one unit short of 4000 rather than dividing the character.
  pieces = split(std::string(3999, 'a') + "\xF0\x9F\x98\x80");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(utf16_units(pieces[0]), 3999u);
  EXPECT_EQ(pieces[1], "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16_units("中\xF0\x9F\x98\x80"), 3u);
}

TEST(TranslationDocument, BatchesKeepToCountAndUnits) {
  // Short words reach the limit on count first: 50 go in one batch and the last one starts
  // another.
  EXPECT_EQ(batches(std::vector<std::string>(51, "word")), (std::vector<Batch>{{0, 50}, {50, 1}}));
  // Together the two texts have 4500 units, too many for one batch, although two texts are far
  // below the limit on count.
  EXPECT_EQ(batches({std::string(3000, 'a'), std::string(1500, 'b')}), (std::vector<Batch>{{0, 1}, {1, 1}}));
  // A single text above the limit on units still gets a batch of its own, so no text is left out.
  EXPECT_EQ(batches({std::string(5000, 'a')}), (std::vector<Batch>{{0, 1}}));
  EXPECT_TRUE(batches({}).empty());
}

// A translation that loses the bold or the code marks of its summary is rejected, while a summary
// without markup has nothing to lose.
TEST(TranslationDocument, SummaryMustKeepItsMarkup) {
  EXPECT_TRUE(safe_summary("A **fast** renderer", "一个**快速**的渲染器"));
  EXPECT_FALSE(safe_summary("A **fast** renderer", "一个快速的渲染器"));
  EXPECT_FALSE(safe_summary("Uses `gl`", "使用 gl"));
  EXPECT_TRUE(safe_summary("Two sentences. No markup.", "两句话。没有标记。"));
}

TEST(TranslationDocument, HostileNestingIsRefusedBeforeParsing) {
  // Two mebibytes of nested tags would keep the HTML parser busy for minutes.
  std::string deep;
  while (deep.size() < max_body_bytes) deep += "<span>";
  EXPECT_EQ(Document::parse(deep + "x", TextFormat::Html).error(), TranslationError::format());
  // Each `>` opens one more block quote, so this short line nests 5000 levels deep.
  std::string quotes(5000, '>');
  EXPECT_EQ(Document::parse(quotes + " deep", TextFormat::Markdown).error(), TranslationError::format());

  // Thousands of paragraphs and list items never closed are not nesting.
  std::string flat;
  // A new `<li>` closes the item before it, and `<br>` and `<img>` have no content, so the depth
  // stays small. Each round adds the texts "a" and "b": 3000 × 2 = 6000.
  for (int i = 0; i < 3000; ++i) flat += "<p>a<li>b<br><img src=x />";
  EXPECT_EQ(Document::parse(flat, TextFormat::Html)->texts().size(), 6000u);
}

TEST(TranslationDocument, TablesThatWouldPadIntoMillionsOfCellsAreRefused) {
  // A header of `columns` cells over `rows` one-letter rows, each padded to the header's width.
  auto table = [](std::string_view prefix, int columns, int rows, std::string_view cell = "|-",
                  std::string_view eol = "\n") {
    std::string text{prefix};
    for (int i = 0; i < columns; ++i) text += "|a";
    text += std::string(eol) + std::string(prefix);
    for (int i = 0; i < columns; ++i) text += cell;
    text += eol;
    // A line without any pipe still continues the table as a row of one cell, which the parser
    // fills up to the header's width.
    for (int i = 0; i < rows; ++i) text += std::string(prefix) + "a" + std::string(eol);
    return text;
  };
  struct Case {
    const char* name;
    std::string markdown;
    bool refused;
  };
  // With 600 columns and 600 rows, about 3.6 KB of Markdown stands for 360,000 cells. The accepted
  // cases stay far lower: 16 × 2000 = 32,000 cells in one table, and 2000 tables of 8 × 3, or
  // 48,000 in total. The variants hide the same table behind prefixes, odd white space and other
  // line endings, which the check has to see through as the parser does.
  const Case cases[] = {
      {"wide header over short rows", table("", 600, 600), true},
      {"the same in a block quote", table("> ", 600, 600), true},
      {"the same in a list item", "- x\n\n" + table("  ", 600, 600), true},
      {"the same with vertical tabs and form feeds in its delimiter row", table("", 600, 600, "|\v-\f"), true},
      {"the same with lines ending in carriage returns", table("", 600, 600, "|-", "\r"), true},
      {"the same with lines ending in both", table("", 600, 600, "|-", "\r\n"), true},
      {"a large table of a real page", table("", 16, 2000), false},
      {"many small tables",
       [&] {
         std::string text;
         for (int i = 0; i < 2000; ++i) text += table("", 8, 3) + "\n";
         return text;
       }(),
       false},
  };
  for (const auto& c : cases) {
    auto document = Document::parse(c.markdown, TextFormat::Markdown);
    EXPECT_EQ(!document, c.refused) << c.name;
    if (!document) {
      EXPECT_EQ(document.error(), TranslationError::format()) << c.name;
    }
  }
  // Three header cells and one letter in each of two rows give five texts; the cells added as
  // padding contribute none.
  EXPECT_EQ(texts_of(table("", 3, 2), TextFormat::Markdown).size(), 5u);
}

}  // namespace
}  // namespace tervane_core::content::translation
