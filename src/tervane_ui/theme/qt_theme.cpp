/*
 * Translates a component theme into the palette and fonts that Qt's stock widgets draw with.
 * Colours pass one by one through to_qcolor into palette_of, while font_of and mono_font_of share
 * one helper that builds a font from a family and its fallbacks. apply installs the palette and
 * the base font on the application; the monospace font is left for callers to ask for.
 */
#include "tervane_ui/theme/qt_theme.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include "tervane_ui/assets/fonts.hpp"

namespace tervane_ui::theme {

QColor to_qcolor(spec::Color color) { return QColor::fromHslF(color.h, color.s, color.l, color.a); }

QPalette palette_of(const tokens::ComponentTheme& theme) {
  const auto& c = theme.colors;
  QPalette palette;
  auto set = [&](QPalette::ColorRole role, spec::Color color) { palette.setColor(role, to_qcolor(color)); };
  set(QPalette::Window, c.page_surface);
  set(QPalette::WindowText, c.foreground);
  set(QPalette::Base, c.panel_surface);
  set(QPalette::AlternateBase, c.secondary);
  set(QPalette::Text, c.foreground);
  set(QPalette::PlaceholderText, c.muted_foreground);
  set(QPalette::Button, c.secondary);
  set(QPalette::ButtonText, c.secondary_foreground);
  set(QPalette::BrightText, c.danger_foreground);
  set(QPalette::Highlight, c.primary);
  set(QPalette::HighlightedText, c.primary_foreground);
  set(QPalette::Link, c.link);
  set(QPalette::LinkVisited, c.link_active);
  set(QPalette::ToolTipBase, c.popover);
  set(QPalette::ToolTipText, c.popover_foreground);
  set(QPalette::Light, c.secondary_hover);
  set(QPalette::Midlight, c.secondary_hover);
  set(QPalette::Mid, c.border);
  set(QPalette::Dark, c.border);
  set(QPalette::Shadow, c.overlay);
  // setColor without a group writes the role for all colour groups, so these Disabled entries have
  // to come after the calls above, or the normal text colours would overwrite them.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, to_qcolor(c.muted_foreground));
  }
  return palette;
}

namespace {
QFont font(const std::string& family, const std::vector<std::string>& fallbacks, float pixels) {
  QStringList families{QString::fromStdString(family)};
  for (const std::string& f : fallbacks) families << QString::fromStdString(f);
  QFont font;
  font.setFamilies(families);
  // Rounds to the nearest whole pixel by adding a half and truncating: 20.8 becomes 21.3 and then
  // 21. The floor of 1 is there because Qt takes only pixel sizes above zero.
  font.setPixelSize(std::max(1, static_cast<int>(pixels + 0.5f)));
  return font;
}
}  // namespace

QFont font_of(const tokens::ComponentTheme& theme) {
  return font(theme.font_family, theme.fallback_families, theme.font_size);
}

QFont mono_font_of(const tokens::ComponentTheme& theme) {
  return font(theme.mono_font_family, theme.fallback_families, theme.mono_font_size);
}

void apply(const tokens::ComponentTheme& theme, QApplication& app) {
  app.setPalette(palette_of(theme));
  app.setFont(font_of(theme));
}

std::vector<std::string> installed_families() {
  // Has to come before the database is read, so that the embedded faces are in the list.
  assets::await_fonts();
  std::vector<std::string> families;
  for (const QString& family : QFontDatabase::families()) families.push_back(family.toStdString());
  return families;
}

}  // namespace tervane_ui::theme
