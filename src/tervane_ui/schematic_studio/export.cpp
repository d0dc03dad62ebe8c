/*
 * Takes a schematic from the dialog's typed sides to PNG bytes in the studio's hands. A commit
 * parses the sides, fixes the camera and background, and queues one render job on the viewer's
 * worker. The answer is posted to the UI thread, where `finish_export` sends a good frame to the
 * pool for encoding; the result is then posted back for the save callback. The shared `Submission`
 * travels through these hops, and the branches of `finish_export` end in `refuse` or `finish`, so
 * the dialog itself need not outlive the export. Edits in the dialog emit `changed`, which makes
 * the view refresh itself.
 */
#include "tervane_ui/schematic_studio/export.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "tervane_image/png.hpp"
#include "tervane_runtime/oneshot.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/runtime/pooled.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/schematic_studio/tree.hpp"
#include "tervane_ui/schematic_studio/viewer.hpp"

namespace tervane_ui::schematic_studio::png_export {
namespace {

using FrameAnswer = model_view::worker::SceneResult<Frame>;

// Camera angles in degrees. The index in `presets` is the angle number given to `export_view`, and
// 35.264389 is atan(1/√2), the elevation of a true isometric view.
struct Preset {
  float yaw;
  float pitch;
};
// North, east, south, west, top, isometric; the top view stops short of straight down.
constexpr std::array<Preset, 6> presets = {
    Preset{180, 0}, Preset{90, 0}, Preset{0, 0}, Preset{270, 0}, Preset{0, 85}, Preset{45, 35.264389f}};

// Encodes off the UI thread and hands the outcome back to it.
void finish_export(std::shared_ptr<Submission> submission, std::function<void(std::string, Bytes)> save,
                   std::string name, std::expected<FrameAnswer, tervane_runtime::OneShotError> answer) {
  // Two layers can fail: the outer one when no answer came because the reply was dropped, the
  // inner one when the worker answered with a drawing error. Only the second has technical text to
  // pass on.
  if (!answer) {
    submission->refuse(i18n::said("studio-png-closed"));
    return;
  }
  if (!*answer) {
    submission->refuse(i18n::said("studio-png-failed"), scene_text(answer->error()));
    return;
  }
  // The submission and the save callback are merely carried through the pool thread; they are used
  // again in the lambda posted to the UI thread.
  runtime::start_pooled([submission = std::move(submission), save = std::move(save), name = std::move(name),
                         frame = std::move(**answer)]() mutable {
    auto png = encode_png(std::move(frame));
    runtime::post_to_ui([submission = std::move(submission), save = std::move(save), name = std::move(name),
                         png = std::move(png)]() mutable {
      if (!png) {
        submission->refuse(i18n::said("studio-png-failed"), std::move(png.error()));
        return;
      }
      if (save) save(std::move(name), std::move(*png));  // does nothing once the studio is gone
      // Comes after the save, so whoever waits for the submission to go idle finds the bytes
      // already handed over.
      submission->finish();
    });
  });
}

QLineEdit* side_input(const std::string& text, const char* id) {
  auto* line = new QLineEdit(qs(text));
  line->setObjectName(QString::fromLatin1(id));
  line->setFont(kit::ui_font(kit::rem(0.875f)));
  return line;
}

}  // namespace

std::optional<std::uint32_t> side(std::string_view text) {
  std::string_view digits = tervane_text::trim(text);
  // Removes one sign only: "++3" leaves "+3", which the digit check then rejects.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked at each digit so that a long text cannot wrap the 64-bit value: before a step it is
    // at most 4294967295, and ten times that plus nine still fits. Leading zeros keep it at 0, so
    // "0007" gives 7.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  if (value < 1 || value > max_side) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Prefers the worker's own words and falls back on the error's kind when there are none. The
// fallbacks are not translated, as they serve as technical details beside a translated message.
std::string scene_text(const SceneError& error) {
  if (!error.text.empty()) return error.text;
  if (error.kind == SceneError::Kind::NoGpu) return "no graphics device to draw with";
  return "the picture could not be drawn";
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(Frame frame) {
  // The frame is taken by value, so the swap changes this function's own pixels; a caller who
  // wants to avoid a copy moves the frame in.
  tervane_schematic_render::scene::swap_red_blue(frame.pixels);
  const std::uint64_t row = std::uint64_t{frame.width} * 4;
  // Both factors are below 2^34, so the product cannot wrap; a size_t of 32 bits is checked too.
  const std::uint64_t needed = row * frame.height;
  if (needed > frame.pixels.size() || needed > std::numeric_limits<std::size_t>::max()) {
    return std::unexpected(std::string(frame_mismatch));
  }
  const std::span<const std::uint8_t> rgba(frame.pixels.data(), static_cast<std::size_t>(needed));
  auto png = tervane_image::encode_png(frame.width, frame.height, rgba, {.level = 1});
  if (!png) return std::unexpected(png.error().message());
  return std::move(*png);
}

std::string suggested_name(std::string_view file) {
  const auto slash = file.rfind('/');
  std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  // 10 is the length of ".litematic", so this cut depends on which extension `is_schematic`
  // accepts. "builds/Tower.LITEMATIC" first becomes "Tower.LITEMATIC", then "Tower".
  if (schematic_studio::is_schematic(name)) name.remove_suffix(10);
  return std::string(name) + ".png";
}

View export_view(const View& present, std::uint8_t angle, std::uint8_t background) {
  View view = present;
  if (angle < presets.size()) {
    // A fresh view drops the user's target as well as the angles, so a preset does not inherit
    // where the camera was looking. An angle past the table, such as `current_view`, keeps the
    // copy.
    view = View{};
    view.yaw = presets[angle].yaw;
    view.pitch = presets[angle].pitch;
    view.zoom = 1;
  }
  // Read from `present` rather than `view`, because a preset has just replaced `view` and lost the
  // background.
  view.background = background == 1 ? std::optional<std::array<float, 4>>(std::array<float, 4>{0, 0, 0, 0})
                                     : present.background;
  return view;
}

// Position 0 is the current view and the rest shift down by one, so position 5 (top) gives angle
// 4. The order of `angle_labels` must therefore match `presets`.
std::uint8_t angle_at(std::size_t position) {
  return position == 0 ? current_view : static_cast<std::uint8_t>(position - 1);
}

ExportDialog::ExportDialog(ExportSetup setup) : setup_(std::move(setup)) { follow(*submission_); }

std::string ExportDialog::commit_label() const { return i18n::said("studio-png-export"); }

std::optional<std::pair<std::uint32_t, std::uint32_t>> ExportDialog::size() const {
  const auto width = side(width_);
  if (!width) return std::nullopt;
  const auto height = side(height_);
  if (!height) return std::nullopt;
  return std::pair{*width, *height};
}

// Keeps the text as typed, even when it is no valid side, and leaves parsing to `size`. Clearing
// the submission removes the message of an earlier failure.
void ExportDialog::set_width(std::string text) {
  width_ = std::move(text);
  dialogs::form::clear(*submission_);
  emit changed();
}

void ExportDialog::set_height(std::string text) {
  height_ = std::move(text);
  dialogs::form::clear(*submission_);
  emit changed();
}

void ExportDialog::choose_background(std::size_t segment) {
  background_ = segment == 1 ? 1 : 0;
  emit changed();
}

// Compares translated texts, so the label has to be in the language that `i18n::text` returns now.
void ExportDialog::confirm_angle(std::string_view label) {
  for (std::size_t i = 0; i < angle_labels.size(); ++i) {
    if (i18n::text(angle_labels[i]) == label) {
      angle_ = angle_at(i);
      emit changed();
      return;
    }
  }
}

void ExportDialog::commit(QWidget* /*window*/) {
  const auto wanted = size();
  if (!wanted) return;
  // The viewer is asked for anew at each commit, since it may have gone after the dialog opened.
  Viewer* viewer = setup_.viewer ? setup_.viewer() : nullptr;
  RenderSource* source = viewer != nullptr ? viewer->render_source() : nullptr;
  if (source == nullptr || !source->has_worker()) {
    submission_->refuse(i18n::said("studio-png-not-ready"));
    return;
  }
  const View view = export_view(source->present_view(), angle_, background_);
  auto [reply, answer] = tervane_runtime::oneshot<FrameAnswer>();
  source->queue(model_view::worker::job::Render{std::move(reply), view, wanted->first, wanted->second});
  // Must precede `on_ready`: with a job dropped at once the waker can run inside that call, and
  // its refusal has to follow the start.
  submission_->start();
  // Shared so that the waker can own the receiver it is attached to. When it fires it moves that
  // ownership into the posted lambda, and it captures no `this`, as the dialog may be closed by
  // then.
  auto receiver = std::make_shared<tervane_runtime::OneShotReceiver<FrameAnswer>>(std::move(answer));
  // The waker runs on the worker's thread (or here, when the job was dropped at once): the
  // answer is read on the UI thread.
  receiver->on_ready([receiver, submission = submission_, save = setup_.save,
                      name = suggested_name(setup_.file)]() mutable {
    runtime::post_to_ui([receiver = std::move(receiver), submission = std::move(submission), save = std::move(save),
                         name = std::move(name)]() mutable {
      finish_export(std::move(submission), std::move(save), std::move(name), receiver->try_recv());
    });
  });
}

QWidget* ExportDialog::make_view(QWidget* /*window*/) {
  const theme::spec::Body colours = kit::body();
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(1)));

  auto* sides = new QHBoxLayout;
  sides->setContentsMargins(0, 0, 0, 0);
  sides->setSpacing(static_cast<int>(kit::rem(0.75f)));
  auto* width = side_input(width_, "studio-png-width");
  auto* height = side_input(height_, "studio-png-height");
  sides->addWidget(dialogs::form::field(i18n::text("studio-png-width"), width, colours), 1);
  sides->addWidget(dialogs::form::field(i18n::text("studio-png-height"), height, colours), 1);
  auto* size_box = new QVBoxLayout;
  size_box->setSpacing(static_cast<int>(kit::rem(0.5f)));
  size_box->addLayout(sides);
  auto* hint = dialogs::form::note({}, colours);
  hint->setObjectName(QStringLiteral("studio-png-size-note"));
  size_box->addWidget(hint);
  layout->addLayout(size_box);

  auto* segments = new controls::Segments;
  layout->addWidget(dialogs::form::field(i18n::text("studio-png-background"), segments, colours));

  std::vector<std::string> labels;
  labels.reserve(angle_labels.size());
  for (auto id : angle_labels) labels.emplace_back(i18n::text(id));
  QPointer<ExportDialog> self(this);
  auto* angles = new kit::SearchSelect({.id = "studio-png-angle",
                                        .items = labels,
                                        .selected = 0,
                                        .placeholder = {},
                                        .confirm =
                                            [self, labels](std::size_t i) {
                                              if (self && i < labels.size()) self->confirm_angle(labels[i]);
                                            },
                                        .width = 200});
  layout->addWidget(dialogs::form::field(i18n::text("studio-png-angle"), angles, colours));

  // `textEdited` reports the user's typing and not `setText`, so filling a field from code does
  // not come back here as an edit.
  QObject::connect(width, &QLineEdit::textEdited, view, [self](const QString& text) {
    if (self) self->set_width(text.toStdString());
  });
  QObject::connect(height, &QLineEdit::textEdited, view, [self](const QString& text) {
    if (self) self->set_height(text.toStdString());
  });
  auto refresh = [self, width, height, hint, segments, angles] {
    if (!self) return;
    const bool busy = dialogs::form::busy(*self->submission());
    width->setEnabled(!busy);
    height->setEnabled(!busy);
    angles->setEnabled(!busy);
    hint->setText(qs(i18n::text(self->size() ? "studio-png-size-hint" : "studio-png-size-invalid")));
    segments->apply({.id = "studio-png-background",
                     .labels = {i18n::said("studio-png-background-panel"), i18n::said("studio-png-background-clear")},
                     .selected = self->background(),
                     .handler =
                         [self](std::size_t i) {
                           if (self) self->choose_background(i);
                         },
                     .wrap = false});
  };
  // With `view` as the context object the connection ends with the view, whose widgets `refresh`
  // reaches through plain pointers.
  QObject::connect(this, &DialogForm::changed, view, refresh);
  // No signal has fired yet, and until this first run the hint is blank and the segments have no
  // labels.
  refresh();
  return view;
}

// The caller gets a weak handle, which tells whether the dialog still exists without keeping it
// alive. It is empty when the form could not be shown.
std::weak_ptr<void> show(QWidget* window, ExportSetup setup) {
  auto dialog = std::make_shared<ExportDialog>(std::move(setup));
  if (dialogs::form::show(dialog, i18n::text("studio-png-title"), window) == nullptr) return {};
  return dialog;
}

}  // namespace tervane_ui::schematic_studio::png_export
