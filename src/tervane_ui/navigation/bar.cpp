/*
 * Builds the floating navigation bar: a chip with history keys and title, a capsule of route tabs,
 * and two zones for the current account and game. The constructor makes the widgets once; after
 * that apply() stores a new BarSpec and refresh() pushes it into them, ending in place_columns(),
 * which lays out the column and cuts the bar's mask to its chips. The account and game zones have
 * their own refresh steps, which also run when their lists open or close and when the bar crosses
 * its wide limit. Labels keep their colours and words, so paintEvent() watches for a tone or
 * language change and queues a full refresh.
 */
#include "tervane_ui/navigation/bar.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include <fmt/format.h>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/cover/cover.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/navigation/choices.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::navigation {
namespace {

constexpr int page_column_max = 1120;
constexpr int page_column_padding = 40;
constexpr int title_max = 180;

// NativeText spells the keys the way the platform does, so the text is for showing and not for
// parsing back.
std::string hint(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText).toStdString(); }

std::string spaced(std::string_view text, std::string_view shortcut) { return fmt::format("{}  {}", text, shortcut); }

// The chip's face colour: the panel over the tone's own page, so always opaque.
theme::spec::Color chip_surface(const kit::Body& body) {
  return theme::spec::over(body.panel, kit::Body::of(body.tone).page);
}

// The layout is installed on `owner`, which then owns it. Margins start at zero, so a caller that
// wants padding sets it afterwards, as Chip does.
QHBoxLayout* row(QWidget* owner, int spacing) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// The empty face of a zone without an account or game: a plus on the display colour.
class Blank : public QWidget {
 public:
  Blank(bool round, int size, QWidget* parent) : QWidget(parent), round_(round) { setFixedSize(size, size); }

 protected:
  void paintEvent(QPaintEvent*) override {
    kit::Body body = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::qcolor(body.display));
    // Half the width makes a circle: a 30 px face gets a radius of 15. The square form keeps 3 px
    // corners like Thumb.
    const qreal radius = round_ ? width() / 2.0 : 3.0;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    QPixmap plus =
        kit::icon(assets::path(assets::UiIcon::Plus), kit::qcolor(body.display_label), {14, 14}, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - 14) / 2.0, (height() - 14) / 2.0), plus);
  }

 private:
  bool round_;
};

// A game's small cover.
class Thumb : public QWidget {
 public:
  // Keeps its own copy of the choice, so it can still paint after the bar's spec has been
  // replaced.
  Thumb(const InstanceChoice& choice, int size, QWidget* parent) : QWidget(parent), choice_(choice) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    kit::Body body = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip is set before the fill and the cover, so both get the rounded corners.
    QPainterPath clip = kit::rounded(QRectF(rect()), 3);
    p.setClipPath(clip);
    p.fillRect(rect(), kit::qcolor(body.display));
    const theme::spec::Rgb ground = theme::spec::to_rgb(body.display);
    // The cover gets the same display colour as the fill beneath it, split into its RGB and alpha.
    const cover::Params params{
        .seed = choice_.seed,
        .palette = choice_.loader,
        .accent = choice_.accent,
        .background = {ground.r, ground.g, ground.b},
        .background_alpha = body.display.a,
    };
    cover::paint(p, QRectF(rect()), params, static_cast<float>(devicePixelRatioF()));
  }

 private:
  InstanceChoice choice_;
};

// The name is cut to `most` pixels once, here, and the ink is fixed in the palette. A later change
// of tone therefore needs a new label, which the bar's refresh makes.
QLabel* elided_name(const std::string& name, int most, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // player and game names are shown as they are
  QFont font = kit::ui_font(kit::rem(0.875f), 500);
  label->setFont(font);
  // Measured with the very font given to the label; with another one the cut text could come out
  // wider than `most`.
  label->setText(QFontMetrics(font).elidedText(qs(name), Qt::ElideRight, most));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(kit::body().ink));
  label->setPalette(palette);
  label->setMinimumWidth(0);
  return label;
}

