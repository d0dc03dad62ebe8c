// Editing map objects: the form a plug-in's edit fields make (`EditForm`, plain and tested
// alone), the dialog that shows it, and the view's steps that open it, send the edit and apply
// the back end's answer. Deleting asks first in an alert.
//
//   edit_selected(view, window);     // the card's Edit key
//   create_at(view, point, window);  // a click while placing a waypoint
//   edit_applied(view, outcome);     // the Edited answer, after the frame that took it
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_ui/kit/dialog.hpp"

namespace tervane_ui::world_explorer {

class MapView;

using tervane_plugin_api::map::EditValues;
using tervane_plugin_api::plugin::SettingField;

// The game's 16 text colours: a "color" choice of exactly 16 options shows them as swatches.
inline constexpr std::uint32_t text_palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                   0xFFAA00, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A whole number as typed: blanks around it, an optional sign, digits, within 64 bits.
std::optional<std::int64_t> parse_whole(std::string_view text);

// The catalogue's text when it holds the message id, the message itself otherwise.
std::string failure_text(const std::string& message);

// One field's editing state: the input's text (text and number fields), the flag (toggles) or the
// chosen option (choices).
struct EditControl {
  enum class Kind : std::uint8_t { Text, Number, Toggle, Choice };
  Kind kind = Kind::Text;
  std::string text;
  bool flag = false;
};

class EditForm {
 public:
  // Each field starts from its given value when that fits the field, else from its default.
  EditForm(std::vector<SettingField> fields, const EditValues& values);

  // The values to save, or none with `error` set; none without a change while saving.
  std::optional<EditValues> confirm();
  // The back end's answer: none closes the form (true), a message stays shown.
  bool finish(const std::optional<std::string>& outcome);
  // Whether a "color" choice shows swatches.
  static bool swatches(const SettingField& field);

  std::vector<std::pair<SettingField, EditControl>> controls;
  std::optional<std::string> error;
  bool saving = false;
};

class EditDialog : public kit::DialogPanel {
  Q_OBJECT

 public:
  // What Save does with valid values: none when they were handed on, else the message to show
  // at once (nothing was sent).
  using OnSave = std::function<std::optional<std::string>(const EditValues&)>;

  // Opens the dialog on the window's overlay; none when the window has none.
  static EditDialog* open(const std::string& title, std::vector<SettingField> fields, const EditValues& values,
                          OnSave on_save, QWidget* window);

  void confirm();
  void finish(const std::optional<std::string>& outcome);
  const EditForm& form() const { return form_; }
  EditForm& form() { return form_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  EditDialog(const std::string& title, EditForm form, OnSave on_save);
  void rebuild();
  void close_unless_saving();

  EditForm form_;
  OnSave on_save_;
  QWidget* body_ = nullptr;
  key::KeyButton* close_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* save_ = nullptr;
};

// The overlay an object belongs to: the source's overlay whose id is the longest prefix of the
// object's id (the later among equals), as (plug-in id, overlay id).
std::optional<std::pair<std::string, std::string>> layer_of(
    const std::vector<std::pair<std::string, tervane_plugin_api::map::OverlayInfo>>& overlays,
    const tervane_plugin_api::map::MapObject& object);

// Sends the edit without waiting; false without a world, a connection or room in the channel.
bool send_edit(MapView& view, const std::string& plugin, const std::string& overlay,
               tervane_plugin_api::map::EditAction action);

void edit_selected(MapView& view, QWidget* window);
void create_at(MapView& view, tervane_plugin_api::map::MapPoint point, QWidget* window);
// The answer to the last edit: none saved, else the message.
void edit_applied(MapView& view, const std::optional<std::string>& outcome);

// The alert's words for deleting the selected object.
struct DeletePrompt {
  std::string title;
  std::string body;
};
DeletePrompt delete_prompt(const tervane_plugin_api::map::MapObject& object);
void delete_selected(MapView& view, QWidget* window);

}  // namespace tervane_ui::world_explorer
