/*
 * Shows one analysis request of a page in a modal panel and rebuilds the panel's rows whenever the
 * page reports a change. The dialog keeps the request number it was opened with and checks it on
 * each read, so an older dialog cannot show a newer request's answer. Destroying the dialog closes
 * that request on the page. Height flows from the rows through the size hints of ContentArea to
 * the overlay, which is why a rebuild ends by showing the rows, dropping cached layouts and
 * refitting.
 */
#include "tervane_ui/instance_detail/diagnostics/analysis.hpp"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/modal_panel.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail::diagnostics::analysis {

// The returned block has no parent; the caller must put it in a layout, which then gives it an
// owner.
QWidget* technical_detail(std::string_view id, std::string_view text, const kit::KitColors& colors) {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.25f)));
  column->addWidget(kit::silk_label(i18n::text("common-technical-details"), std::nullopt, colors));
  auto* shown = kit::text_label(text, kit::mono_font(kit::rem(0.75f)), colors.muted);
  shown->setObjectName(qs(id));
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* box = new QScrollArea;
  box->setFrameShape(QFrame::NoFrame);
  box->setWidget(shown);
  box->setWidgetResizable(true);
  box->setMaximumHeight(static_cast<int>(kit::rem(8.0f)));
  // The box asks for the text's height plus 4 px, but no more than the maximum set above. Text 60
  // px high asks for 64, so short text needs no scrolling while long text scrolls inside the box.
  box->setMinimumHeight(std::min(shown->sizeHint().height() + 4, static_cast<int>(kit::rem(8.0f))));
  column->addWidget(box);
  return block;
}

namespace dialog {

QLabel* line(std::string_view text, const kit::KitColors& colors, bool strong) {
  return kit::wrapped_label(text, strong ? colors.ink : colors.muted, 0.875f, strong ? 600 : 400);
}

// The scrolling content: as tall as its content's own layout needs at the panel's inner
// width, up to 320 px, past which it scrolls; a window too short for that still leaves a
// readable part of it.
class ContentArea final : public QScrollArea {
 public:
  ContentArea(QWidget* content, int width) : width_(width) {
    setObjectName(QStringLiteral("log-analysis-content"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
  }
  // Content needing 200 px gets 200; content needing 900 gets 320 and scrolls.
  QSize sizeHint() const override { return {width_, std::min(needed(), tallest)}; }
  // The height may shrink to 160 px, or to the content's own height when that is less. Width 0
  // leaves the width to the panel.
  QSize minimumSizeHint() const override { return {0, std::min(needed(), least)}; }

  static constexpr int tallest = 320;
  static constexpr int least = 160;

 private:
  int needed() const {
    const QWidget* content = widget();
    // Wrapped labels grow taller as they get narrower, so the height is asked for at the real
    // width; the plain size hint knows nothing of that width.
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width_) : content->sizeHint().height();
    return std::max(height, 0) + 2 * frameWidth();
  }

  int width_;
};

class AnalysisDialog final : public kit::ModalPanel {
 public:
  AnalysisDialog(InstanceDetailView& view, std::uint64_t request)
      : kit::ModalPanel("log-analysis-dialog", i18n::text("instance-analysis-title"), 600, Leave::Dismissible),
        view_(&view),
        request_(request) {
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("log-analysis-body"));
    rows_ = new QVBoxLayout(content_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(static_cast<int>(kit::rem(0.75f)));
    // 600 less 20 on each side gives 560, the width the rows are measured at. It has to change
    // together with the 600 passed to ModalPanel, or the measured height is wrong.
    scroll_ = new ContentArea(content_, 600 - 2 * 20);
    column()->addWidget(scroll_);
    copy_ = new key::KeyButton(kit::ghost("log-analysis-copy", i18n::text("instance-analysis-copy"), [this] { copy(); }));
    footer()->addWidget(copy_);
    // With `this` as the context object, Qt drops the connection when the dialog is destroyed.
    QObject::connect(&view, &InstanceDetailView::changed, this, [this] { follow(); });
    // The signal only reports later changes, so the present state is drawn once here.
    follow();
  }
  AnalysisDialog(const AnalysisDialog&) = delete;
  AnalysisDialog& operator=(const AnalysisDialog&) = delete;
  ~AnalysisDialog() override {
    // The page may be destroyed first; the QPointer is null then and there is nothing to close.
    if (view_) view_->close_log_analysis(request_);
  }

