/*
 * Opens forms for changing, creating and deleting map objects and sends the result to the back
 * end. `edit_selected` and `create_at` open an `EditDialog` whose Save runs `EditForm::confirm`;
 * the checked values go through the `OnSave` handler to `send_edit`. The form then stays in its
 * saving state until `edit_applied` brings the answer, finds the dialog through
 * `view.edit_dialog`, and either closes it or shows the message for another try. The dialog keeps
 * its state in `form_`, and `rebuild` makes the body's widgets from it again after a change.
 * Deleting goes through an alert instead and shares only the sending and the answer.
 */
#include "tervane_ui/world_explorer/edit.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <variant>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/view_controls.hpp"

namespace tervane_ui::world_explorer {

namespace edit_detail {

namespace plugin = tervane_plugin_api::plugin;
using tervane_plugin_api::map::EditAction;
using tervane_plugin_api::map::MapObject;

// A message id, not display text: the view's `edit_failure` stores it as it is, while the form
// turns it into words through `failure_text`.
constexpr std::string_view edit_failed = "map-edit-failed";
constexpr int swatch_side = 22;
constexpr int dialog_width = 460;  // room for the sixteen swatches on one row

// Qt's layout margins and spacings take whole pixels, so the scaled value is rounded rather than
// cut off.
int px(float rem_value) { return static_cast<int>(std::lround(kit::rem(rem_value))); }

// Two languages are asked for: a locale other than English gets the Chinese words.
std::string ui_words(const plugin::Words& words) {
  return words.get(i18n::locale() == i18n::Locale::En ? "en" : "zh-CN");
}

// Unlike `std::isspace` this does not depend on the C locale, and it takes negative `char` values,
// which the bytes of UTF-8 text can be.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Turns a typed value into what an input can hold. A number becomes decimal text, so the form can
// keep half-typed input such as "-" until `EditForm::confirm` parses it.
EditControl control_of(const plugin::SettingValue& value) {
  return std::visit(
      [](const auto& v) -> EditControl {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, plugin::Toggle>) {
          return {.kind = EditControl::Kind::Toggle, .text = {}, .flag = v.value};
        } else if constexpr (std::is_same_v<V, plugin::Choice>) {
          return {.kind = EditControl::Kind::Choice, .text = v.value, .flag = false};
        } else if constexpr (std::is_same_v<V, plugin::Text>) {
          return {.kind = EditControl::Kind::Text, .text = v.value, .flag = false};
        } else {
          // This branch takes every alternative not named above, so a new kind of setting value
          // needs its own branch or it is treated as a number.
          return {.kind = EditControl::Kind::Number, .text = std::to_string(v.value), .flag = false};
        }
      },
      value);
}

// A colour swatch of the choice row: a square of the palette colour, ringed when chosen.
class EditSwatch final : public QWidget {
 public:
  // `rgb` is packed as 0xRRGGBB with nothing above the low 24 bits, because the red part is
  // shifted down without a mask.
  EditSwatch(std::uint32_t rgb, bool chosen, std::function<void()> click, QWidget* parent)
      : QWidget(parent), rgb_(rgb), chosen_(chosen), click_(std::move(click)) {
    setFixedSize(swatch_side, swatch_side);
    setCursor(Qt::PointingHandCursor);
  }
  void set_chosen(bool chosen) {
    chosen_ = chosen;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    const auto body = kit::body();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // For 0xFFAA00 the shifts give red 255, green 170 and blue 0.
    painter.setBrush(QColor(static_cast<int>(rgb_ >> 16U), static_cast<int>((rgb_ >> 8U) & 0xFFU),
                            static_cast<int>(rgb_ & 0xFFU)));
    painter.setPen(QPen(kit::qcolor(chosen_ ? body.orange : body.hairline), chosen_ ? 2 : 1));
    // The inset is half the pen's width, 1 for the 2-pixel ring and 0.5 for the hairline. A stroke
    // is centred on its path, so without it the outer half would be clipped at the widget's edge.
    const double inset = chosen_ ? 1 : 0.5;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the square before release does not count as a click. `isEnabled`
    // matters because `rebuild` disables the swatches while saving.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) && click_) {
      // The handler rebuilds the dialog's body, which schedules this swatch for deletion. Running
      // a local copy keeps the callable alive whatever happens to the member meanwhile.
      auto click = click_;
      click();
    }
  }

