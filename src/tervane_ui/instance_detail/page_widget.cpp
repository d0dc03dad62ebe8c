/*
 * Draws a game's page from a PageModel taken anew from the view for each drawing. The view's
 * changed signal leads to refresh_later, which folds several changes into one refresh on a later
 * turn of the event loop. refresh first carries out a deferred intent, then compares text shapes
 * of the header and the body with those last shown and builds new widgets just where a shape
 * differs, while the tab strip is updated in place. The handlers of keys and menu entries hold
 * QPointers to the view and the page, because a click can come after either is gone.
 */
#include "tervane_ui/instance_detail/page_widget.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/cover/cover.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/content/panel.hpp"
#include "tervane_ui/instance_detail/diagnostics/panel.hpp"
#include "tervane_ui/instance_detail/frame.hpp"
#include "tervane_ui/instance_detail/panels/bodies.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/pane.hpp"
#include "tervane_ui/instance_detail/settings/tab.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::instance_detail {

namespace {

constexpr int cover_width = 560;
constexpr int cover_height = 162;

// The generated cover at the right of the header, fading into the page towards the left.
class CoverBand final : public QWidget {
 public:
  CoverBand(QWidget* header, std::optional<std::uint32_t> seed, std::uint32_t variant,
            tervane_core::instances::Loader loader)
      : seed_(seed), variant_(variant), loader_(loader) {
    setObjectName(QStringLiteral("live-instance-cover"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    // With a seed the band is at least as tall as the cover, so the picture is not cut off;
    // without one the header's own height is enough.
    setMinimumHeight(seed ? cover_height : 0);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    if (!seed_) return;
    const kit::KitColors colors = kit::body();
    const theme::spec::Rgb ground = theme::spec::to_rgb(colors.page);
    // The cover sits at the right edge and shrinks with a narrow page: a width of 900 gives a box
    // of 560 from x = 340, while 400 gives one of 400 from x = 0.
    const int width = std::min(cover_width, this->width());
    const QRectF box(this->width() - width, 0, width, cover_height);
    QPainter painter(this);
    painter.setOpacity(0.55);  // the title stays readable over it
    cover::paint(painter, box,
                 cover::Params{.seed = *seed_,
                               .palette = static_cast<std::uint8_t>(loader_),
                               .accent = static_cast<std::uint8_t>(variant_),
                               .background = {ground.r, ground.g, ground.b},
                               .background_alpha = colors.page.a,
                               .fade = 48,
                               .fade_left = 1},
                 static_cast<float>(devicePixelRatioF()));
  }

 private:
  std::optional<std::uint32_t> seed_;
  std::uint32_t variant_ = 0;
  tervane_core::instances::Loader loader_;
};

constexpr int body_gap = 12;

// Joins what the header depends on into one string, so refresh can decide by a single comparison
// whether to build it again. The enabled flags are part of it, or a key would keep its old state:
// a disabled menu entry adds its id and "0". A missing rename key adds nothing, which differs from
// a disabled one with "rename0". Something new in the header needs its part here, or its change
// alone will not be drawn.
std::string head_shape(const PageModel& model) {
  std::string shape = model.title + '\n' + model.subtitle + '\n' + std::to_string(model.seed.value_or(0));
  if (model.primary) shape += '\n' + std::string(model.primary->id) + (model.primary->enabled ? "1" : "0");
  for (const MenuEntry& entry : model.menu) shape += '\n' + std::string(entry.id) + (entry.enabled ? "1" : "0");
  if (model.rename_enabled) shape += *model.rename_enabled ? "\nrename1" : "\nrename0";
  return shape;
}

}  // namespace

InstanceDetailPage::InstanceDetailPage(InstanceDetailView& view, runtime::Timers* timers, QWidget* parent)
    : QWidget(parent), view_(&view), timers_(timers) {
  setObjectName(QStringLiteral("live-instance"));
  auto* head = new QWidget;
  top_ = new QVBoxLayout(head);
  top_->setContentsMargins(0, 0, 0, 0);
  top_->setSpacing(static_cast<int>(kit::rem(1.0f)));
  tabs_ = new controls::PortTabs;
  top_->addWidget(kit::toolbar(tabs_, nullptr));
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  // Right-aligned values keep clear of the scroll bar beside them.
  column_->setContentsMargins(0, 0, body_gap, 0);
  // The stretch stays last, so a short body is held at the top of the column.
  column_->addStretch(1);
  scroll_ = kit::scroll_body("live-instance-scroll", content);
  auto* frame = kit::fixed_page("live-instance-column", head, scroll_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  // The page is the context object, so Qt ends the connection with it. The first drawing below is
  // made directly, not queued, so the page has its content when the constructor returns.
  connect(&view, &InstanceDetailView::changed, this, [this] { refresh_later(); });
  refresh();
}

void InstanceDetailPage::refresh_later() {
  // The first call finds false and queues a drawing; further calls before it runs find true and
  // add none.
  if (std::exchange(queued_, true)) return;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the drawing, so a change made during refresh queues another one instead of
    // being lost.
    queued_ = false;
    refresh();
  });
}

void InstanceDetailPage::refresh() {
  if (!view_) return;
  ++drawings_;
  InstanceDetailView& view = *view_;
  QWidget* window = this->window();
  // Comes before the model is taken, because carry_out can run a problem's action on the view at
  // once and the model must show the state after it.
  if (auto deferred = before_drawing(view, window)) carry_out(std::move(*deferred));
  const PageModel model = PageModel::of(view);
  const kit::KitColors colors = kit::body();
  QPointer<InstanceDetailView> weak(&view);
  QPointer<InstanceDetailPage> self(this);

  // A null head_ forces the first build. Later, a drawing that leaves the shape alone keeps the
  // header widget and its keys.
  if (const std::string shape = head_shape(model); head_ == nullptr || shape != shown_head_) {
    shown_head_ = shape;
    kit::PageActions actions;
    if (model.primary) {
      const PrimaryKey key = *model.primary;
      actions.first = kit::action(
          std::string(key.id), i18n::text(key.label), key.stops ? assets::UiIcon::X : assets::UiIcon::Play, !key.stops,
          [weak, self, key] {
            if (!weak || !self) return;
            weak->ask(key.stops ? InstanceIntent(intent::Stop{}) : InstanceIntent(intent::Play{}), self->window());
          });
      actions.first->is_disabled = !key.enabled;
    }
    if (model.rename_enabled) {
      actions.second = kit::ghost("instance-rename", i18n::text("common-edit"), [weak, self] {
        if (weak && self) settings::open_editor_dialog(*weak, settings::editors::EditorKind::Rename, self->window());
      });
      actions.second->is_disabled = !*model.rename_enabled;
    }
    for (const MenuEntry& entry : model.menu) {
      const MenuAction action = entry.action;
      kit::MenuEntry item(i18n::text(entry.id), [weak, self, action] {
        if (!weak || !self) return;  // the page closed while its menu was open
        // Deleting, copying and taking a snapshot open a dialog first. The remaining actions get
        // their intent from menu_outcome, which also says whether it goes through send or ask; an
        // outcome without an intent does nothing.
        if (action == MenuAction::DeleteGame) {
          self->confirm_delete();
          return;
        }
        if (action == MenuAction::CreateSnapshot || action == MenuAction::CopyGame) {
          settings::open_editor_dialog(*weak,
                                       action == MenuAction::CopyGame ? settings::editors::EditorKind::Copy
                                                                      : settings::editors::EditorKind::Snapshot,
                                       self->window());
          return;
        }
        MenuOutcome outcome = menu_outcome(action);
        if (!outcome.intent) return;
        if (outcome.through_send) {
          weak->send(std::move(*outcome.intent), self->window());
        } else {
          weak->ask(std::move(*outcome.intent), self->window());
        }
      });
      item.dangerous = entry.destructive;
      item.disabled = !entry.enabled;
      actions.entries.push_back(std::move(item));
    }
    actions.more_id = "instance-actions";
    QWidget* header = kit::header(model.title, model.subtitle, actions.empty() ? nullptr : actions.render(), colors);
    auto* band = new CoverBand(header, model.seed, model.variant, model.loader);
    kit::swap_in(*top_, head_, band);
    head_ = band;
  }

  std::vector<std::string> labels;
  for (std::string_view id : model.tabs) labels.emplace_back(i18n::text(id));
  // Until a record has been read there is no game to show tabs for. The strip is hidden, not
  // removed, and apply gives it new labels and a new selection in place.
  tabs_->setVisible(view.record().has_value());
  tabs_->apply(controls::SegmentsSpec{.id = "live-instance-tabs",
                                      .labels = std::move(labels),
                                      .selected = model.highlighted,
                                      .handler =
                                          [weak, self](std::size_t position) {
                                            if (weak && self) weak->open_shown(position, self->window());
                                          },
                                      .wrap = false});

  // The body is built again when this string changes, so what a body shows must have its part in
  // it. The language counts because the texts are fixed when the widgets are made.
  std::string body_shape = std::to_string(static_cast<int>(model.body)) + '\n' + std::to_string(model.highlighted) +
                           '\n' + view.read_failure_detail().value_or("") + '\n' +
                           std::string(i18n::tag_of(i18n::locale()));
  const bool drawn_tab = model.body == Body::Tab &&
                         (view.tab() == Tab::Overview || view.tab() == Tab::History || view.tab() == Tab::Screenshots ||
                          view.tab() == Tab::Settings || view.tab() == Tab::Worlds || view.tab() == Tab::Diagnostics);
  // These bodies show the page's data, so each change draws them again.
  if (drawn_tab) body_shape += '\n' + std::to_string(view.revision());
  // The content tab is kept and drawn again in place, its rows reused by file name.
  const bool content_shown = model.body == Body::Tab && view.tab() == Tab::Content;
  // The revision is left out here: a change of the data then keeps the shape and reaches
  // content_->refresh() below, while a new colour tone builds the tab again.
  if (content_shown) body_shape += "\ncontent\n" + std::to_string(static_cast<int>(colors.tone));
  // The plug-in pane fills the body's height above the room the body keeps for the floating bar.
  const int pane_height = scroll_->viewport()->height() - 100;
  if (model.body == Body::PluginPane) {
    // The pane gets a fixed height, so a new window height must change the shape: 700 px of
    // viewport gives 600, and 650 gives 550.
    body_shape += '\n' + std::to_string(view.revision()) + '\n' + std::to_string(pane_height);
  }
  if (entrance_ != nullptr && body_shape == shown_body_) {
    if (content_shown && content_) content_->refresh();
    return;
  }
  shown_body_ = body_shape;
  // The old content tab can still be alive at this point, so the pointer is cleared by hand; a
  // body of another tab would otherwise leave it set.
  content_ = nullptr;
  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(static_cast<int>(kit::rem(0.75f)));
  switch (model.body) {
    case Body::Loading: rows->addWidget(kit::empty(i18n::text("instance-loading"), "", colors)); break;
    case Body::LoadFailed: {
      rows->addWidget(kit::empty(i18n::text("instance-load-failed"), view.read_failure().value_or(""), colors));
      auto* keys = new QWidget;
      auto* line = new QHBoxLayout(keys);
      line->setContentsMargins(0, 0, 0, 0);
      line->addWidget(new key::KeyButton(
          kit::action("instance-retry", i18n::text("common-retry"), std::nullopt, true, [weak, self] {
            if (weak && self) weak->ask(intent::LoadInstance{}, self->window());
          })));
      if (view.read_failure_detail()) {
        line->addWidget(new key::KeyButton(kit::technical("instance-technical", *view.read_failure_detail(), this)));
      }
      line->addStretch(1);
      rows->addWidget(keys);
      break;
    }
    case Body::PluginPane: {
      // exchange stores the view's present count and returns the one carried out before, so a
      // request scrolls once: 2 against 3 gives true, and the next drawing compares 3 with 3.
      const bool to_top = std::exchange(pane_tops_, view.plugin_pane_tops()) != view.plugin_pane_tops();
      rows->addWidget(plugin_tabs::pane(view, window, colors, pane_height, to_top));
      break;
    }
    case Body::Tab:
      if (view.tab() == Tab::Overview) {
        rows->addWidget(panels::overview_body(view, window, colors));
        break;
      }
      if (view.tab() == Tab::History) {
        rows->addWidget(panels::history_body(view, window, colors));
        break;
      }
      if (view.tab() == Tab::Screenshots) {
        rows->addWidget(panels::screenshots_body(view, window, colors));
        break;
      }
      if (view.tab() == Tab::Worlds) {
        rows->addWidget(panels::worlds_body(view, window, colors));
        break;
      }
      if (view.tab() == Tab::Content) {
        content_ = new content::ContentTab(view, window, colors);
        rows->addWidget(content_);
        break;
      }
      if (view.tab() == Tab::Settings) {
        rows->addWidget(settings::settings_tab(view, window, colors, timers_));
        break;
      }
      if (view.tab() == Tab::Diagnostics) {
        rows->addWidget(diagnostics::diagnostics_panel(view, window, colors));
        break;
      }
      // A tab without a body above ends here and gets the placeholder.
      [[fallthrough]];
    default:
      // The tab bodies arrive with their own pages; until then each shows where it will be.
      rows->addWidget(
          kit::empty(i18n::text(model.tabs[model.highlighted]), i18n::text("instance-tab-placeholder"), colors));
      break;
  }
  // A body drawn again keeps the typing going: the field that had focus (the content search)
  // gets it back in the new body, with its cursor where it was.
  QString focus_name;
  int cursor = -1;
  // Read while the old body is still in place, since the swap takes the focused field away. The
  // object name links the old field to the new one, so a field without a name, or one missing from
  // the new body, does not get the focus back. A cursor of -1 marks a widget that is no line edit.
  if (QWidget* focused = QApplication::focusWidget();
      focused != nullptr && entrance_ != nullptr && entrance_->isAncestorOf(focused)) {
    focus_name = focused->objectName();
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) cursor = edit->cursorPosition();
  }
  auto* shown = new kit::Entrance(body, "live-instance-body", model.highlighted, timers_);
  if (!focus_name.isEmpty()) {
    if (auto* again = body->findChild<QWidget*>(focus_name)) {
      again->setFocus();
      if (auto* edit = qobject_cast<QLineEdit*>(again); edit != nullptr && cursor >= 0) edit->setCursorPosition(cursor);
    }
  }
  kit::swap_in(*column_, entrance_, shown);
  entrance_ = shown;
}

void InstanceDetailPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Of the bodies built in refresh, the plug-in pane is the one handed a fixed height, so a resize
  // has to reach its shape. Queuing folds a run of resize events together.
  if (view_ && view_->open_plugin_tab()) refresh_later();
}

// Handles the intent that before_drawing held back. RunProblem runs at once, before the model is
// read; the two dialogs wait for the event loop, and an intent of another kind is dropped here.
void InstanceDetailPage::carry_out(InstanceIntent deferred) {
  if (std::holds_alternative<intent::AskDeleteGame>(deferred)) {
    // After this drawing: the dialog opens on the window, not inside a paint.
    QTimer::singleShot(0, this, [this] { confirm_delete(); });
  }
  if (auto* problem = std::get_if<intent::RunProblem>(&deferred); problem != nullptr && view_) {
    view_->run_problem(problem->action, window());
  }
  if (std::holds_alternative<intent::OpenCopy>(deferred)) {
    QTimer::singleShot(0, this, [this] {
      if (view_) settings::open_editor_dialog(*view_, settings::editors::EditorKind::Copy, window());
    });
  }
}

void InstanceDetailPage::confirm_delete() {
  // While the view is busy the question is not even asked. Without a record a general text takes
  // the place of the game's name.
  if (!view_ || view_->busy()) return;
  const auto& record = view_->record();
  const std::string name = record ? record->name : std::string(i18n::text("instance-title"));
  QPointer<InstanceDetailView> weak(view_);
  QPointer<InstanceDetailPage> self(this);
  kit::open_alert(window(), kit::AlertSpec{
                                .id = "instance-delete",
                                .title = i18n::current_loader().format("game-delete-title", {{"name", name}}),
                                .body = std::string(i18n::text("instance-delete-body")),
                                .confirm = std::string(i18n::text("common-delete")),
                                .face = key::KeyFace::Danger,
                                .confirmed =
                                    [weak, self] {
                                      // A confirmed delete still goes out when the page has
                                      // closed, as long as the view lives; there is then no window
                                      // to pass.
                                      if (weak) weak->send(intent::DeleteGame{}, self ? self->window() : nullptr);
                                    },
                            });
}

}  // namespace tervane_ui::instance_detail
