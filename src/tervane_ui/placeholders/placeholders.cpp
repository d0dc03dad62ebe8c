/*
 * Draws a page's icon, name, title and help line as a left-aligned column. ids_of() maps the route
 * to message ids, texts_of() looks them up in the current language, and both sizeHint() and
 * paintEvent() go through it. The two methods build their fonts and gap the same way, so a change
 * to the rows has to be made in both or the text no longer fits the hinted size.
 */
#include "tervane_ui/placeholders/placeholders.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::placeholders {
namespace {

struct Texts {
  QString name, title, help;
};

Texts texts_of(Route route) {
  PlaceholderIds ids = ids_of(route);
  // An empty id means the page has no such line, so it gives an empty string without a lookup.
  auto look = [](std::string_view id) { return id.empty() ? QString() : qs(i18n::text(id)); };
  return {look(ids.name), look(ids.title), look(ids.help)};
}

// Rows: icon 28, name 0.875 rem, title 2 rem semibold, help 1 rem; 0.75 rem between them.
struct Fonts {
  QFont name = kit::ui_font(kit::rem(0.875f));
  QFont title = kit::ui_font(kit::rem(2.0f), 600);
  QFont help = kit::ui_font(kit::rem(1.0f));
};

}  // namespace

PlaceholderIds ids_of(Route route) {
  switch (route) {
    case Route::Home: return {"route-home", "", ""};
    case Route::Library: return {"route-library", "library-empty", "placeholder-library-body"};
    case Route::Discover: return {"route-discover", "placeholder-discover-title", "placeholder-discover-body"};
    case Route::Activity: return {"route-activity", "placeholder-activity-title", "placeholder-activity-body"};
    case Route::Accounts: return {"route-accounts", "account-empty-title", "placeholder-accounts-body"};
    case Route::Settings: return {"route-settings", "placeholder-settings-title", "placeholder-settings-body"};
  }
  // Reached only by a value outside the enum, which is treated like Home.
  return {"route-home", "", ""};
}

Placeholder::Placeholder(Route route, QWidget* parent) : QWidget(parent), route_(route) {
  setObjectName(QStringLiteral("placeholder"));
}

QSize Placeholder::sizeHint() const {
  Texts t = texts_of(route_);
  Fonts f;
  float gap = kit::rem(0.75f);
  QFontMetricsF name(f.name), title(f.title), help(f.help);
  qreal width = std::max(
      {28.0, name.horizontalAdvance(t.name), title.horizontalAdvance(t.title), help.horizontalAdvance(t.help)});
  // Four rows have three gaps between them. Home's empty title and help still take up their font
  // height, so its column is as tall as the others. The result is rounded up so that no fraction
  // of a line is cut off.
  qreal height = 28 + name.height() + title.height() + help.height() + 3 * gap;
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void Placeholder::paintEvent(QPaintEvent*) {
  kit::Body b = kit::body();
  Texts t = texts_of(route_);
  Fonts f;
  float gap = kit::rem(0.75f);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor muted = kit::qcolor(b.muted);
  // The route's number is used directly as the icon's number, so both enums have to keep the same
  // order.
  p.drawPixmap(QPointF(0, 0), kit::icon(assets::path(static_cast<assets::LandmarkIcon>(route_)), muted, {28, 28},
                                        devicePixelRatioF()));
  qreal y = 28 + gap;
  // Draws one row at y and moves y below it, so the order of the calls is the order on screen.
  auto line = [&](const QString& text, const QFont& font, const QColor& color) {
    QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(0, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    y += fm.height() + gap;
  };
  line(t.name, f.name, muted);
  line(t.title, f.title, kit::qcolor(b.ink));
  line(t.help, f.help, muted);
}

QWidget* render(Route route) { return new Placeholder(route); }

}  // namespace tervane_ui::placeholders
