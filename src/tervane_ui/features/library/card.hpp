// One game of the library as a card: its cover, name and loader, version and last play, the
// Play key, the favourite star and the more menu. The page keeps one card per game id and only
// moves it, hides it or renumbers it; the card rebuilds its insides only when its game's data
// changed, so hover and focus survive a search keystroke.
//
// A card at rest (not hovered, no focus inside) paints from a picture of itself taken just
// after the first time it was painted so (never inside a paint), and its insides stay out of painting until the pointer or the
// focus comes in: a page of cards then scrolls and filters at the cost of a list of pictures.
// A card builds its insides only once the page is about to show it (`fill`): a library of
// thousands holds one bare plate per game away from the view, not a tree of keys and labels.
//
//   auto* card = new GameCard(send);
//   card->show_card(data, 3);        // "live-card-3", "live-play-3", "live-favorite-3", ...
//
// Every request leaves through `send` as a `LiveIntent` carrying the game id. UI thread only.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "tervane_ui/kit/faceplate.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::features::library {

using SendLive = std::function<void(live::LiveIntent)>;

// A key's action that sends `intent` (nothing while `send` is empty).
std::function<void()> sending(const SendLive& send, live::LiveIntent intent);

// The card menu's entries in order: play, open, make current, collections, copy, reveal,
// export, and delete (dangerous, behind a confirmation).
std::vector<kit::MenuEntry> card_menu(const live::LibraryCard& card, const SendLive& send, QWidget* host);

class GameCard final : public kit::Faceplate {
  Q_OBJECT

 public:
  explicit GameCard(SendLive send, QWidget* parent = nullptr);

  // Shows the card at a position of the page; rebuilds the insides only when the data changed,
  // and only once they have been asked for.
  void show_card(const live::LibraryCard& card, std::size_t position);
  // Builds the insides, or brings them up to date, before the card is shown.
  void fill();
  // Whether the insides are built for the card's data.
  bool filled() const { return filled_ && !stale_; }
  const live::LibraryCard& card() const { return card_; }
  std::size_t position() const { return position_; }
  // Takes the resting picture when the card, shown and at rest, has none of its size; the page
  // calls it for the cards it brings into view, outside any paint.
  void rest();
  // Whether the card paints from its picture now.
  bool at_rest_picture() const { return !picture_.isNull() && !live_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  // Drops the picture and lets the insides paint themselves again.
  void go_live();
  bool resting() const;
  // A new position only renames the card and its keys.
  void renumber();
  // Takes the resting picture, outside any paint.
  void take_picture();

  SendLive send_;
  live::LibraryCard card_;
  std::size_t position_ = 0;
  QPointer<QWidget> play_;
  QPointer<QWidget> favorite_;
  QPointer<QWidget> more_;
  std::uint32_t texts_ = 0;  // the text generation the insides were built in
  bool filled_ = false;  // the insides have been asked for
  bool stale_ = true;    // the insides do not show `card_` yet
  QPixmap picture_;
  bool live_ = true;          // the insides paint themselves
  bool taking_picture_ = false;
  bool picture_asked_ = false;  // a picture is to be taken once the current paint is over
};

}  // namespace tervane_ui::features::library