 private:
  std::uint32_t rgb_;
  bool chosen_;
  std::function<void()> click_;
};

// Marks the view for a retry and keeps the dialog's saving state honest: nothing went out.
std::optional<std::string> not_sent(MapView* view) {
  if (view != nullptr) {
    view->edit_failure = std::string(edit_failed);
    emit view->changed();
  }
  // Returning a message is what makes `EditDialog::confirm` end the saving state at once;
  // returning none would leave the dialog waiting for an answer that cannot come.
  return std::string(edit_failed);
}

}  // namespace edit_detail

// Trims blanks, settles the sign, checks the digits by hand and only then converts, so a leftover
// character or an overflow gives none instead of a partial number.
std::optional<std::int64_t> parse_whole(std::string_view text) {
  while (!text.empty() && edit_detail::blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && edit_detail::blank(text.back())) text.remove_suffix(1);
  // from_chars takes a leading "-" but refuses "+".
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // With the plus gone, "+-1" would otherwise go on as "-1" and be accepted.
    if (text.starts_with('-')) return std::nullopt;
  }
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  // `from_chars` alone would stop quietly at the first other character. The empty check refuses
  // blank input and a lone sign.
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::int64_t value = 0;
  // The minus sign is parsed along with the digits, since the magnitude of -9223372036854775808
  // would not fit a positive 64-bit value. After the digit check, what can still fail here is the
  // range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string failure_text(const std::string& message) { return catalogue_or_plain(message); }

// Keeps the fields in the order given; the dialog's handlers address controls by that index. Given
// values whose key matches no field are ignored.
EditForm::EditForm(std::vector<SettingField> fields, const EditValues& values) {
  controls.reserve(fields.size());
  for (auto& field : fields) {
    const auto given = values.find(field.key);
    // A value of the wrong type or outside the field's limits is dropped without a message. With a
    // range of -10 to 10 and a default of 3, a given 11 starts the input at "3".
    const bool fits = given != values.end() && field.kind.accepts(given->second);
    auto control = edit_detail::control_of(fits ? given->second : field.kind.default_value());
    // The control has to be made first, since it reads `field.kind`, which is moved away here.
    controls.emplace_back(std::move(field), std::move(control));
  }
}

// The equal count is what lets `rebuild` use an option's index as an index into `text_palette`; a
// "color" choice of 15 options falls back to ordinary keys.
bool EditForm::swatches(const SettingField& field) {
  const auto* choice = std::get_if<tervane_plugin_api::plugin::SettingKind::Choice>(&field.kind.value);
  return field.key == "color" && choice != nullptr && choice->options.size() == std::size(text_palette);
}

// Walks the fields in order and stops at the first bad one, so one error shows at a time. The
// values are gathered in a local map and handed out only when the whole form passes.
std::optional<EditValues> EditForm::confirm() {
  namespace plugin = tervane_plugin_api::plugin;
  if (saving) return std::nullopt;
  EditValues values;
  for (const auto& [field, control] : controls) {
    plugin::SettingValue value;
    switch (control.kind) {
      case EditControl::Kind::Toggle:
        value = plugin::Toggle{control.flag};
        break;
      case EditControl::Kind::Choice:
        value = plugin::Choice{control.text};
        break;
      case EditControl::Kind::Text:
        value = plugin::Text{control.text};
        break;
      case EditControl::Kind::Number: {
        const auto number = parse_whole(control.text);
        if (!number) {
          error = i18n::said("plugin-setting-integer");
          return std::nullopt;
        }
        value = plugin::Number{*number};
        break;
      }
    }
    // The field's own rule has the last word on each kind of value. For a number the message adds
    // the limits, so 30000001 against a maximum of 30000000 names the field and both ends; for
    // other kinds the label alone is shown.
    if (!field.kind.accepts(value)) {
      const auto label = edit_detail::ui_words(field.label);
      if (const auto* range = std::get_if<plugin::SettingKind::Number>(&field.kind.value)) {
        error = fmt::format("{}: {}", label,
                            i18n::current_loader().format("plugin-setting-integer-range",
                                                          {{"min", std::to_string(range->min)}, {"max", std::to_string(range->max)}}));
      } else {
        error = label;
      }
      return std::nullopt;
    }
    // If two fields share a key, the later one's value is kept.
    values.insert_or_assign(field.key, std::move(value));
  }
  // Set before the caller sends anything, so a second Save or Enter gets none from the check at
  // the top until `finish` clears it.
  saving = true;
  error.reset();
  return values;
}

