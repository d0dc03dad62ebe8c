/*
 * Tests the path of a catalogue text from its source to the screen. The first tests compare the
 * rebuilt HTML as a string: what the allow-list keeps, which picture addresses are dropped, and
 * how refused or overlong texts come out. The table test hands that HTML to Qt and counts the
 * cells it really makes. The last one runs a whole view against a loopback HTTP server, with its
 * own picture cache and a recording link opener, both set up before the text is shown.
 */
#include "tervane_ui/kit/rich_text.hpp"

#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"
#include "tervane_ui/test_app.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests read answers they asserted or built themselves
namespace tervane_ui::kit {
namespace rich_text_test {
namespace {

// Pictures over the loopback server, as the image client fetches them.
class LoopbackFetch final : public pictures::Fetch {
 public:
  std::expected<std::vector<std::uint8_t>, pictures::LoadError> get(const std::string& address) override {
    // Blocks until the response is there; the body then comes in chunks, and an empty item ends
    // it.
    auto response = transport_.get(address).wait();
    if (!response) return std::unexpected(pictures::LoadError{pictures::LoadError::Kind::Io, response.error().message});
    std::vector<std::uint8_t> bytes;
    while (auto item = response->body.next()) {
      // A chunk can itself be an error: the bytes read so far are given up, so a cut-off picture
      // is never returned as a whole one.
      if (!*item) return std::unexpected(pictures::LoadError{pictures::LoadError::Kind::Io, item->error().message});
      bytes.insert(bytes.end(), (*item)->begin(), (*item)->end());
    }
    return bytes;
  }

