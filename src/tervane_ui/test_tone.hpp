// For tests that draw in both tones: gives the test application and the kit the light or dark
// look, as the program does when the appearance changes.
#pragma once

#include <QApplication>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::testing {

inline void use_tone(theme::spec::Tone tone) {
  // The kit keeps a pointer to the context, so it outlives every widget drawn with it.
  static theme::look::Context context;
  context = theme::look::Context();
  context.installed_families = theme::installed_families;
  context.component.mode = tone == theme::spec::Tone::Dark ? theme::tokens::Mode::Dark : theme::tokens::Mode::Light;
  theme::tokens::tune(context);
  theme::apply(context.component, *qApp);
  kit::use_context(&context);
}

}  // namespace tervane_ui::testing