// Saving ends with either outcome. The controls are left as they were, so after a refusal the user
// can correct the same input and save again.
bool EditForm::finish(const std::optional<std::string>& outcome) {
  saving = false;
  if (!outcome) return true;
  error = failure_text(*outcome);
  return false;
}

// The keys start with bare specs; `rebuild` gives Cancel and Save their labels and handlers. It
// has to come last, because it uses the close key, the body and both footer keys.
EditDialog::EditDialog(const std::string& title, EditForm form, OnSave on_save)
    : kit::DialogPanel("map-edit-dialog", title, edit_detail::dialog_width),
      form_(std::move(form)),
      on_save_(std::move(on_save)) {
  close_ = add_close("map-edit-close", [this] { close_unless_saving(); });
  body_ = new QWidget(this);
  column()->addWidget(body_);
  cancel_ = new key::KeyButton(key::KeySpec("map-edit-cancel"), this);
  save_ = new key::KeyButton(key::KeySpec("map-edit-save"), this);
  footer()->addWidget(cancel_);
  footer()->addWidget(save_);
  rebuild();
}

EditDialog* EditDialog::open(const std::string& title, std::vector<SettingField> fields, const EditValues& values,
                             OnSave on_save, QWidget* window) {
  // Checked before the dialog is made: it is created without a parent, and without an overlay root
  // nothing would take it over.
  if (kit::OverlayRoot::of(window) == nullptr) return nullptr;
  auto* dialog = new EditDialog(title, EditForm(std::move(fields), values), std::move(on_save));
  kit::OverlayRoot::open_on(window, dialog);
  return dialog;
}

// The close key, Cancel and Escape all come through here. While an edit is on its way the dialog
// stays, so that a refusal still has a form to be shown in.
void EditDialog::close_unless_saving() {
  if (!form_.saving) kit::close_dialog_of(this);
}

void EditDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape is consumed even while saving and does not reach the base class.
    close_unless_saving();
    return;
  }
  kit::DialogPanel::keyPressEvent(event);
}

// Ends in one of three states: invalid input shows its error, a refused hand-over shows the
// handler's message, and a sent edit leaves the form saving until `edit_applied` calls `finish`.
// The rebuild at the end serves all three.
void EditDialog::confirm() {
  auto values = form_.confirm();
  if (values && on_save_) {
    if (auto refused = on_save_(*values)) form_.finish(refused);
  }
  rebuild();
}

void EditDialog::finish(const std::optional<std::string>& outcome) {
  if (form_.finish(outcome)) {
    kit::close_dialog_of(this);
    return;
  }
  rebuild();
}