 private:
  tervane_transfer::DefaultTransport transport_ = *tervane_transfer::DefaultTransport::create();
};

std::string png(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::darkGreen);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data().toStdString();
}

// Everything a hostile or careless description carries at once.
std::string description(const std::string& picture) {
  return "# Title\n\n"
         "| Mod | Loader |\n|:---|---:|\n| Sodium | Fabric |\n\n"
         "<script>alert(1)</script>\n\n"
         "<iframe src=\"https://evil.example/\">framed</iframe>\n\n"
         "[run](javascript:alert(1)) [local](file:///etc/passwd) [site](https://example.org/docs)\n\n"
         "<a href=\"file:///etc/passwd\" onclick=\"steal()\" style=\"color:red\">raw</a>\n\n"
         "- [x] done\n\n"
         "![shot](" +
         picture + ")\n";
}

TEST(RichText, ADescriptionIsRebuiltFromTheAllowList) {
  const std::string html = rich_html(description("https://cdn.example/shot.png"), TextFormat::Markdown);
  // The script and the frame go with their contents, leaving only newlines. The javascript and
  // file links lose their tags but keep their words, "run", "local" and "raw", and the ticked task
  // box turns into a mark.
  EXPECT_EQ(html,
            "<h1>Title</h1>\n"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\">\n<thead>\n<tr>\n"
            "<th align=\"left\">Mod</th>\n<th align=\"right\">Loader</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
            "<td align=\"left\">Sodium</td>\n<td align=\"right\">Fabric</td>\n</tr>\n</tbody>\n</table>\n"
            "\n\n"
            "<p>run local <a href=\"https://example.org/docs\">site</a></p>\n"
            "<p>raw</p>\n"
            "<ul>\n<li>\xE2\x98\x91 done</li>\n</ul>\n"
            "<p><img src=\"https://cdn.example/shot.png\" alt=\"shot\"></p>\n");
}

TEST(RichText, PicturesOnThisComputerOrThePlayersNetworkAreDropped) {
  const auto picture = [](std::string_view address) {
    return rich_html("<p><img src=\"" + std::string(address) + "\">x</p>", TextFormat::Html);
  };
  // An image with no source is left out of the rebuilt text, so this is what each dropped picture
  // must equal, without spelling out the parser's own output.
  const std::string dropped = rich_html("<p><img>x</p>", TextFormat::Html);
  for (const char* address :
       {"http://192.168.1.1/router.png", "http://127.0.0.1:8080/a.png", "http://0x7f000001/a.png",
        "http://2130706433/a.png", "http://[::1]/a.png", "http://169.254.169.254/latest", "https://10.0.0.2/a.png"}) {
    EXPECT_EQ(picture(address), dropped) << address;
  }
  EXPECT_NE(picture("https://cdn.example/shot.png").find("<img src="), std::string::npos);
  // A link opens only on the player's click: it stays.
  EXPECT_NE(rich_html("<a href=\"http://192.168.1.1/\">router</a>", TextFormat::Html).find("<a href="),
            std::string::npos);
}

TEST(RichText, HtmlKeepsItsParagraphBreaksAndAnUnreadableTextShowsPlain) {
  // The break becomes "</p><p>" before parsing, so one paragraph comes out as two. The div keeps
  // `align` and loses its event handler.
  EXPECT_EQ(rich_html("<p>one<br>two</p><div onmouseover=\"x()\" align=\"center\">three</div>", TextFormat::Html),
            "<p>one</p><p>two</p><div align=\"center\">three</div>");
  std::string deep;
  // Nested deeper than the parser accepts, so the text falls back to escaped plain text. Had it
  // been parsed, the result would open with "<span>" and not "<p>".
  for (int i = 0; i < 1100; ++i) deep += "<span>";
  deep += "a<b";
  EXPECT_EQ(rich_html(deep, TextFormat::Html).substr(0, 3), "<p>");
  EXPECT_NE(rich_html(deep, TextFormat::Html).find("a&lt;b"), std::string::npos);
  // The cap cuts between characters.
  const std::string long_text = std::string(9, 'a') + "\xC3\xA9";  // "é" over bytes 9 and 10
  // Byte 10 is the second byte of "é", so the cut moves back to byte 9 and the whole character is
  // left out.
  EXPECT_EQ(capped(long_text, 10), std::string(9, 'a'));
  EXPECT_EQ(capped("short", 10), "short");
}

// The cells Qt lays out for the text's tables.
std::size_t table_cells(const std::string& html) {
  // Counted in Qt's own document, so the result doesn't rest on the estimate that `rich_html`
  // makes for its budget.
  QTextDocument document;
  document.setHtml(QString::fromStdString(html));
  std::size_t cells = 0;
  std::function<void(QTextFrame*)> walk = [&](QTextFrame* frame) {
    if (const auto* table = qobject_cast<QTextTable*>(frame)) {
      cells += static_cast<std::size_t>(table->rows()) * static_cast<std::size_t>(table->columns());
    }
    // A table inside a cell is a child frame of the outer table, so nested tables are counted too.
    for (QTextFrame* child : frame->childFrames()) walk(child);
  };
  walk(document.rootFrame());
  return cells;
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Qt lays every row of a table out as wide as the widest, so a few kilobytes of rows could ask
// for hundreds of thousands of cells (a window frozen for minutes, gigabytes of memory). Past the
// budget a table reads as lines, its words kept; an ordinary table stays a table.
TEST(RichText, TablesPastTheCellBudgetReadAsLines) {
  testing::test_app();
  struct Case {
    const char* what;
    std::string text;
    TextFormat format;
  } cases[] = {
      {"one wide row",
       "<table><tr>" + repeated("<td>head</td>", 300) + "</tr>" + repeated("<tr><td>row</td></tr>", 300) + "</table>",
       TextFormat::Html},
      {"wide spans", "<table>" + repeated("<tr><td colspan=\"999\">row</td></tr>", 300) + "</table>", TextFormat::Html},
      {"tall spans", "<table>" + repeated("<tr><td rowspan=\"999\">row</td></tr>", 300) + "</table>", TextFormat::Html},
      {"a Markdown head", repeated("|head", 200) + "|\n" + repeated("|-", 200) + "|\n" + repeated("|row|\n", 100),
       TextFormat::Markdown},
  };
  // Each grid is past the budget by the estimate: 301 rows × 300 cells = 90,300; 300 × 999 =
  // 299,700; 300 × (1 + 300) = 90,300, as each tall cell may push the rows below it one place on;
  // and 101 × 200 = 20,200.
  for (const Case& c : cases) {
    const std::string html = rich_html(c.text, c.format);
    EXPECT_LE(table_cells(html), 10'000u) << c.what;
    EXPECT_NE(html.find("row"), std::string::npos) << c.what;
  }
  // Two rows of two cells, the head included: the table survives as a table.
  EXPECT_EQ(table_cells(rich_html("| Mod | Loader |\n|---|---|\n| Sodium | Fabric |\n", TextFormat::Markdown)), 4u);
}

TEST(RichText, ThePictureShowsOnceLoadedAndUnsafeLinksReachNoOpener) {
  testing::test_app();
  tervane_testkit::HttpServer server;
  server.serve("/shot.png", png(40, 20), {.content_type = "image/png"});
  // Declared before the view, so it is destroyed after it, as the view requires.
  pictures::PictureCache cache(2048, 8u << 20, std::make_shared<LoopbackFetch>());
  // Must be on before the text is shown: the rebuild would already drop the server's address, and
  // `loadResource` checks it again.
  const bool loopback_before = let_loopback_pictures_through(true);
  std::vector<std::string> opened;
  auto previous = set_address_opener([&](std::string_view address) { opened.emplace_back(address); });

  RichTextView view(&cache);
  view.resize(480, 200);
  view.show();
  view.show_text(description(server.url("/shot.png")), TextFormat::Markdown);
  const int before = view.height();
  ASSERT_TRUE(testing::pump_until([&] {
    // Loaded pictures are placed while the view paints, so each round forces a paint.
    view.viewport()->repaint();
    return view.pictures_placed() == 1;
  }));
  // The view asks the cache again while it waits and when it lays the text out anew, yet the
  // server is asked once.
  EXPECT_EQ(server.requests("/shot.png"), 1u);
  // The 20 px picture takes the place of a 1 px dot. The new layout is queued by a timer after the
  // paint, so the height changes only once events run.
  ASSERT_TRUE(testing::pump_until([&] { return view.height() > before; }));

  // Only web addresses are handed on; what a text names locally is never read.
  for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "https://example.org/docs"}) {
    // Stands in for a click: the signal takes the same route to the opener.
    emit view.anchorClicked(QUrl(address));
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/docs"});
  // A local file, an address with no scheme and a built-in resource are each refused with an empty
  // answer, not the transparent dot.
  for (const char* name : {"file:///etc/passwd", "shot.png", "qrc:/icons/x.svg"}) {
    EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl(name)).isValid()) << name;
  }
  // The same address is allowed as a picture; asked for as a style sheet it is refused by its
  // type.
  EXPECT_FALSE(
      view.loadResource(QTextDocument::StyleSheetResource, QUrl(QString::fromStdString(server.url("/shot.png"))))
          .isValid());
  // The recording opener refers to `opened`, a local of this test, so the former one goes back
  // before the test ends.
  set_address_opener(std::move(previous));
  let_loopback_pictures_through(loopback_before);
}

}  // namespace
}  // namespace rich_text_test
}  // namespace tervane_ui::kit
// NOLINTEND(bugprone-unchecked-optional-access)
