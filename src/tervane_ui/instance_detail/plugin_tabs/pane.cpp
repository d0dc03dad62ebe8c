/*
 * Builds the widgets for an open plug-in tab: a fixed-width tab list beside a scrolling pane whose
 * content depends on the state of the view's page. A missing page shows the loading text, a ready
 * one is drawn by `Paint` from the page's prepared pictures and embedded views, and the other two
 * states get a message. The tree is made anew on each call and handed to the caller without a
 * parent. Callbacks hold the view through guarded pointers, so a click that comes after the view
 * is gone does nothing.
 */
#include "tervane_ui/instance_detail/plugin_tabs/pane.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/images.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"

namespace tervane_ui::instance_detail::plugin_tabs {

namespace {

constexpr std::string_view list_id = "instance-plugin-list";
// Names the scroll frame and also the offset that `pane` forgets, so both uses must share this one
// constant.
constexpr std::string_view pane_id = "instance-plugin-pane";

// A long tab list keeps the wheel: it scrolls the list, never the pane or the page behind it.
class TabList final : public kit::ScrollFrame {
 public:
  explicit TabList(QWidget* content) : kit::ScrollFrame(std::string(list_id), content) {}

 protected:
  void wheelEvent(QWheelEvent* event) override {
    // The base class scrolls first. At either end of its range a Qt scroll area leaves the event
    // unaccepted and it would travel on to the parent, so it is accepted here whenever the list
    // has a range. A list that fits keeps the base class's answer.
    kit::ScrollFrame::wheelEvent(event);
    if (verticalScrollBar()->maximum() > 0) event->accept();
  }
};

QWidget* tab_list(InstanceDetailView& view, QWidget* window) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Plug-in titles are looked up under two tags only: every locale other than "en" reads the
  // "zh-CN" title.
  const std::string_view locale = i18n::tag_of(i18n::locale()) == "en" ? "en" : "zh-CN";
  QPointer<InstanceDetailView> weak(&view);
  QPointer<QWidget> at(window);
  for (const PluginTab& tab : view.plugin_tabs()) {
    // Copied because the click handler outlives this loop, while `tab` only refers to an entry of
    // the view's list.
    const std::string id = tab.plugin_id;
    layout->addWidget(new kit::LedOption("instance-plugin-tab-" + id, tab.title.get(locale),
                                         view.open_plugin_tab() == id, [weak, at, id] {
                                           if (weak) weak->open_plugin(id, at);
                                         }));
  }
  layout->addStretch(1);
  auto* list = new TabList(content);
  list->setFixedWidth(tab_list_width);
  return list;
}

QWidget* failed(const std::string& text, QWidget* window, const kit::KitColors& colors) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      kit::empty(i18n::text("instance-section-read-failed"), i18n::text("instance-section-retry-help"), colors));
  auto* keys = new QWidget;
  auto* line = new QHBoxLayout(keys);
  line->setContentsMargins(0, 0, 0, 0);
  line->addStretch(1);
  // The plug-in's error text goes into the key rather than the message, which stays the same for
  // each failure. The stretches on both sides centre the key.
  line->addWidget(new key::KeyButton(kit::technical("plugin-technical", text, window)));
  line->addStretch(1);
  layout->addWidget(keys);
  return box;
}

}  // namespace

// The caller owns the returned row. Its height is `height` but at least 320: 600 stays 600, while
// 200 becomes 320.
QWidget* pane(InstanceDetailView& view, QWidget* window, const kit::KitColors& colors, int height, bool to_top) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("instance-plugin-panel"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(1.5f)));
  layout->addWidget(tab_list(view, window));

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, static_cast<int>(kit::rem(0.5f)), 0);
  column->setSpacing(static_cast<int>(kit::rem(1)));
  // Set when the top element itself is a map or a studio. One nested in a section leaves it false,
  // and the page then scrolls like any other.
  bool fills = false;
  const std::string open = view.open_plugin_tab().value_or("");
  const PluginPage* page = view.plugin_page(open);
  if (page == nullptr) {
    column->addWidget(kit::empty(i18n::text("library-loading"), "", colors));
  } else if (const auto* ready = page->ready()) {
    fills = std::holds_alternative<View::WorldMap>(ready->view.value) ||
            std::holds_alternative<View::Schematics>(ready->view.value);
    QPointer<InstanceDetailView> weak(&view);
    QPointer<QWidget> at(window);
    // The painter lives only in this block and its spans borrow the page's vectors, so the page
    // must not change until `view` returns. Keys drawn from it live longer, which is why `act`
    // captures by value.
    Paint paint;
    paint.plugin_id = open;
    paint.pictures = ready->pictures;
    paint.models = ready->models;
    paint.maps = ready->maps;
    paint.studios = ready->studios;
    paint.colors = colors;
    paint.act = [weak, at](const std::string& plugin, const std::string& action, const std::string& label,
                           bool confirm) {
      // Nothing is asked here: `confirm` is only passed on with the label, and the view deals with
      // the question.
      if (weak) weak->plugin_key(plugin, action, label, confirm, at);
    };
    column->addWidget(paint.view(ready->view), fills ? 1 : 0);
  } else if (const auto* failure = std::get_if<PluginPage::Failed>(&page->state)) {
    column->addWidget(failed(failure->text, window, colors));
  } else {
    column->addWidget(kit::empty(i18n::text("instance-plugin-unavailable-title"),
                                 i18n::text("instance-plugin-unavailable-help"), colors));
  }
  // Dropped before the frame with the same id is built, so the new frame has no old offset to
  // start from.
  if (to_top) kit::forget_offset(pane_id);
  auto* scroll = new kit::ScrollFrame(std::string(pane_id), content);
  if (!fills) {
    // On a short page the stretch takes up the spare height, which puts the back-to-top key at the
    // bottom of the pane.
    column->addStretch(1);
    QPointer<InstanceDetailView> weak(&view);
    QPointer<kit::ScrollFrame> frame(scroll);
    // The frame and the view can go separately, so each is checked on its own before it is used.
    auto back = kit::ghost("plugin-back-to-top", i18n::text("instance-back-to-top"), [weak, frame] {
      if (frame) frame->verticalScrollBar()->setValue(0);
      if (weak) weak->plugin_pane_to_top();
    });
    auto* keys = new QWidget;
    auto* line = new QHBoxLayout(keys);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch(1);
    line->addWidget(new key::KeyButton(std::move(back)));
    column->addWidget(keys);
  }
  layout->addWidget(scroll, 1);
  row->setFixedHeight(std::max(height, 320));
  return row;
}

}  // namespace tervane_ui::instance_detail::plugin_tabs