// Makes the body anew from `form_` and updates the three keys in place. It often runs inside a
// handler of a widget it is about to replace, such as Enter in an input or a click on a swatch.
void EditDialog::rebuild() {
  using edit_detail::px;
  const auto body = kit::body();
  const bool saving = form_.saving;
  // Starts from the key's current spec so that the handler given to `add_close` is kept and only
  // the disabled state changes.
  close_->apply(key::KeySpec(close_->spec()).disabled(saving));
  cancel_->apply(key::KeySpec("map-edit-cancel")
                     .label(i18n::said("common-cancel"))
                     .kind(key::KeyFace::White)
                     .disabled(saving)
                     .on_click([this] { close_unless_saving(); }));
  save_->apply(key::KeySpec("map-edit-save")
                   .label(i18n::said("common-save"))
                   .kind(key::KeyFace::Orange)
                   .disabled(saving)
                   .on_click([this] { confirm(); }));

  // Text typed so far lives in the form, so the inputs can be made again with the rest.
  const QWidget* focused = QApplication::focusWidget();
  const QString focused_name = focused != nullptr && body_->isAncestorOf(focused) ? focused->objectName() : QString();
  for (auto* child : body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->hide();
    // Deletion waits for the event loop because one of these widgets may be the sender of the
    // signal being handled. Hiding them first keeps them out of sight until then.
    child->deleteLater();
  }
  // A widget holds one layout at a time and Qt refuses a second, so the old one goes at once.
  // Deleting a layout does not delete the widgets it arranged.
  delete body_->layout();
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(px(0.75F));
  for (std::size_t i = 0; i < form_.controls.size(); ++i) {
    // These references serve only this pass of the loop. The handlers capture the index `i`
    // instead and look the control up in `form_` when they run.
    auto& [field, control] = form_.controls[i];
    const auto label = edit_detail::ui_words(field.label);
    auto* block = new QWidget(body_);
    auto* block_column = new QVBoxLayout(block);
    block_column->setContentsMargins(0, 0, 0, 0);
    block_column->setSpacing(px(0.25F));
    // Puts the field's label above its input. Toggles do not use it, as they carry the label on
    // the same row as the fader.
    const auto small = [&] { block_column->addWidget(kit::wrapped_label(label, body.ink, 0.75F)); };
    switch (control.kind) {
      case EditControl::Kind::Text:
      case EditControl::Kind::Number: {
        small();
        auto* input = new QLineEdit(qs(control.text), block);
        input->setObjectName(qs("map-edit-" + field.key));
        input->setFont(kit::ui_font(kit::rem(0.875F)));
        input->setEnabled(!saving);
        // `textEdited` fires for the user's typing, not for text set by code. The raw text is
        // stored without a check or a rebuild, so the cursor is undisturbed and
        // `EditForm::confirm` judges it later.
        connect(input, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { form_.controls[i].second.text = text.toStdString(); });
        connect(input, &QLineEdit::returnPressed, this, [this] { confirm(); });
        block_column->addWidget(input);
        break;
      }
      case EditControl::Kind::Toggle: {
        auto* row = new QWidget(block);
        auto* line = kit::row_layout(row, px(0.5F));
        auto* text = kit::text_label(label, kit::ui_font(kit::rem(0.875F)), body.ink);
        line->addWidget(text, 1);
        auto* fader = new controls::Fader(controls::FaderSpec("map-edit-" + field.key, control.flag, label,
                                                              [this, i] {
                                                                if (form_.saving) return;
                                                                form_.controls[i].second.flag =
                                                                    !form_.controls[i].second.flag;
                                                                // The fader was built with the old flag, so the body
                                                                // is made again to show the new one.
                                                                rebuild();
                                                              })
                                              .disabled(saving),
                                          row);
        line->addWidget(fader, 0);
        block_column->addWidget(row);
        break;
      }
      case EditControl::Kind::Choice: {
        const auto* choice = std::get_if<tervane_plugin_api::plugin::SettingKind::Choice>(&field.kind.value);
        if (choice == nullptr) break;  // a choice value on another kind of field shows nothing
        small();
        auto* options = new QWidget(block);
        auto* row = kit::row_layout(options, px(0.25F));
        row->setAlignment(Qt::AlignLeft);
        const bool swatches = EditForm::swatches(field);
        for (std::size_t o = 0; o < choice->options.size(); ++o) {
          const auto& option = choice->options[o];
          const auto id = fmt::format("map-edit-{}-{}", field.key, option);
          // Holds its own copy of the option text, which is also what the form stores as the
          // choice.
          auto pick = [this, i, option] {
            if (form_.saving) return;
            form_.controls[i].second.text = option;
            rebuild();
          };
          QWidget* key = nullptr;
          if (swatches) {
            key = new edit_detail::EditSwatch(text_palette[o], control.text == option, std::move(pick), options);
          } else {
            key = new key::KeyButton(key::KeySpec(id)
                                         .label(option)
                                         .size(key::KeySize::Small)
                                         .selected(control.text == option)
                                         .disabled(saving)
                                         .on_click(std::move(pick)),
                                     options);
          }
          key->setObjectName(qs(id));
          // Needed for the swatches, which have no spec to carry a disabled state and check
          // `isEnabled` on release.
          key->setEnabled(!saving);
          row->addWidget(key);
        }
        block_column->addWidget(options);
        break;
      }
    }
    column->addWidget(block);
  }
  if (form_.error) {
    auto* line = kit::wrapped_label(*form_.error, body.danger_text, 0.875F);
    line->setObjectName("map-edit-error");
    column->addWidget(line);
  }
  if (!focused_name.isEmpty()) {
    if (auto* again = body_->findChild<QWidget*>(focused_name)) again->setFocus(Qt::OtherFocusReason);
  }
  // The dialog grows or shrinks with an error line once the new layout has settled.
  QTimer::singleShot(0, this, [this] {
    if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) root->refit();
  });
}

