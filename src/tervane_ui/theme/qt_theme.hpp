// The component theme in Qt's terms: colours as QColor, the application palette and font the
// stock widgets draw with, and the installed families a look may choose from. Painted controls
// read the tokens themselves; this keeps Qt's own widgets (inputs, lists, menus) in the look.
//
//   tokens::tune(context);
//   apply(context.component, app);                  // after every tune
//   context.installed_families = installed_families;
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <string>
#include <vector>

#include "tervane_ui/theme/tokens.hpp"

class QApplication;

namespace tervane_ui::theme {

QColor to_qcolor(spec::Color color);
QPalette palette_of(const tokens::ComponentTheme& theme);
// The base font: family, then the fallback families, at the theme's pixel size.
QFont font_of(const tokens::ComponentTheme& theme);
// The monospace font at the theme's monospace size.
QFont mono_font_of(const tokens::ComponentTheme& theme);
// The application's palette and font.
void apply(const tokens::ComponentTheme& theme, QApplication& app);
// Every family the font database knows, the registered embedded faces among them.
std::vector<std::string> installed_families();

}  // namespace tervane_ui::theme
