// The Discover page's own inputs: the search input, the sort and page-size selects and the
// sidebar's version search. They follow the page's state at every drawing (`sync`): the
// placeholder names the source, the sort select lists the kind's sorts, the page-size select
// and the search text show the query's. The selects report only choices the user confirms
// (`activated`), so nothing set here sends a change.
//
//   DiscoverControls controls(owner, {.typed = ..., .entered = ..., .changed = ..., .version_typed = ...});
//   controls.sync(page.state(), page.input_text());
//
// UI thread only.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/features/discover/model/query.hpp"
#include "tervane_ui/features/discover/state.hpp"

namespace tervane_ui::features::discover {

inline constexpr std::array<std::uint32_t, 6> page_size_choices{5, 10, 15, 20, 50, 100};
inline constexpr std::array<std::string_view, 5> sort_label_ids{"discover-sort-relevance", "discover-sort-downloads",
                                                                "discover-sort-follows", "discover-sort-newest",
                                                                "discover-sort-updated"};

// The sort whose label in the current language is the text; none for any other text.
std::optional<model::SortIndex> sort_of_label(std::string_view label);
// The page size the text names among the choices; none for any other text.
std::optional<std::uint32_t> page_size_of_text(std::string_view text);
// The source's display name from the state's sources, else its id.
std::string shown_source_name(const DiscoverState& state);

class DiscoverControls {
 public:
  struct Hooks {
    std::function<void(std::string)> typed;  // every edit of the search text
    std::function<void()> entered;           // Enter, with or without Ctrl
    std::function<void(model::DiscoverChange)> changed;
    std::function<void()> version_typed;
  };
  DiscoverControls(QObject* owner, Hooks hooks);
  ~DiscoverControls();
  DiscoverControls(const DiscoverControls&) = delete;
  DiscoverControls& operator=(const DiscoverControls&) = delete;

  QLineEdit* search_input() const { return search_input_; }
  QComboBox* sort_select() const { return sort_select_; }
  QComboBox* page_size_select() const { return page_size_select_; }
  QLineEdit* version_search() const { return version_search_; }
  const std::string& shown_source() const { return shown_source_; }
  const std::vector<model::SortIndex>& offered_sorts() const { return offered_sorts_; }

  // The language, the source's name, the kind's sorts with the query's, the query's page size
  // and the page's input text.
  void sync(const DiscoverState& state, const std::optional<std::string>& input);
  void search_source(std::string_view name);
  void offer_sorts(const std::vector<model::SortIndex>& sorts, model::SortIndex current);
  void show_page_size(std::uint32_t size);
  void relabel();
  // Takes the version input back from a panel about to go.
  void park_version_search();

 private:
  Hooks hooks_;
  std::string shown_source_;
  std::vector<model::SortIndex> offered_sorts_;
  QWidget parking_;  // holds the inputs while no panel shows them
  // Pages place the inputs in their panels, which may go first.
  QPointer<QLineEdit> search_input_;
  QPointer<QComboBox> sort_select_;
  QPointer<QComboBox> page_size_select_;
  QPointer<QLineEdit> version_search_;
  std::uint32_t generation_ = 0;
};

}  // namespace tervane_ui::features::discover