std::optional<std::pair<std::string, std::string>> layer_of(
    const std::vector<std::pair<std::string, tervane_plugin_api::map::OverlayInfo>>& overlays,
    const tervane_plugin_api::map::MapObject& object) {
  const std::pair<std::string, tervane_plugin_api::map::OverlayInfo>* best = nullptr;
  for (const auto& entry : overlays) {
    // The source has to match first, so a longer overlay id from another plug-in cannot win. For
    // "structure.village.plains:1", "structure.village" with 17 characters beats "structure." with
    // 10.
    if (entry.first != object.source || !object.id.starts_with(entry.second.id)) continue;
    if (best == nullptr || entry.second.id.size() >= best->second.id.size()) best = &entry;
  }
  if (best == nullptr) return std::nullopt;
  return std::pair(best->first, best->second.id);
}

// The world is read when sending, not when the dialog opened, so after a switch in between the
// edit carries the world now on show. True means only that the edit went out; the outcome arrives
// in `edit_applied`.
bool send_edit(MapView& view, const std::string& plugin, const std::string& overlay,
               tervane_plugin_api::map::EditAction action) {
  if (!view.world || !view.connected()) return false;
  return view.send(command::Edit{
      .plugin = plugin,
      .edit = tervane_plugin_api::map::ObjectEdit{.context = *view.world, .layer = overlay, .action = std::move(action)}});
}

// Does nothing when no object is selected or no overlay of its source owns it.
void edit_selected(MapView& view, QWidget* window) {
  if (!view.selected) return;
  // Copied, because the selection can change or be cleared while the dialog is open.
  const auto object = *view.selected;
  const auto layer = layer_of(view.objects.overlays, object);
  if (!layer) return;
  const auto title = object.name ? *object.name : i18n::said("map-edit-title");
  // The handler can run after the view is gone; the guarded pointer then reads null and the save
  // is refused.
  QPointer<MapView> weak(&view);
  // No values are passed, so what the inputs first show comes from the defaults in the object's
  // own `edit_fields`.
  auto* dialog = EditDialog::open(
      title, object.edit_fields, {},
      [weak, layer = *layer, id = object.id](const EditValues& values) -> std::optional<std::string> {
        if (!weak) return std::string(edit_detail::edit_failed);
        const bool sent = send_edit(
            *weak, layer.first, layer.second,
            tervane_plugin_api::map::EditAction{tervane_plugin_api::map::EditAction::Update{.object = id, .values = values}});
        if (!sent) return edit_detail::not_sent(weak.data());
        return std::nullopt;
      },
      window);
  view.edit_dialog = dialog;
}