QLabel* small_line(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(qs(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(kit::ui_font(kit::rem(0.75f)));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(kit::body().muted));
  label->setPalette(palette);
  return label;
}

// Keeps a drawn face over the middle of its key's cap as the key's size changes.
class CentreOnKey : public QObject {
 public:
  // Owned by the content and not by the key, so deleting a face also ends its event filter, and
  // the key can be given another face.
  CentreOnKey(QWidget* key, QWidget* content) : QObject(content), key_(key), content_(content) {
    key->installEventFilter(this);
    centre();
  }
  void centre() {
    // The cap is the key without its control margins. QRect::center() rounds down, which the added
    // pixel makes up for: in a cap 40 px wide from 0 the centre is 19, and a 30 px face lands at
    // 19 - 15 + 1 = 5, with 5 px left on each side.
    QRect cap = key_->rect().marginsRemoved(controls::Control::margins);
    content_->move(cap.center() - QPoint(content_->width() / 2, content_->height() / 2) + QPoint(1, 1));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning false lets the key handle its own resize as well.
    if (watched == key_ && event->type() == QEvent::Resize) centre();
    return false;
  }

 private:
  QWidget* key_;
  QWidget* content_;
};

// Puts `content` over the middle of the key's cap; the key keeps the clicks.
void lay_on_key(key::KeyButton* key, QWidget* content) {
  // The order matters. Changing the parent hides a widget, hence the show() at the end, and the
  // size must be settled before CentreOnKey is made, because it follows the key's size and not the
  // content's.
  content->setParent(key);
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->adjustSize();
  new CentreOnKey(key, content);
  content->show();
}

}  // namespace

// The count over the Activity tab: a lit light and the number on a small panel.
class Badge : public QWidget {
 public:
  explicit Badge(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("navigation-activity-badge")); }

  // The badge is in no layout, so it sizes itself here. Its place depends on its width, so
  // place_columns() has to run after a change of text, as it does in refresh(). An empty text
  // hides it.
  void set_text(const std::string& text) {
    text_ = qs(text);
    resize(sizeHint());
    setVisible(!text.empty());
    update();
  }
  const QString& text() const { return text_; }

  QSize sizeHint() const override {
    QFontMetricsF fm(font());
    // Light, gap and text, with the text's width rounded up so it is not cut. A 12 px text gives
    // 21, and padding and border bring the badge to 31 px.
    const int inner = 6 + 3 + static_cast<int>(std::ceil(fm.horizontalAdvance(text_)));
    return {inner + 2 * 4 + 2, 14};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    kit::Body body = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on whole pixels instead of across two.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(kit::qcolor(body.hairline), 1));
    p.setBrush(kit::qcolor(theme::spec::over(body.panel, kit::Body::of(body.tone).page)));
    p.drawRoundedRect(box, 2, 2);
    controls::paint_led(p, QRectF(5, 4, 6, 6), true, body);
    p.setFont(font());
    p.setPen(kit::qcolor(body.ink));
    // The text starts after the left inset of 5, the light of 6 and the gap of 3. These numbers
    // must agree with the sum in sizeHint().
    p.drawText(QRectF(5 + 6 + 3, 0, width() - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
  }

 private:
  // Hides QWidget::font(), so measuring in sizeHint() and drawing in paintEvent() use the same
  // font.
  QFont font() const { return kit::mono_font(kit::rem(0.625f)); }
  QString text_;
};

// Zero gives an empty text, which hides the badge. 99 is still written out, and 100 becomes "99+",
// which keeps the badge narrow.
std::string ActivityBadge::text() const {
  if (count == 0) return {};
  if (count > 99) return "99+";
  return std::to_string(count);
}

// Numbers 0 to 3 have their own names and any other number reads as Quilt. The result goes into
// both the game list's item text and its tags.
std::string loader_label(std::uint8_t loader) {
  switch (loader) {
    case 0: return std::string(i18n::text("loader-vanilla"));
    case 1: return "Fabric";
    case 2: return "Forge";
    case 3: return "NeoForge";
    default: return "Quilt";
  }
}

