// One opened catalogue project: its load state, the game installs go into, what that game has
// installed, the Versions tab's filters and page, the selected tab and the open picture. Its
// widget draws it again after every `changed`; every action that needs the core leaves as a
// `DetailIntent` through the sink its owner (the Discover page) gave it.
//
//   auto view = std::make_shared<ProjectDetailView>(project_id, "", sink);   // title = the id
//   view->set_state({DetailState::Loaded{detail}});                          // title, link, source
//   view->toggle_loader("fabric");                                           // back to page 0
//
// The shell's history holds views strongly, the page weakly. UI thread only.
#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/model.hpp"
#include "tervane_core/instances/instance_record.hpp"

class QWidget;

namespace tervane_ui::features::discover::project_detail {

using tervane_core::content::GameVersionTag;
using tervane_core::content::ProjectKind;
using tervane_core::content::ReleaseChannel;
using tervane_core::content::TextFormat;
using tervane_core::content::Version;
using tervane_core::content::installed::InstalledProject;
using tervane_core::content::installed::ProjectDetail;

// The game installs from a view go into.
struct InstallTarget {
  std::string name;
  std::string game_version;
  bool browsing = false;  // the game the Discover page browses for: only then are filters preset
  tervane_core::instances::Loader loader = tervane_core::instances::Loader::Vanilla;
  bool operator==(const InstallTarget&) const = default;
};

struct DetailState {
  struct Loading {};
  struct Failed {
    std::string text;
  };
  struct Loaded {
    std::shared_ptr<const ProjectDetail> detail;
  };
  std::variant<Loading, Failed, Loaded> value;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  // The detail of a loaded state; null otherwise.
  const ProjectDetail* loaded() const;
};

// What a view asks its owner to do.
struct DetailIntent {
  struct Install {
    std::string title;
    std::optional<std::string> version;  // none: the newest that fits the game
  };
  struct SaveAs {
    std::string version;
    std::string file_name;
    std::string title;
  };
  struct Switch {
    std::string file;
    std::string version;
    std::string title;
  };
  struct Translate {
    std::string source;
    std::string project_id;
    std::string text;
    std::uint64_t generation = 0;
    TextFormat format = TextFormat::Markdown;
  };
  std::variant<Install, SaveAs, Switch, Translate> value;
};

// The Versions tab's filters; an empty list sets no condition. Texts compare exactly.
struct VersionFilters {
  std::vector<ReleaseChannel> channels;    // in the order switched on
  std::vector<std::string> game_versions;  // in the order added
  std::vector<std::string> loaders;        // in the order switched on

  bool admits(const Version& version) const;
  bool empty() const { return channels.empty() && game_versions.empty() && loaders.empty(); }
  bool operator==(const VersionFilters&) const = default;
};

using tervane_core::content::translation::TranslatedDocument;
using tervane_core::content::translation::TranslationError;

// The summary and body translations: the summary arrives by itself while translation is on,
// the body when the translate key asks for it. Two generations stamp the requests, so an answer
// for an earlier load, switch or click is dropped.
struct DetailTranslation {
  std::uint64_t summary_generation = 0;
  std::uint64_t body_generation = 0;
  std::optional<std::string> summary;
  std::optional<std::string> body;
  bool body_partial = false;
  bool translate_enabled = false;
  bool translating = false;
  bool translation_failed = false;
  bool showing_translation = false;

  // Every translation in flight goes stale; nothing translated stays.
  void reset();
};

// What one summary request was for; its answer is kept only while the view would ask the same.
struct SummaryQuery {
  std::string source;
  std::string project_id;
  std::string summary;
  std::uint64_t generation = 0;
  bool operator==(const SummaryQuery&) const = default;
};

// The game-version select's bookkeeping: how many items it was last filled with.
struct Picker {
  std::optional<std::size_t> filled;
};

inline constexpr std::size_t versions_per_page = 20;

class ProjectDetailView final : public QObject {
  Q_OBJECT

 public:
  using IntentSink = std::function<void(const DetailIntent&, QWidget* window)>;

  ProjectDetailView(std::string title, std::string page_url, IntentSink on_intent);

  // --- what the page and the shell hand in; each redraws when something changed ---
  // Title, link and source name follow a loaded detail; every translation goes stale.
  void set_state(DetailState state);
  void set_game_tags(std::vector<GameVersionTag> tags);
  void set_target(std::optional<InstallTarget> target);
  void set_installed(std::map<std::string, InstalledProject> installed);
  void set_installing(bool installing);
  void set_translate(bool enabled);