 private:
  // Null when the page is gone, its analysis is closed, or another request has replaced this one.
  // The pointer leads into the page's own state, so fetch it anew after each change instead of
  // keeping it.
  const logs::LogAnalysis* shown() const {
    if (!view_) return nullptr;
    const auto& analysis = view_->log_analysis();
    return analysis && analysis->request == request_ ? &*analysis : nullptr;
  }

  void copy() {
    const auto* analysis = shown();
    if (analysis == nullptr) return;
    if (const auto* ready = std::get_if<logs::analysis::Ready>(&analysis->state)) {
      toast::copy_text(logs::report_text(analysis->label, ready->snapshot, ready->findings));
    }
  }

  // The page went away or moved on: the dialog stays as it was.
  void follow() {
    const auto* analysis = shown();
    if (analysis == nullptr) return;
    const kit::KitColors colors = kit::body();
    // takeAt hands over the layout item but not its widget, so both need deleting. The closing
    // stretch has no widget.
    while (QLayoutItem* item = rows_->takeAt(0)) {
      if (QWidget* widget = item->widget()) {
        widget->hide();  // gone from view now, deleted once its events are done
        widget->deleteLater();
      }
      delete item;
    }
    rows_->addWidget(line(analysis->label, colors, true));
    bool ready_state = false;
    if (std::holds_alternative<logs::analysis::Running>(analysis->state)) {
      rows_->addWidget(line(i18n::text("instance-analysis-running"), colors, false));
    } else if (const auto* failed = std::get_if<logs::analysis::Failed>(&analysis->state)) {
      rows_->addWidget(line(i18n::text("instance-analysis-failed"), colors, false));
      rows_->addWidget(technical_detail("log-analysis-error", failed->message, colors));
    } else {
      ready_state = true;
      // Relies on Ready being the one state left; std::get throws on any other.
      const auto& ready = std::get<logs::analysis::Ready>(analysis->state);
      if (ready.findings.empty()) {
        rows_->addWidget(line(i18n::text("instance-analysis-none"), colors, true));
        rows_->addWidget(line(i18n::text("instance-analysis-none-help"), colors, false));
      }
      for (std::size_t i = 0; i < ready.findings.size(); ++i) {
        const auto& found = ready.findings[i].finding;
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(static_cast<int>(kit::rem(0.25f)));
        column->addWidget(line(found.title, colors, true));
        column->addWidget(line(found.detail, colors, false));
        if (!found.evidence.empty()) {
          // The index counts all findings, so when only the second has evidence its box is
          // numbered 1.
          column->addWidget(technical_detail("log-analysis-evidence-" + std::to_string(i), found.evidence, colors));
        }
        rows_->addWidget(block);
      }
    }
    // The stretch takes spare height, keeping few rows together at the top.
    rows_->addStretch(1);
    // A finished analysis without findings can be copied too, as the report still carries the
    // snapshot.
    copy_->setEnabled(ready_state);
    // The area asks for its new content's height; the overlay sizes the panel to it again.
    // Rows added to a shown panel stay hidden until the event loop shows them, and a hidden
    // row counts as no height: they are shown now so the area measures them.
    for (int i = 0; i < rows_->count(); ++i) {
      if (QWidget* widget = rows_->itemAt(i)->widget()) widget->show();
    }
    scroll_->updateGeometry();
    column()->invalidate();  // the panel's layout only drops its own cache, not the column's
    if (auto* root = kit::OverlayRoot::of(window())) root->refit();
  }

  // Turns null by itself when the page is destroyed, since the dialog can outlive it.
  QPointer<InstanceDetailView> view_;
  std::uint64_t request_;
  QWidget* content_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  ContentArea* scroll_ = nullptr;
  key::KeyButton* copy_ = nullptr;
};

}  // namespace dialog

// Binds the dialog to the request that is current now. If the page opens another analysis later,
// this dialog keeps its last content and the new request needs its own.
QWidget* open_dialog(InstanceDetailView& view, QWidget* window) {
  const auto& analysis = view.log_analysis();
  if (!analysis) return nullptr;
  auto* panel = new dialog::AnalysisDialog(view, analysis->request);
  if (!panel->open_in(window)) return nullptr;
  return panel;
}

}  // namespace tervane_ui::instance_detail::diagnostics::analysis