// Gives just the text for the tab's tooltip; it binds no key, so a changed shortcut has to be
// changed here too.
std::string route_hint(Route route) {
  switch (route) {
    case Route::Home: return hint(QKeySequence(Qt::CTRL | Qt::Key_1));
    case Route::Library: return hint(QKeySequence(Qt::CTRL | Qt::Key_2));
    case Route::Discover: return hint(QKeySequence(Qt::CTRL | Qt::Key_3));
    case Route::Activity: return hint(QKeySequence(Qt::CTRL | Qt::Key_4));
    case Route::Accounts: return hint(QKeySequence(Qt::CTRL | Qt::Key_5));
    case Route::Settings: return hint(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new route lacks a case.
  return {};
}

std::string back_hint() { return hint(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)); }
std::string forward_hint() { return hint(QKeySequence(Qt::CTRL | Qt::Key_BracketRight)); }

// The widget is larger than the panel it shows: the layout's margins are the shadow's room plus 6
// px of padding, so children stay within the panel, and the minimum height is 56 px of panel plus
// that room.
Chip::Chip(const char* id, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(id));
  auto* layout = row(this, 4);
  const QMargins padding(6, 6, 6, 6);
  layout->setContentsMargins(shadow_room + padding);
  setMinimumHeight(56 + shadow_room.top() + shadow_room.bottom());
}

// The visible panel, without the room kept around it for the shadow.
QRect Chip::panel() const { return rect().marginsRemoved(shadow_room); }

namespace {

const kit::Shadow chip_shadows[] = {
    {.color = theme::spec::Color{0, 0, 0, 0.10f}, .y = 10, .blur = 15, .spread = -3},
    {.color = theme::spec::Color{0, 0, 0, 0.10f}, .y = 4, .blur = 6, .spread = -4},
};
constexpr qreal chip_radius = 8;

}  // namespace

// Shared by the drawing ahead and the painting, so both mean the same rectangle; the half pixel
// keeps the outline sharp.
QRectF Chip::box() const { return QRectF(panel()).adjusted(0.5, 0.5, -0.5, -0.5); }

// Deleting what `ahead_` owns needs the complete kit::DrawnAhead, which is known here.
Chip::~Chip() = default;

// Hands the shadows over before the first paint needs them. paintEvent() drops `ahead_`, so a chip
// shown again starts anew.
void Chip::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!ahead_) ahead_ = std::make_unique<kit::DrawnAhead>();
  ahead_->shadows(box(), chip_radius, chip_shadows, devicePixelRatioF());
}

void Chip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Laid out anew between its showing and its first paint, as the bar's texts arrive.
  if (ahead_) ahead_->shadows(box(), chip_radius, chip_shadows, devicePixelRatioF());
}

// The shadows must be asked for with the same box, radius and list as in showEvent() and
// resizeEvent(), or what was drawn ahead would not be the shadow painted here. The panel goes on
// last and covers the shadow's middle.
void Chip::paintEvent(QPaintEvent*) {
  kit::Body body = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = this->box();
  kit::paint_shadows(p, box, chip_radius, chip_shadows);
  // What was drawn ahead is in the shadow cache now: the chip lets go of its copy.
  ahead_.reset();
  p.setPen(QPen(kit::qcolor(body.hairline), 1));
  p.setBrush(kit::qcolor(chip_surface(body)));
  p.drawRoundedRect(box, chip_radius, chip_radius);
}