  // --- the user's choices ---
  // The tab strip and the start switch: clamped to the offered tabs when stored.
  void select_tab(std::size_t index);
  void toggle_channel(ReleaseChannel channel);
  void toggle_loader(const std::string& loader);
  // The select adds only: a version already chosen stays, but the list still goes to page 0.
  void pick_game_version(const std::string& version);
  void drop_game_version(const std::string& version);
  void clear_filters();
  void show_versions_page(std::size_t page);
  void open_picture(std::size_t index);
  // From the draw's picture h of n: wrap around both ways.
  void previous_picture(std::size_t shown, std::size_t count);
  void next_picture(std::size_t shown, std::size_t count);
  void close_picture();
  // Hands the intent to the owner.
  void send(const DetailIntent& intent, QWidget* window) const;

  // --- translation ---
  // What the summary request would carry now; none unless translation is on and loaded.
  std::optional<SummaryQuery> summary_query() const;
  // Kept only when `query` is still the view's current one; an absent answer clears it.
  void set_summary_translation(const SummaryQuery& query, std::optional<std::string> answer);
  // The translate key: asks for the body (the summary when the body is blank), shows the
  // original again, or retries; a click while translating does nothing.
  void toggle_translation(QWidget* window);
  // A body answer for `generation`: taken only while the view still waits for it. Errors other
  // than `Disabled` post "translation-failed" with the error's text as details.
  void set_translation(std::uint64_t generation, std::expected<TranslatedDocument, TranslationError> answer);
  // The request for `generation` ended without an answer (nobody waited any more, or it could
  // not be sent): the key is free again, with nothing posted.
  void translation_stopped(std::uint64_t generation);
  // Whether the view waits for the body answer of `generation`.
  bool awaits_body(std::uint64_t generation) const;
  // The translate key's words.
  std::string_view translate_label_id() const;
  // The About text: the project's body, or its summary when the body is blank.
  std::pair<std::string_view, TextFormat> about_text() const;

  // Presets the filters for the browsed game, once per view.
  void prefilter();

  // --- what the drawing reads ---
  // The tab label ids: About and Versions, and Gallery for a loaded project with pictures.
  std::vector<std::string_view> tabs() const;
  // The tab shown: the stored one clamped to the offered tabs.
  std::size_t shown_tab() const;
  // The game versions of the versions, first appearance, ordered by the source's tags.
  std::vector<std::string> pickable_versions() const;
  // The picture open in the viewer and the gallery's size; none when nothing is drawn.
  std::optional<std::pair<std::size_t, std::size_t>> viewer_picture() const;
  // Whether the select must be filled again with `count` items; records it when so.
  bool refill_picker(std::size_t count);

  const DetailState& state() const { return state_; }
  const std::string& title() const { return title_; }
  const std::string& page_url() const { return page_url_; }
  const std::string& source_name() const { return source_name_; }
  const std::vector<GameVersionTag>& game_tags() const { return game_tags_; }
  const VersionFilters& filters() const { return filters_; }
  std::size_t versions_page() const { return versions_page_; }
  const std::optional<InstallTarget>& target() const { return target_; }
  const DetailTranslation& translation() const { return translation_; }
  std::size_t tab() const { return tab_; }
  const std::map<std::string, InstalledProject>& installed() const { return installed_; }
  bool installing() const { return installing_; }
  bool prefiltered() const { return prefiltered_; }
  std::optional<std::size_t> viewer() const { return viewer_; }
  std::uint64_t redraws() const { return redraws_; }

 signals:
  void changed();

 private:
  void redraw();
  void filters_changed();

  std::optional<std::size_t> viewer_;
  std::vector<GameVersionTag> game_tags_;
  VersionFilters filters_;
  std::size_t versions_page_ = 0;
  std::optional<InstallTarget> target_;
  DetailTranslation translation_;
  DetailState state_;
  Picker picker_;
  std::string title_;
  std::string page_url_;
  std::string source_name_;
  IntentSink on_intent_;
  std::size_t tab_ = 0;
  std::map<std::string, InstalledProject> installed_;
  bool installing_ = false;
  bool prefiltered_ = false;
  std::uint64_t redraws_ = 0;
};

// The element ids of the tabs, in order.
inline constexpr std::size_t about_tab = 0;
inline constexpr std::size_t versions_tab = 1;
inline constexpr std::size_t gallery_tab = 2;

}  // namespace tervane_ui::features::discover::project_detail
