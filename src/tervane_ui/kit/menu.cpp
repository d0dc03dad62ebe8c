/*
 * Turns lists of menu entries into popup menus and into the keys that open them. menu_layout
 * settles the order and the separators, fill_menu makes one action per resulting line, and
 * with_menu stores that filling as a callback in the key. The dangerous flag travels as a property
 * on the action, which the shared style looks up again while painting. PageActions reaches the
 * same path through more_key.
 */
#include "tervane_ui/kit/menu.hpp"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::kit {
namespace {

// Set by fill_menu and read by DangerStyle; the two meet only through this name.
constexpr const char* danger_property = "tervane_danger";

// Draws the items of dangerous entries in `danger_text`; everything else, keyboard
// navigation included, stays the menu's own.
class DangerStyle final : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* menu = qobject_cast<const QMenu*>(widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && menu && item) {
      // The style option carries no pointer to its action, so the action is found by the point in
      // the middle of the item's rectangle.
      QAction* action = menu->actionAt(item->rect.center());
      if (action && action->property(danger_property).toBool()) {
        // The option passed in is const, so the colours change on a copy.
        QStyleOptionMenuItem red(*item);
        QColor danger = qcolor(body().danger_text);
        // Styles differ in the role they take for item text, and a selected row may use
        // HighlightedText, so all four are set. The Disabled group is left alone, which keeps a
        // disabled dangerous entry in its disabled colour.
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText}) {
          red.palette.setColor(QPalette::Active, role, danger);
          red.palette.setColor(QPalette::Inactive, role, danger);
        }
        QProxyStyle::drawControl(element, &red, painter, widget);
        return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

  // The platform's frame is a shade of the menu's own ground, which vanishes on the dark page:
  // the menu gets the hairline every other panel has.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelMenu) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      // The caller goes on using this painter, so the pen and brush must not leak out.
      painter->save();
      painter->setPen(QPen(qcolor(body().hairline), 1));
      painter->setBrush(Qt::NoBrush);
      // A 1 px pen is centred on its path; the half-pixel inset puts the line wholly inside the
      // outermost pixels. A menu 180 px wide gets its sides at 0.5 and 179.5.
      painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
      painter->restore();
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

// One style serves all the menus. A widget does not own the style set on it, so the application is
// made its parent. The QPointer turns null when the application deletes the style, and the next
// call then makes a new one instead of returning a dangling pointer.
QStyle* danger_style() {
  static QPointer<DangerStyle> style;
  if (!style) {
    style = new DangerStyle;
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

// Walks the entries twice, ordinary ones first. For a dangerous A, a plain B and a C with
// separator_before, the lines are B, C with a separator, A with a separator.
std::vector<MenuLine> menu_layout(const std::vector<MenuEntry>& entries) {
  std::vector<MenuLine> lines;
  lines.reserve(entries.size());
  for (bool dangerous : {false, true}) {
    bool group_start = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const MenuEntry& entry = entries[i];
      if (entry.dangerous != dangerous) continue;
      bool separate = !lines.empty() && ((dangerous && group_start) || entry.separator_before);
      // The index refers to the caller's list, so the lines are valid only with that same list.
      lines.push_back({i, separate});
      group_start = false;
    }
  }
  return lines;
}

QString menu_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .replace(QStringLiteral("&"), QStringLiteral("&&"));
}

// Appends to the menu and clears nothing, so filling the same menu twice would list its entries
// twice.
void fill_menu(QMenu& menu, const std::vector<MenuEntry>& entries) {
  menu.setToolTipsVisible(true);
  menu.setMinimumWidth(180);
  menu.setStyle(danger_style());
  for (const MenuLine& line : menu_layout(entries)) {
    const MenuEntry& entry = entries[line.entry];
    if (line.separator_before) menu.addSeparator();
    QAction* item = menu.addAction(menu_text(entry.label));
    if (entry.hint) item->setToolTip(QString::fromStdString(*entry.hint));
    item->setEnabled(!entry.disabled);
    if (entry.dangerous) item->setProperty(danger_property, true);
    auto handler = entry.handler;  // shared by the entry list and the item
    QObject::connect(item, &QAction::triggered, &menu, [handler] {
      // The pointer may be null, as in a default entry, and the function behind it may be empty;
      // calling an empty std::function throws.
      if (handler && *handler) (*handler)();
    });
  }
}

// The entries are moved into the callback, which only reads them, so it can fill a menu each time
// it is called.
key::KeySpec with_menu(key::KeySpec key, std::vector<MenuEntry> entries, Qt::Corner anchor) {
  return std::move(key).dropdown_menu_with_anchor(
      anchor, [entries = std::move(entries)](QMenu& menu) { fill_menu(menu, entries); });
}

key::KeySpec more_key(std::string_view id, std::vector<MenuEntry> entries, key::KeySize size) {
  return with_menu(key::KeySpec(std::string(id))
                       .icon(assets::UiIcon::Ellipsis)
                       .kind(key::KeyFace::Black)
                       .size(size)
                       .tooltip(i18n::text("common-more")),
                   std::move(entries), Qt::BottomRightCorner);
}

// The temporary key only serves to build the id from name and index.
key::KeySpec more_key(std::string_view name, std::size_t index, std::vector<MenuEntry> entries, key::KeySize size) {
  return more_key(key::KeySpec(name, index).id, std::move(entries), size);
}

std::vector<key::KeySpec> PageActions::keys() const {
  std::vector<key::KeySpec> row;
  if (first) row.push_back(*first);
  if (second) row.push_back(*second);
  if (!entries.empty()) row.push_back(more_key(more_id, 0, entries));
  return row;
}

// The returned widget has no parent, so the caller must take it over, and must expect null for an
// empty group.
QWidget* PageActions::render() const {
  if (empty()) return nullptr;
  auto* group = new QWidget;
  group->setObjectName(QStringLiteral("page-actions"));
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(rem(0.5f)));
  // keys() returns fresh copies that live until the loop ends, so moving from them leaves this
  // object's own specs intact.
  for (key::KeySpec& spec : keys()) layout->addWidget(new key::KeyButton(std::move(spec)));
  return group;
}

}  // namespace tervane_ui::kit