// Makes the whole widget tree but fills in almost nothing: keys, texts and visibility come from
// the refresh() at the end, which needs each of these widgets to exist.
Bar::Bar(BarSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  setObjectName(QStringLiteral("navigation-bar"));
  column_ = new QWidget(this);
  auto* main_row = row(column_, 0);

  // Leading group: the chip with the history keys and title, then the restart key.
  auto* leading_group = new QWidget(column_);
  // Ignored makes the layout disregard this group's own width. With the same policy and stretch on
  // the trailing group, both sides get equal shares and the capsule stays in the middle however
  // long the title or the game's name is.
  leading_group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* leading_row = row(leading_group, 0);  // the chip's shadow room is the gap
  auto* leading = new Chip("navigation-leading", leading_group);
  back_ = new key::KeyButton(leading);
  forward_ = new key::KeyButton(leading);
  title_ = new QLabel(leading);
  title_->setTextFormat(Qt::PlainText);  // a game's page is titled with the game's name
  title_->setObjectName(QStringLiteral("navigation-title"));
  title_->setContentsMargins(4, 0, 10, 0);
  // The limit covers the label's side margins too, so refresh() takes them off before it cuts the
  // text.
  title_->setMaximumWidth(title_max);
  title_->setMinimumWidth(0);
  leading->layout()->addWidget(back_);
  leading->layout()->addWidget(forward_);
  leading->layout()->addWidget(title_);
  update_ = new key::KeyButton(key::KeySpec("navigation-update"), leading_group);
  leading_row->addWidget(leading);
  leading_row->addWidget(update_);
  leading_row->addStretch(1);
  // Each chip has to be listed here: place_columns() settles the layouts through this list, and
  // mask_to_chips() would cut away a chip that is missing from it.
  chips_.push_back(leading);

  // The capsule of the six tabs.
  auto* capsule = new Chip("global-navigation-capsule", column_);
  for (std::size_t i = 0; i < route::all_routes.size(); ++i) {
    auto* tab = new QWidget(capsule);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    // The lamp brings its own glow margin, so that much is taken off the 4 px gap between key and
    // lamp.
    column->setSpacing(4 - controls::glow_margin);
    // Stored by position in all_routes, while place_columns() looks up the Activity tab by its
    // enumerator's value, so the two orders must agree.
    tabs_[i] = new key::KeyButton(tab);
    lamps_[i] = new controls::Lamp(tab);
    lamps_[i]->setObjectName(QStringLiteral("nav-light-%1").arg(i));
    column->addWidget(tabs_[i], 0, Qt::AlignHCenter);
    column->addWidget(lamps_[i], 0, Qt::AlignHCenter);
    capsule->layout()->addWidget(tab);
    // A child of the tab but outside its layout, so it can overlap the key. refresh() uses the
    // badge unchecked, so all_routes must contain Activity.
    if (route::all_routes[i] == Route::Activity) badge_ = new Badge(tab);
  }
  chips_.push_back(capsule);

  // Trailing group: the account and game zones come with the live feed.
  auto* trailing_group = new QWidget(column_);
  trailing_group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* trailing_row = row(trailing_group, 0);  // the chips' shadow room is the gap
  trailing_row->addStretch(1);
  account_chip_ = new Chip("navigation-account", trailing_group);
  // Both forms of the zone are made at once, and refresh_account() shows one of them. The game
  // zone works the same way.
  account_empty_ = new key::KeyButton(key::KeySpec("navigation-account-empty"), account_chip_);
  account_trigger_ = new key::KeyButton(key::KeySpec("navigation-account-trigger"), account_chip_);
  account_chip_->layout()->addWidget(account_empty_);
  account_chip_->layout()->addWidget(account_trigger_);
  instance_chip_ = new Chip("navigation-instance", trailing_group);
  instance_empty_ = new key::KeyButton(key::KeySpec("navigation-instance-empty"), instance_chip_);
  instance_trigger_ = new key::KeyButton(key::KeySpec("navigation-instance-trigger"), instance_chip_);
  instance_chip_->layout()->addWidget(instance_empty_);
  instance_chip_->layout()->addWidget(instance_trigger_);
  trailing_row->addWidget(account_chip_);
  trailing_row->addWidget(instance_chip_);
  chips_.push_back(account_chip_);
  chips_.push_back(instance_chip_);

  for (QWidget* watched : std::initializer_list<QWidget*>{leading_group, update_, capsule, trailing_group,
                                                          account_chip_, instance_chip_}) {
    // When one of these moves, changes size, or is shown or hidden, the bar's mask no longer fits
    // and eventFilter() cuts it again.
    watched->installEventFilter(this);
  }
  leading->installEventFilter(this);

  main_row->addWidget(leading_group, 1);
  main_row->addWidget(capsule, 0);
  main_row->addWidget(trailing_group, 1);
  refresh();
}

int Bar::bar_height() const { return column_->sizeHint().height(); }

// The spec is replaced as a whole. The keys and lists hold copies of the callbacks, so a new one
// takes effect only through the refresh().
void Bar::apply(BarSpec spec) {
  spec_ = std::move(spec);
  refresh();
}

