// The small forms of the collections: the naming rule, the name prompt (create or rename), the
// picker of a game's collections, and the two confirmations (delete a collection, delete a
// game). Each dialog opens in the window's overlay root and holds no more than its callback;
// cancelling sends nothing.
//
//   name_problem("  Mods ", {"Mods"}, std::nullopt)   // "A collection named "Mods" already exists"
//   open_name_prompt(window, {.taken = names, ...}, [](std::string name) { ... });
//
// UI thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;

namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::controls {
class Checkbox;
}

namespace tervane_ui::features::library {

// The problem with a typed collection name, in the current language; none when it is
// acceptable. Names compare byte by byte after trimming; `kept` (a rename's own name) is never
// taken.
std::optional<std::string> name_problem(std::string_view typed, const std::vector<std::string>& taken,
                                        const std::optional<std::string>& kept);

// What the picker decided: the checked collections in list order and a new one to create.
struct Membership {
  std::vector<std::string> chosen;
  std::optional<std::string> new_name;  // trimmed
  bool operator==(const Membership&) const = default;
};

// The name prompt: a text field under a title, the problem line, cancel and confirm keys.
class NamePrompt final : public QWidget {
 public:
  struct Spec {
    std::optional<std::string> current;  // the initial text; also the one name a rename may keep
    std::vector<std::string> taken;
    std::string title;
    std::string confirm;
  };
  NamePrompt(Spec spec, std::function<void(std::string)> submit);

  // The trimmed name, or the problem in the current language.
  std::expected<std::string, std::string> name() const;
  // Submits and closes with an acceptable name; otherwise shows the problem and stays.
  void confirm();
  // The text the empty field shows ("collection-name-placeholder" until set).
  void set_placeholder(std::string_view text);
  QLineEdit* field() const { return field_; }
  QLabel* problem() const { return problem_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Spec spec_;
  std::function<void(std::string)> submit_;
  QLineEdit* field_ = nullptr;
  QLabel* problem_ = nullptr;
};

// The picker of a game's collections: one check box per collection and a field for a new one.
class CollectionPicker final : public QWidget {
 public:
  // (collection name, the game is a member) in the collections' order.
  CollectionPicker(std::vector<std::pair<std::string, bool>> rows, std::function<void(Membership)> submit);

  // The membership, or the new name's problem in the current language.
  std::expected<Membership, std::string> membership() const;
  void confirm();
  QLineEdit* field() const { return field_; }
  QLabel* problem() const { return problem_; }
  const std::vector<controls::Checkbox*>& boxes() const { return boxes_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void apply_box(std::size_t index);

  std::vector<std::pair<std::string, bool>> rows_;
  std::function<void(Membership)> submit_;
  std::vector<controls::Checkbox*> boxes_;
  std::vector<bool> checked_;
  QLineEdit* field_ = nullptr;
  QLabel* problem_ = nullptr;
};

// Open the forms in the window's overlay root; nothing opens in a window without one.
// The prompt shown, or null (and nothing shown) when the window has no overlay root.
NamePrompt* open_name_prompt(QWidget* window, NamePrompt::Spec spec, std::function<void(std::string)> submit);
void open_collection_picker(QWidget* window, std::vector<std::pair<std::string, bool>> rows,
                            std::function<void(Membership)> submit);
// "Delete collection "{name}"?" with "collection-delete-body"; confirming runs `confirmed`.
void confirm_collection_delete(QWidget* window, const std::string& name, const std::function<void()>& confirmed);
// "Delete {name}?" with "game-delete-body"; confirming runs `confirmed`.
void confirm_game_delete(QWidget* window, const std::string& name, const std::function<void()>& confirmed);

}  // namespace tervane_ui::features::library
