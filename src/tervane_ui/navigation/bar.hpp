// The main window's dock: raised chips floating over the bottom of the page with back and
// forward and the page title (and the restart key of a ready update), the capsule of the six
// tabs with their lights and the activity count, and the account and game zones on the right.
// The bar keeps no state: the shell describes it as a plain `BarSpec` after every change and
// every click goes back through the callbacks that `BarSpec` carries.
//
//   bar->apply(BarSpec{.route = Route::Library, .on_route = go, .leading = {.back = back, ...}});
//
// The bar fills the width of its parent; it is wide from 1000 px. Only the chips take the
// pointer: the page beneath keeps the rest. UI thread only.
#pragma once

#include <QImage>
#include <QMargins>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_ui/route.hpp"

class QLabel;

namespace tervane_ui::kit {
class DrawnAhead;
}

namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::controls {
class Lamp;
}

namespace tervane_ui::navigation {

using route::Route;

inline constexpr int wide_from_px = 1000;
inline constexpr int bottom_gap_px = 22;

// The number on the Activity tab.
struct ActivityBadge {
  std::uint32_t count = 0;
  // Empty for 0, the number up to 99, "99+" above.
  std::string text() const;
};

struct ReadyUpdate {
  std::string version{};
  std::function<void()> restart{};
  bool game_running = false;  // a restart must wait
};

struct Leading {
  std::function<void()> back{};
  std::function<void()> forward{};
  std::optional<ReadyUpdate> update{};
  std::string title{};
  bool can_back = false;
  bool can_forward = false;
};

struct AccountChoice {
  std::string id{};  // handed to `pick`
  std::string name{};
  std::string detail{};  // the line under the name
  std::optional<QImage> portrait{};
  bool current = false;
  bool operator==(const AccountChoice&) const = default;
};

struct CurrentAccount {
  std::vector<AccountChoice> choices{};
  std::function<void(const std::string&)> pick{};
  std::function<void()> manage{};
  std::function<void()> add{};
};

struct InstanceChoice {
  std::string id{};  // handed to `pick`
  std::string name{};
  std::string version{};
  std::uint32_t seed = 0;   // of the generated cover
  std::uint8_t accent = 0;  // the cover's accent pair
  std::uint8_t loader = 0;  // 0 none, 1 Fabric, 2 Forge, 3 NeoForge, 4 Quilt
  bool operator==(const InstanceChoice&) const = default;
};

struct CurrentInstance {
  std::vector<InstanceChoice> choices{};
  std::optional<InstanceChoice> current{};
  std::function<void(const std::string&)> pick{};
  std::function<void()> create{};
};

struct BarSpec {
  Route route = Route::Home;
  ActivityBadge activity{};
  std::function<void(Route)> on_route{};
  Leading leading{};
  std::optional<CurrentAccount> account{};    // none: no account zone
  std::optional<CurrentInstance> instance{};  // none: no game zone
};

// "Vanilla" (in the current language) for 0, then Fabric, Forge, NeoForge; any other is Quilt.
std::string loader_label(std::uint8_t loader);

// The shortcut as this platform writes it ("Ctrl+1" here, "⌘1" on macOS).
std::string route_hint(Route route);
std::string back_hint();
std::string forward_hint();

class Badge;
class ChoicePopover;

// A raised panel of the bar; its box leaves room around it for the shadow.
class Chip : public QWidget {
 public:
  static constexpr QMargins shadow_room{8, 4, 8, 14};
  explicit Chip(const char* id, QWidget* parent = nullptr);
  ~Chip() override;
  // The panel itself, without the shadow's room.
  QRect panel() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Its shadows are drawn ahead of the paint, again for each size it takes before it.
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF box() const;

  std::unique_ptr<kit::DrawnAhead> ahead_;
};

class Bar : public QWidget {
 public:
  explicit Bar(QWidget* parent = nullptr) : Bar(BarSpec{}, parent) {}
  // Made showing what it is given at once, without being laid out empty first.
  explicit Bar(BarSpec spec, QWidget* parent = nullptr);

  void apply(BarSpec spec);
  const BarSpec& spec() const { return spec_; }
  bool wide() const { return width() >= wide_from_px; }
  // The height the bar takes, its shadow's room included.
  int bar_height() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A language switch repaints every window: the bar then takes its texts again.
  void paintEvent(QPaintEvent* event) override;
  // Keeps the pointer mask on the chips as their layouts move them.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  static void hide_list(ChoicePopover* list);
  ChoicePopover* made_list(ChoicePopover*& list);
  void refresh_account();
  void refresh_instance();
  void place_columns();
  void mask_to_chips();

  BarSpec spec_;
  std::uint32_t texts_generation_ = 0;
  std::uint32_t shown_ink_ = 0;  // the ink the labels were given, as ARGB: a tone switch changes it
  QWidget* column_ = nullptr;
  key::KeyButton* back_ = nullptr;
  key::KeyButton* forward_ = nullptr;
  QLabel* title_ = nullptr;
  key::KeyButton* update_ = nullptr;
  std::array<key::KeyButton*, 6> tabs_{};
  std::array<controls::Lamp*, 6> lamps_{};
  Badge* badge_ = nullptr;
  Chip* account_chip_ = nullptr;
  key::KeyButton* account_empty_ = nullptr;
  key::KeyButton* account_trigger_ = nullptr;
  QWidget* account_face_ = nullptr;
  ChoicePopover* account_list_ = nullptr;  // made with its first choices
  Chip* instance_chip_ = nullptr;
  key::KeyButton* instance_empty_ = nullptr;
  key::KeyButton* instance_trigger_ = nullptr;
  QWidget* instance_face_ = nullptr;
  ChoicePopover* instance_list_ = nullptr;  // made with its first choices
  std::vector<Chip*> chips_;
};

}  // namespace tervane_ui::navigation
