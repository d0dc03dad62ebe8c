// The shell's home: which presentation the home page shows, the launching and playing ones of
// games it looks away from, the hero's mode word, and the page itself (the hero band with the
// overlay over its lower part, the body below, all in the scroll area "home-scroll").
//
//   homes.set_home(next);                       // a running game's kept state comes back
//   page->show_home(homes.home(), inputs, links, wallpaper_shown());
#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "tervane_ui/hero/carousel.hpp"
#include "tervane_ui/home/launching.hpp"
#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/home/render.hpp"
#include "tervane_ui/theme/tokens.hpp"

class QScrollArea;
class QVBoxLayout;

namespace tervane_ui::shell::home_page {

using home::presentation::HomePresentation;

// The carousel's scene for a game's scene number: 0→0, 1→2, 2→3, 3→1.
std::uint8_t hero_scene(std::uint8_t scene);
// Kind 0 without a game, 1 continue, 2 launching (progress as 0..1), 3 playing (flag 1, 3.0),
// recovery kind 3, scene 4, value 0.8.
hero::hero_carousel::Mode hero_mode(const HomePresentation& home);
// max(0.56 × the viewport's height, 330 px).
int band_height(int viewport_height);
// Whether a wallpaper picture shows behind the window.
bool wallpaper_shown();

// The shown presentation and the launching or playing ones of other games.
class HomeSlots {
 public:
  // Turning away from a launching or playing game keeps it; turning back to a kept game shows
  // its live state instead of `next`.
  void set_home(HomePresentation next);
  const HomePresentation& home() const { return home_; }
  const std::map<std::string, HomePresentation, std::less<>>& background() const { return background_; }
  // One signal of a game's launch: moves the shown or the kept presentation along. A kept one
  // that stops running is handed back (and no longer kept).
  std::optional<HomePresentation> apply_signal(const std::string& game, const home::presentation::LaunchSignal& signal,
                                               home::presentation::Instant now);

 private:
  HomePresentation home_{home::presentation::Idle{}};
  std::map<std::string, HomePresentation, std::less<>> background_;
};

class HomePage final : public QWidget {
 public:
  explicit HomePage(QWidget* parent = nullptr);

  // `sections` (the places and the record, or null) go under the attention list.
  void show_home(const HomePresentation& home, const home::launching::ViewInputs& inputs,
                 const home::presentation::HomeLinks& links, bool wallpaper, QWidget* sections = nullptr);

  hero::hero_carousel::HeroCarousel& carousel() const { return *carousel_; }
  home::render::Overlay& overlay() const { return *overlay_; }
  QScrollArea& scroll() const { return *scroll_; }
  QWidget& band() const { return *band_; }
  QWidget* body() const { return body_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  // What a body without a game was built from.
  struct BodyKey {
    std::size_t state = 0;
    theme::spec::Body tokens;
    theme::tokens::ComponentTheme theme;
    std::uint32_t texts = 0;  // the language's generation
    bool operator==(const BodyKey&) const = default;
  };

  QScrollArea* scroll_ = nullptr;
  QWidget* band_ = nullptr;
  QWidget* wallpaper_column_ = nullptr;
  QWidget* body_column_ = nullptr;
  QWidget* body_ = nullptr;
  hero::hero_carousel::HeroCarousel* carousel_ = nullptr;
  home::render::Overlay* overlay_ = nullptr;
  bool wallpaper_ = false;
  std::optional<BodyKey> body_key_;  // none while the body shows a game
};

}  // namespace tervane_ui::shell::home_page
