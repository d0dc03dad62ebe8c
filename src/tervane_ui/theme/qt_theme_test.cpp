#include "tervane_ui/theme/qt_theme.hpp"

#include <QApplication>
#include <QFontInfo>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::theme {
namespace {

TEST(QtTheme, TunedLookReachesPaletteAndFonts) {
  QApplication* app = &testing::test_app();
  assets::register_fonts();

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

}  // namespace
}  // namespace tervane_ui::theme