void Bar::refresh() {
  // Noted first, so that the next paintEvent() finds words and ink up to date and does not queue
  // another refresh.
  texts_generation_ = i18n::generation();
  shown_ink_ = kit::qcolor(kit::body().ink).rgba();
  using assets::UiIcon;
  using key::KeyFace;
  using key::KeySize;
  const Leading& leading = spec_.leading;
  // The callback is captured by value and may be empty, so it is tested before the call. A
  // disabled key does nothing even if a click reaches it.
  auto history_key = [](const char* id, UiIcon icon, const std::string& tooltip, bool enabled,
                        const std::function<void()>& callback) {
    return key::KeySpec(id)
        .size(KeySize::Small)
        .kind(KeyFace::Bare)
        .icon(icon)
        .tooltip(tooltip)
        .disabled(!enabled)
        .on_click([callback, enabled] {
          if (enabled && callback) callback();
        });
  };
  back_->apply(history_key("navigation-back", UiIcon::ChevronLeft, spaced(i18n::text("nav-back"), back_hint()),
                           leading.can_back, leading.back));
  forward_->apply(history_key("navigation-forward", UiIcon::ChevronRight,
                              spaced(i18n::text("nav-forward"), forward_hint()), leading.can_forward, leading.forward));

  QString title = qs(leading.title);
  QFont title_font = kit::ui_font(kit::rem(0.875f), 500);
  title_->setFont(title_font);
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(kit::body().ink));
  title_->setPalette(palette);
  // What is left for the text: 180 less the margins of 4 and 10 is 166 px. The tooltip keeps the
  // title uncut.
  const int room = title_max - title_->contentsMargins().left() - title_->contentsMargins().right();
  title_->setText(QFontMetrics(title_font).elidedText(title, Qt::ElideRight, room));
  title_->setToolTip(kit::plain_tooltip(title));

  // Without a ready update the key keeps its old contents and is just hidden below.
  if (leading.update) {
    const ReadyUpdate& ready = *leading.update;
    std::string tooltip = ready.game_running
                              ? std::string(i18n::text("nav-update-game-running"))
                              : i18n::current_loader().format("nav-update-ready", {{"version", ready.version}});
    // Copied out of the spec, because the key's handler can be called after `spec_` has been
    // replaced. The tab, account and game callbacks below are copied for the same reason.
    auto restart = ready.restart;
    update_->apply(key::KeySpec("navigation-update")
                       .size(KeySize::Large)
                       .kind(KeyFace::Orange)
                       .icon(UiIcon::RefreshCw)
                       .tooltip(tooltip)
                       .disabled(ready.game_running)
                       .on_click([restart] {
                         if (restart) restart();
                       }));
  }
  update_->setVisible(leading.update.has_value());

  for (std::size_t i = 0; i < route::all_routes.size(); ++i) {
    const Route tab = route::all_routes[i];
    auto on_route = spec_.on_route;
    tabs_[i]->apply(key::KeySpec("nav", static_cast<std::size_t>(tab))
                        .kind(KeyFace::White)
                        .size(KeySize::Regular)
                        .landmark(static_cast<assets::LandmarkIcon>(tab))
                        .tooltip(spaced(route::label(tab), route_hint(tab)))
                        .selected(tab == spec_.route)
                        .on_click([on_route, tab] {
                          if (on_route) on_route(tab);
                        }));
    lamps_[i]->set_on(tab == spec_.route);
  }
  badge_->set_text(spec_.activity.text());
  refresh_account();
  refresh_instance();
  // Comes last, since the badge's text and the forms of the two zones decide the sizes it places.
  place_columns();
}

// A list that was never made is null, and then there is nothing to hide.
void Bar::hide_list(ChoicePopover* list) {
  if (list != nullptr) list->hide();
}

// The lists are made when the bar first has choices for them: most starts show none.
ChoicePopover* Bar::made_list(ChoicePopover*& list) {
  // The pointer is taken by reference, so this fills the bar's own member. The event filter lets
  // the bar redraw the trigger when the list opens or closes.
  if (list == nullptr) {
    list = new ChoicePopover(this);
    list->installEventFilter(this);
  }
  return list;
}

