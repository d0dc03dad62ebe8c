// The studio's form dialogs share one frame: a modal panel on the window's overlay root with the
// dialog's own view, its failure (text, and a "Technical details" key when there is a detail)
// and a footer with Cancel and the commit key. The frame reads the dialog again on every
// `changed()`: while the submission is busy both keys are disabled, the close key is gone and
// neither Escape nor a click outside closes it.
//
//   auto dialog = std::make_shared<MetadataDialog>(std::move(setup));
//   form::show(dialog, i18n::said("studio-meta-title"), window);   // the frame keeps it; keep a weak_ptr
//
// A dialog is a plain model (`DialogForm`) that makes its view once; `field` and `note` are the
// rows its view is built from. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/modal_panel.hpp"
#include "tervane_ui/schematic_studio/writes.hpp"
#include "tervane_ui/theme/spec.hpp"

class QLabel;

namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::kit {
class OverlayRoot;
}

namespace tervane_ui::schematic_studio::dialogs::form {

inline constexpr int default_width = 480;
inline constexpr int wide_width = 640;

// Removes a shown failure unless work runs: what a dialog does when the user edits its form.
void clear(Submission& submission);
// Busy, idle or failed.
inline bool busy(const Submission& submission) { return submission.working; }

class DialogForm : public QObject {
  Q_OBJECT

 public:
  ~DialogForm() override = default;

  virtual std::shared_ptr<Submission> submission() const = 0;
  // Whether the commit may start now; the frame adds that the submission is not busy.
  virtual bool ready() const { return true; }
  // Already in words.
  virtual std::string commit_label() const = 0;
  // Placed at the footer's start; asked again on every change (the frame owns what it gets).
  virtual QWidget* footer_start(QWidget* /*window*/) { return nullptr; }
  virtual int width() const { return default_width; }
  // Called only when ready and not busy.
  virtual void commit(QWidget* window) = 0;
  // The dialog's own view, made once; it follows `changed()` itself.
  virtual QWidget* make_view(QWidget* window) = 0;

 signals:
  void changed();

 protected:
  // Lets the frame and the view follow the submission.
  void follow(Submission& submission) {
    submission.on_change = [self = QPointer<DialogForm>(this)] {
      if (self) emit self->changed();
    };
  }
};

// The modal panel around one dialog; it keeps the dialog alive until it closes.
class FormFrame final : public kit::ModalPanel {
 public:
  FormFrame(std::shared_ptr<DialogForm> dialog, std::string_view title);
  ~FormFrame() override;
  FormFrame(const FormFrame&) = delete;
  FormFrame& operator=(const FormFrame&) = delete;

  DialogForm* dialog() const { return dialog_.get(); }
  key::KeyButton* cancel_key() const { return cancel_; }
  key::KeyButton* commit_key() const { return commit_; }
  // Shown only while not busy.
  key::KeyButton* close_key() const { return close_; }
  // The failure's text, or none.
  QLabel* failure() const { return failure_text_; }
  key::KeyButton* technical_key() const { return technical_; }

  // The frame as the dialog's state says.
  void refresh();
  // Escape, an outside click or the close key: closes only while not busy.
  void dismiss() override;
  // The commit key's check: ready and not busy, read again now.
  void try_commit();

 private:
  bool busy_now() const;

  std::shared_ptr<DialogForm> dialog_;
  key::KeyButton* close_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* commit_ = nullptr;
  QWidget* failure_block_ = nullptr;
  QLabel* failure_text_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  QPointer<QWidget> footer_start_;
  std::optional<Submission::Error> shown_failure_;
};

// Opens the dialog in the window's dialog layer, replacing an open one; `title` is looked up
// once by the opener. None (and the dialog dropped) when the window has no overlay root.
FormFrame* show(std::shared_ptr<DialogForm> dialog, std::string_view title, QWidget* window);

// A labelled control: the label in small ink text at weight 500 over the control, 0.5 rem apart.
QWidget* field(std::string_view label, QWidget* control, const theme::spec::Body& colours);
// A line of small muted text.
QLabel* note(std::string_view text, const theme::spec::Body& colours);
// A line of small text in the failure colour.
QLabel* danger_note(std::string_view text, const theme::spec::Body& colours);

}  // namespace tervane_ui::schematic_studio::dialogs::form