void create_at(MapView& view, tervane_plugin_api::map::MapPoint point, QWidget* window) {
  namespace plugin = tervane_plugin_api::plugin;
  // Placing ends with this one click, even when no overlay offers a form.
  view.tools.placing_waypoint = false;
  // The first overlay with create fields gets the new object; later ones are not offered.
  const auto offered = std::ranges::find_if(view.objects.overlays,
                                            [](const auto& entry) { return !entry.second.create_fields.empty(); });
  if (offered == view.objects.overlays.end()) {
    emit view.changed();
    return;
  }
  EditValues prefill;
  // Points come from the pointer within the world's edge; anything else is left unfilled.
  const auto whole = [](double v) -> std::optional<std::int64_t> {
    // Converting a double outside the 64-bit range to an integer is undefined, and NaN has no
    // whole value. The bound keeps the cast below well inside the range.
    if (!std::isfinite(v) || std::abs(v) > 1e15) return std::nullopt;
    // `std::round` takes halves away from zero: 10.5 gives 11 and -3.5 gives -4.
    return static_cast<std::int64_t>(std::round(v));
  };
  // The prefill takes effect only where the form has a field with this very key that accepts the
  // number; otherwise that field's default stands.
  if (auto x = whole(point.x)) prefill["x"] = plugin::Number{*x};
  if (auto z = whole(point.z)) prefill["z"] = plugin::Number{*z};
  QPointer<MapView> weak(&view);
  auto* dialog = EditDialog::open(
      i18n::said("map-edit-new-title"), offered->second.create_fields, prefill,
      [weak, plugin_id = offered->first, overlay = offered->second.id, point](const EditValues& values)
          -> std::optional<std::string> {
        if (!weak) return std::string(edit_detail::edit_failed);
        const bool sent = send_edit(
            *weak, plugin_id, overlay,
            tervane_plugin_api::map::EditAction{tervane_plugin_api::map::EditAction::Create{.point = point, .values = values}});
        if (!sent) return edit_detail::not_sent(weak.data());
        return std::nullopt;
      },
      window);
  view.edit_dialog = dialog;
  emit view.changed();
}

void edit_applied(MapView& view, const std::optional<std::string>& outcome) {
  // Taken out first, so a dialog that closes leaves no stale entry behind. If it is already gone
  // the cast below gives null.
  QPointer<QObject> taken = std::exchange(view.edit_dialog, nullptr);
  if (auto* dialog = qobject_cast<EditDialog*>(taken.data())) {
    dialog->finish(outcome);
    // A refused dialog is still open, so it goes back in place to receive the answer to the next
    // try.
    if (outcome) view.edit_dialog = dialog;
  } else if (outcome) {
    // With no dialog to show it, the failure is kept on the view instead.
    view.edit_failure = outcome;
  }
  if (!outcome) {
    view.edit_failure.reset();
    view.selected.reset();
    // The stored objects are out of date after a saved change. They have to go before the refresh,
    // so that it asks for them again.
    view.objects.clear();
    view.refresh_objects();
  }
  // Asked after a refusal as well as after a success.
  if (view.connected()) (void)view.send(command::CheckEditable{});
  emit view.changed();
}

DeletePrompt delete_prompt(const tervane_plugin_api::map::MapObject& object) {
  const bool death = object.label && *object.label == "map-xaero-death";
  // An object without a name is called by its raw id in the question.
  const auto name = object.name ? *object.name : object.raw_id;
  return {.title = i18n::current_loader().format("map-delete-title", {{"name", name}}),
          .body = i18n::said(death ? "map-delete-death-body" : "map-delete-body")};
}

// The selection stays until a successful answer clears it in `edit_applied`. The alert is not
// stored in `view.edit_dialog`, so it is not what receives the answer.
void delete_selected(MapView& view, QWidget* window) {
  if (!view.selected) return;
  const auto object = *view.selected;
  const auto layer = layer_of(view.objects.overlays, object);
  if (!layer) return;
  const auto prompt = delete_prompt(object);
  QPointer<MapView> weak(&view);
  kit::open_alert(window, {.id = "map-delete-dialog",
                           .title = prompt.title,
                           .body = prompt.body,
                           .confirm = i18n::said("common-delete"),
                           .face = key::KeyFace::Danger,
                           .confirmed =
                               [weak, layer = *layer, id = object.id] {
                                 if (!weak) return;
                                 const bool sent = send_edit(*weak, layer.first, layer.second,
                                                             tervane_plugin_api::map::EditAction{
                                                                 tervane_plugin_api::map::EditAction::Delete{.object = id}});
                                 if (!sent) weak->edit_failure = std::string(edit_detail::edit_failed);
                                 // Signalled whether or not the send worked, which is why
                                 // `not_sent` is not used here: it would emit a second time.
                                 emit weak->changed();
                               },
                           .over_dialog = false,
                           .cancelled = {}});
}

}  // namespace tervane_ui::world_explorer