// The zone has three states: without an account feed the whole chip is hidden; with a feed but no
// current account the empty key offers to add one; otherwise the trigger shows the current account
// and opens the list.
void Bar::refresh_account() {
  using key::KeyFace;
  using key::KeySize;
  account_chip_->setVisible(spec_.account.has_value());
  if (!spec_.account) {
    hide_list(account_list_);
    return;
  }
  const CurrentAccount& account = *spec_.account;
  // The first choice marked as current is the one shown. An empty list, or one with no mark,
  // counts as no account.
  auto shown = std::ranges::find_if(account.choices, [](const AccountChoice& c) { return c.current; });
  const bool found = shown != account.choices.end();
  account_empty_->setVisible(!found);
  account_trigger_->setVisible(found);
  // The face is a child of one of the two keys and is made anew each time. Deleting it takes it
  // off its key together with its CentreOnKey, and the null keeps a later refresh from deleting it
  // twice.
  delete account_face_;
  account_face_ = nullptr;
  if (!found) {
    hide_list(account_list_);
    auto add = account.add;
    auto spec = key::KeySpec("navigation-account-empty").on_click([add] {
      if (add) add();
    });
    // A wide bar has room for words; a narrow one puts a round plus over a white key, and the
    // tooltip says what it does.
    if (wide()) {
      account_empty_->apply(std::move(spec)
                                .size(KeySize::Small)
                                .kind(KeyFace::Bare)
                                .label(i18n::text("nav-add-account"))
                                .tooltip(i18n::text("nav-add-account-help")));
    } else {
      account_empty_->apply(
          std::move(spec).size(KeySize::Large).kind(KeyFace::White).tooltip(i18n::text("nav-add-account-tip")));
      account_face_ = new Blank(true, 30, nullptr);
      lay_on_key(account_empty_, account_face_);
    }
    return;
  }
  const std::size_t selected = static_cast<std::size_t>(shown - account.choices.begin());
  ChoiceList list{
      .id = "navigation-account",
      .selected = selected,
      .title = std::string(i18n::text("nav-switch-account")),
      .placeholder = std::string(i18n::text("nav-search-accounts")),
      .empty = std::string(i18n::text("nav-no-matching-account")),
      .manage = std::string(i18n::text("nav-manage-accounts")),
      .manage_id = "navigation-account-manage",
      .on_manage = account.manage,
      .row = {},
      .pick = {},
      .width = 260,
  };
  // One text per choice, in the order of `choices`, because the row and pick functions below use
  // the same index into their copy.
  for (const AccountChoice& choice : account.choices)
    list.items.push_back(fmt::format("{} {}", choice.name, choice.detail));
  // The functions below outlive this call and can outlive the spec, so they hold this copy and not
  // a reference.
  auto choices = account.choices;
  // The row is made without a parent, so the caller has to take it over.
  list.row = [choices](std::size_t i) -> QWidget* {
    auto* content = new QWidget;
    auto* layout = row(content, static_cast<int>(kit::rem(0.75f)));
    layout->addWidget(new kit::Avatar(choices[i].name, choices[i].portrait, 28, content));
    auto* text = new QWidget(content);
    auto* lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(elided_name(choices[i].name, 180, text));
    lines->addWidget(small_line(choices[i].detail, text));
    layout->addWidget(text, 1);
    return content;
  };
  auto pick = account.pick;
  // Turns the row's index into the account's id through the same copy the list was built from, so
  // a choice list that has changed since cannot shift the pick.
  list.pick = [choices, pick](std::size_t i) {
    if (pick) pick(choices[i].id);
  };
  // Must come before the trigger is set up: isVisible() and the click handler below use
  // `account_list_`, which is null until the list is first made.
  made_list(account_list_)->apply(std::move(list));
  account_trigger_->apply(key::KeySpec("navigation-account-trigger")
                              .size(KeySize::Large)
                              .kind(KeyFace::White)
                              .selected(account_list_->isVisible())
                              .tooltip(i18n::current_loader().format("nav-current-account", {{"name", shown->name}}))
                              .on_click([this] { account_list_->open_above(account_trigger_); }));
  // Made without a parent; lay_on_key() gives it to the trigger, which keeps the clicks.
  account_face_ = new kit::Avatar(shown->name, shown->portrait, 30);
  lay_on_key(account_trigger_, account_face_);
}

