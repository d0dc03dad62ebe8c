#include "tervane_ui/kit/wrapped_label.hpp"

#include <QFont>
#include <QLabel>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::kit {
namespace {

// Its heights are a plain wrapping label's, at every width and after every change the height
// follows: the text, the font and the margins.
TEST(WrappedLabel, AnswersAsAPlainWrappingLabelThroughEveryChange) {
  testing::test_app();
  assets::register_fonts();
  WrappedLabel cached(QStringLiteral("Import your old game; the rest of the settings can unfold later."));
  QLabel plain(cached.text());
  plain.setWordWrap(true);
  const auto agree = [&](const char* step) {
    for (int width : {60, 150, 60, 150, 2000}) {
      EXPECT_EQ(cached.heightForWidth(width), plain.heightForWidth(width)) << step << " at " << width;
    }
  };
  agree("made");
  cached.setText(QStringLiteral("Keep a familiar world close"));
  plain.setText(cached.text());
  agree("a new text");
  QFont larger = cached.font();
  larger.setPixelSize(28);
  cached.setFont(larger);
  plain.setFont(larger);
  agree("a larger font");
  cached.setContentsMargins(30, 4, 30, 4);
  plain.setContentsMargins(30, 4, 30, 4);
  agree("wider margins");
}

}  // namespace
}  // namespace tervane_ui::kit
