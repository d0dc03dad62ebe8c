/*
 * Checks the path from a look choice to the running application: tune fills the component theme,
 * apply installs it, and the assertions read the result back from Qt. Both tests use the one
 * shared application and register the fonts before tuning. The second goes as far as the glyph
 * runs, since the face that draws a text can differ from the family asked for.
 */
#include "tervane_ui/theme/qt_theme.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::theme {
namespace {

TEST(QtTheme, TunedLookReachesPaletteAndFonts) {
  QApplication* app = &testing::test_app();
  assets::register_fonts();
  // In English no CJK face is added (Qt's exact-match check reads past a longer family list).
  i18n::apply_language(i18n::Language::English);

  look::Context context;
  context.component.mode = tokens::Mode::Dark;
  context.installed_families = installed_families;
  tervane_core::settings::LookPreferences choice;
  choice.mono_font = "JetBrains Mono";
  choice.font_scale = 130;
  context.choice = choice;
  tokens::tune(context);
  apply(context.component, *app);

  spec::Body body = spec::Body::current(context);
  EXPECT_EQ(app->palette().color(QPalette::Window), to_qcolor(body.page));
  EXPECT_EQ(app->palette().color(QPalette::Highlight), to_qcolor(body.orange));
  EXPECT_EQ(to_qcolor(*spec::Color::parse("#f0520f")).name(), "#f0520f");
  EXPECT_EQ(app->font().family(), "Space Grotesk");
  EXPECT_EQ(app->font().pixelSize(), 21);  // 20.8 px
  EXPECT_EQ(mono_font_of(context.component).family(), "JetBrains Mono");
  EXPECT_TRUE(QFontInfo(app->font()).exactMatch());
}

// Chinese text is drawn with the Simplified Chinese forms, not those of the first CJK face the
// system lists (often the Japanese one).
TEST(QtTheme, ChineseTextUsesTheSimplifiedChineseFace) {
  QApplication* app = &testing::test_app();
  assets::register_fonts();
  const std::string_view han = tokens::simplified_chinese_family;
  if (!QFontDatabase::families().contains(QString::fromUtf8(han.data(), static_cast<qsizetype>(han.size())))) {
    GTEST_SKIP() << "no Simplified Chinese face is installed";
  }
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  look::Context context;
  context.installed_families = installed_families;
  tokens::tune(context);
  apply(context.component, *app);
  // Shapes three Han characters through a real layout; U+9AA8 is one whose form differs between
  // Chinese and Japanese faces.
  QTextLayout layout(QStringLiteral("\u8BBE\u7F6E\u9AA8"), app->font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  // Without this check an empty run list would let the loop below pass without testing anything.
  ASSERT_FALSE(runs.isEmpty());
  for (const QGlyphRun& run : runs) EXPECT_EQ(run.rawFont().familyName().toStdString(), han);
  // The language is set apart from the context, so it would otherwise carry over into tests run
  // later in this process.
  i18n::apply_language(i18n::Language::English);
}

}  // namespace
}  // namespace tervane_ui::theme