// Follows the same three states as refresh_account(), but the current game comes in a field of its
// own and is not looked up among the choices.
void Bar::refresh_instance() {
  using key::KeyFace;
  using key::KeySize;
  instance_chip_->setVisible(spec_.instance.has_value());
  if (!spec_.instance) {
    hide_list(instance_list_);
    return;
  }
  const CurrentInstance& instance = *spec_.instance;
  const bool found = instance.current.has_value();
  instance_empty_->setVisible(!found);
  instance_trigger_->setVisible(found);
  delete instance_face_;
  instance_face_ = nullptr;
  if (!found) {
    hide_list(instance_list_);
    auto create = instance.create;
    auto spec = key::KeySpec("navigation-instance-empty").on_click([create] {
      if (create) create();
    });
    // The narrow form uses the square Blank of 28 px, the size of the cover that takes its place
    // once there is a game.
    if (wide()) {
      instance_empty_->apply(std::move(spec)
                                 .size(KeySize::Small)
                                 .kind(KeyFace::Bare)
                                 .label(i18n::text("nav-no-game"))
                                 .tooltip(i18n::text("nav-no-game-help")));
    } else {
      instance_empty_->apply(
          std::move(spec).size(KeySize::Large).kind(KeyFace::White).tooltip(i18n::text("nav-no-game-tip")));
      instance_face_ = new Blank(false, 28, nullptr);
      lay_on_key(instance_empty_, instance_face_);
    }
    return;
  }
  const InstanceChoice& current = *instance.current;
  auto selected = std::ranges::find_if(instance.choices, [&](const InstanceChoice& c) { return c.id == current.id; });
  ChoiceList list{
      .id = "navigation-instance",
      .selected = selected == instance.choices.end()
                      ? std::nullopt
                      : std::optional<std::size_t>(static_cast<std::size_t>(selected - instance.choices.begin())),
      .title = std::string(i18n::text("nav-switch-game")),
      .placeholder = std::string(i18n::text("nav-search-games")),
      .empty = std::string(i18n::text("nav-no-matching-game")),
      .width = 280,
  };
  for (const InstanceChoice& choice : instance.choices) {
    // Name, version and loader are joined in one text, as in "Name 1.20 Fabric".
    list.items.push_back(fmt::format("{} {} {}", choice.name, choice.version, loader_label(choice.loader)));
  }
  auto choices = instance.choices;
  list.row = [choices](std::size_t i) -> QWidget* {
    auto* content = new QWidget;
    auto* layout = row(content, static_cast<int>(kit::rem(0.75f)));
    layout->addWidget(new Thumb(choices[i], 32, content));
    auto* text = new QWidget(content);
    auto* lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    lines->addWidget(elided_name(choices[i].name, 200, text));
    auto* tags = new QWidget(text);
    auto* tag_row = row(tags, 4);
    tag_row->addWidget(new kit::Tag(choices[i].version, kit::TagKind::Plain, tags));
    tag_row->addWidget(new kit::Tag(loader_label(choices[i].loader), kit::TagKind::Solid, tags));
    tag_row->addStretch(1);
    lines->addWidget(tags);
    layout->addWidget(text, 1);
    return content;
  };
  auto pick = instance.pick;
  list.pick = [choices, pick](std::size_t i) {
    if (pick) pick(choices[i].id);
  };
  made_list(instance_list_)->apply(std::move(list));

  // The face is built before the trigger's spec, because the key's minimum width is taken from it.
  auto* face = new QWidget;
  auto* face_row = row(face, static_cast<int>(kit::rem(0.5f)));
  face_row->addWidget(new Thumb(current, 28, face));
  // A narrow bar leaves the name out of the face; the trigger's tooltip still gives it.
  if (wide()) face_row->addWidget(elided_name(current.name, 140, face));
  auto* chevron = new QLabel(face);
  kit::Body body = kit::body();
  chevron->setPixmap(kit::icon(assets::path(assets::UiIcon::ChevronsUpDown), kit::qcolor(body.on_white, 0.6f), {14, 14},
                               devicePixelRatioF()));
  face_row->addWidget(chevron);
  // Settles the size from the layout, so the width read for the key includes the cover, the
  // chevron and the name if there is one.
  face->adjustSize();
  instance_trigger_->apply(key::KeySpec("navigation-instance-trigger")
                               .size(KeySize::Large)
                               .kind(KeyFace::White)
                               .min_width(static_cast<float>(face->sizeHint().width() + 16))
                               .selected(instance_list_->isVisible())
                               .tooltip(i18n::current_loader().format("nav-current-game", {{"name", current.name}}))
                               .on_click([this] { instance_list_->open_above(instance_trigger_); }));
  instance_face_ = face;
  lay_on_key(instance_trigger_, instance_face_);
}

