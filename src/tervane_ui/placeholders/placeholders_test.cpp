/*
 * Checks that the message ids of each route exist in both languages and that a few English texts
 * read as expected.
 */
#include "tervane_ui/placeholders/placeholders.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::placeholders {
namespace {

TEST(Placeholders, EveryPageHasItsTextsInBothLanguages) {
  for (i18n::Language language : {i18n::Language::English, i18n::Language::SimplifiedChinese}) {
    i18n::apply_language(language, {});
    // Runs over the enum by number, which relies on Settings being the last route and on no gaps
    // between the values.
    for (int r = 0; r <= static_cast<int>(Route::Settings); ++r) {
      PlaceholderIds ids = ids_of(static_cast<Route>(r));
      for (std::string_view id : {ids.name, ids.title, ids.help}) {
        if (!id.empty()) {
          EXPECT_TRUE(i18n::current_loader().has(id)) << id;
        }
      }
    }
  }
  i18n::apply_language(i18n::Language::English, {});
  EXPECT_EQ(i18n::text(ids_of(Route::Settings).title), "Loading settings");
  EXPECT_EQ(i18n::text(ids_of(Route::Discover).title), "Nothing discovered yet");
  PlaceholderIds home = ids_of(Route::Home);
  EXPECT_EQ(home.title, "");
  EXPECT_EQ(home.help, "");
  // The language choice outlives the test, so it ends on a set language and not on the English
  // needed above.
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
}

}  // namespace
}  // namespace tervane_ui::placeholders