void Bar::place_columns() {
  // The page column: at most 1120 px, 40 px padding, centred; chips carry their shadow's room.
  const int column = std::min(width(), page_column_max);
  // Moved left by the shadow's room, so that the panel's visible edge, and not the widget's, meets
  // the page's padding. In a bar of 1400 px the column begins at 140 and the first panel at 180.
  const int left = (width() - column) / 2 + page_column_padding - Chip::shadow_room.left();
  const int inner =
      std::max(0, column - 2 * page_column_padding + Chip::shadow_room.left() + Chip::shadow_room.right());
  column_->setGeometry(left, 0, inner, bar_height());
  // A zone that changed its form since has only posted its new size: the window's first frame
  // can be painted before that is taken, so each chip and its group are laid out first.
  for (Chip* chip : chips_) {
    // Goes from the chip outwards, so an outer layout reads sizes its inner ones have already
    // settled. The column's own layout follows after the loop.
    for (QWidget* holder = chip; holder != nullptr && holder != column_; holder = holder->parentWidget()) {
      if (holder->layout() != nullptr) holder->layout()->activate();
    }
  }
  column_->layout()->activate();
  // The Activity key's badge sits over its top right corner.
  const std::size_t activity = static_cast<std::size_t>(Route::Activity);
  // The key and the badge are children of the same tab, so the key's geometry can be used for the
  // badge's place as it is.
  QRect key_box = tabs_[activity]->geometry().marginsRemoved(controls::Control::margins);
  // QRect::right() is one less than the true edge, hence the 1. With the edge at 44, a badge 31 px
  // wide goes to 44 + 6 - 31 = 19 and reaches 6 px past the key.
  badge_->move(key_box.right() + 1 + 6 - badge_->width(), key_box.top() - 4);
  badge_->raise();
  mask_to_chips();
}

void Bar::mask_to_chips() {
  // Only the chips (and the restart key) take the pointer; the page beneath keeps the rest.
  QRegion region;
  for (Chip* chip : chips_) {
    // isVisibleTo() asks whether the chip would show once the bar does, so the mask is right
    // before the window opens. A mask also cuts what is drawn, so the whole chip goes in with its
    // shadow's room, and not just its panel.
    if (chip->isVisibleTo(this)) region += QRect(chip->mapTo(this, QPoint(0, 0)), chip->size());
  }
  if (update_->isVisibleTo(this)) region += QRect(update_->mapTo(this, QPoint(0, 0)), update_->size());
  setMask(region);
}

// Serves two kinds of watched widget: the parts of the bar, whose changes call for a new mask, and
// the two lists, whose opening and closing change how their triggers look.
bool Bar::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (watched == account_list_ || watched == instance_list_) {
        // The trigger is drawn selected only while its list is open.
        if (event->type() == QEvent::Hide || event->type() == QEvent::Show) {
          refresh_account();
          refresh_instance();
        }
        // A list that merely moves or changes size is passed over, as the lists are not part of
        // the mask.
        break;
      }
      mask_to_chips();
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

// Draws nothing itself and uses the repaint as the sign that the tone or the language may have
// changed.
void Bar::paintEvent(QPaintEvent*) {
  // The labels hold their ink and words: a tone or language switch gives them new ones.
  const std::uint32_t ink = kit::qcolor(kit::body().ink).rgba();
  if (texts_generation_ == i18n::generation() && shown_ink_ == ink) return;
  // Stored before the refresh has run, so more paints in the meantime do not queue it again. With
  // `this` as context, the queued call is dropped if the bar is destroyed first.
  texts_generation_ = i18n::generation();
  shown_ink_ = ink;
  QMetaObject::invokeMethod(
      this, [this] { refresh(); }, Qt::QueuedConnection);  // not while painting
}

void Bar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Crossing 1000 px changes the zones' forms.
  if ((event->oldSize().width() >= wide_from_px) != wide()) {
    refresh_account();
    refresh_instance();
  }
  place_columns();
}

}  // namespace tervane_ui::navigation
