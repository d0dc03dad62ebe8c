/*
 * Holds the state behind one opened project and announces its changes. Inputs and user actions
 * write to the members and end in redraw, which emits changed; the const queries then work out
 * what to show from the stored values. Tab and viewer indices can outlive the detail they were
 * chosen for, so the queries check them against the loaded detail and leave the stored value
 * alone. Work for the owner goes out through send, and a body translation comes back through
 * set_translation or translation_stopped with the generation it was asked with.
 */
#include "tervane_ui/features/discover/project_detail/project_detail_view.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "tervane_core/content/fitting.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::discover::project_detail {
namespace {

// An empty list on either side gives false, so a version that names no loaders fails as soon as a
// loader filter is set.
bool shares_one(const std::vector<std::string>& have, const std::vector<std::string>& wanted) {
  return std::ranges::any_of(have, [&](const std::string& text) { return std::ranges::find(wanted, text) != wanted.end(); });
}

// Erasing the match or appending keeps the rest in the order switched on, and a value never enters
// twice this way.
template <class T>
void toggle(std::vector<T>& list, const T& value) {
  if (auto at = std::ranges::find(list, value); at != list.end()) {
    list.erase(at);
  } else {
    list.push_back(value);
  }
}

}  // namespace

// The pointer is borrowed from the state's shared_ptr, so it must not be kept past the next
// set_state.
const ProjectDetail* DetailState::loaded() const {
  const auto* loaded = std::get_if<Loaded>(&value);
  return loaded ? loaded->detail.get() : nullptr;
}

// One match within a list is enough, but each list that is set must match: channels {Beta, Alpha}
// turn a Release away whatever its game versions are.
bool VersionFilters::admits(const Version& version) const {
  if (!channels.empty() && std::ranges::find(channels, version.channel) == channels.end()) return false;
  if (!game_versions.empty() && !shares_one(version.game_versions, game_versions)) return false;
  if (!loaders.empty() && !shares_one(version.loaders, loaders)) return false;
  return true;
}

// The generations go up instead of back to zero, so a number already handed out cannot match
// again. translate_enabled stays, as it is a setting and not a result.
void DetailTranslation::reset() {
  ++summary_generation;
  summary.reset();
  ++body_generation;
  translating = false;
  body.reset();
  body_partial = false;
  translation_failed = false;
  showing_translation = false;
}

ProjectDetailView::ProjectDetailView(std::string title, std::string page_url, IntentSink on_intent)
    : title_(std::move(title)), page_url_(std::move(page_url)), on_intent_(std::move(on_intent)) {}

void ProjectDetailView::redraw() {
  ++redraws_;
  emit changed();
}

void ProjectDetailView::set_state(DetailState state) {
  translation_.reset();
  // The texts are copied here, before the state is moved from below. A loading or failed state has
  // no detail and leaves the earlier title, link and source name standing.
  if (const auto* detail = state.loaded()) {
    title_ = detail->project.title;
    page_url_ = detail->project.page_url;
    source_name_ = detail->source_name;
  }
  state_ = std::move(state);
  // Must follow the assignment to state_, because prefilter reads the stored detail.
  prefilter();
  redraw();
}

void ProjectDetailView::set_game_tags(std::vector<GameVersionTag> tags) {
  if (tags == game_tags_) return;
  game_tags_ = std::move(tags);
  redraw();
}

void ProjectDetailView::set_target(std::optional<InstallTarget> target) {
  target_ = std::move(target);
  prefilter();
  redraw();
}

void ProjectDetailView::set_installed(std::map<std::string, InstalledProject> installed) {
  if (installed == installed_) return;
  installed_ = std::move(installed);
  redraw();
}

void ProjectDetailView::set_installing(bool installing) {
  if (installing == installing_) return;
  installing_ = installing;
  redraw();
}

void ProjectDetailView::set_translate(bool enabled) {
  if (enabled == translation_.translate_enabled) return;
  // Runs only after the equality check above, so handing in the same setting again does not throw
  // away a finished translation.
  translation_.reset();
  translation_.translate_enabled = enabled;
  redraw();
}

// Needs both a loaded detail and a browsed target, which may come in either order, so set_state
// and set_target both call it. The flag is raised only once both are there; after that, filters
// the user cleared are not filled in again.
void ProjectDetailView::prefilter() {
  const auto* detail = state_.loaded();
  if (detail == nullptr || !target_ || prefiltered_ || !target_->browsing) return;
  prefiltered_ = true;
  filters_.game_versions = {target_->game_version};
  if (detail->project.kind == ProjectKind::mod) {
    // A loader without a name leaves the loader filter as it was, as the tests show for Vanilla.
    if (auto name = tervane_core::content::loader_name(target_->loader)) filters_.loaders = {std::string(*name)};
  }
}

void ProjectDetailView::filters_changed() {
  // The page counts through the filtered list, so an old page number means nothing once the
  // filters differ.
  versions_page_ = 0;
  redraw();
}

void ProjectDetailView::select_tab(std::size_t index) {
  // tabs() holds at least two entries, so the subtraction cannot wrap. Index 7 becomes 2 with a
  // gallery and 1 without.
  tab_ = std::min(index, tabs().size() - 1);
  redraw();
}

void ProjectDetailView::toggle_channel(ReleaseChannel channel) {
  toggle(filters_.channels, channel);
  filters_changed();
}

void ProjectDetailView::toggle_loader(const std::string& loader) {
  toggle(filters_.loaders, loader);
  filters_changed();
}

void ProjectDetailView::pick_game_version(const std::string& version) {
  if (std::ranges::find(filters_.game_versions, version) == filters_.game_versions.end()) {
    filters_.game_versions.push_back(version);
  }
  filters_changed();
}

void ProjectDetailView::drop_game_version(const std::string& version) {
  std::erase(filters_.game_versions, version);
  filters_changed();
}

void ProjectDetailView::clear_filters() {
  filters_ = {};
  filters_changed();
}

void ProjectDetailView::show_versions_page(std::size_t page) {
  versions_page_ = page;
  redraw();
}

void ProjectDetailView::open_picture(std::size_t index) {
  viewer_ = index;
  redraw();
}

void ProjectDetailView::previous_picture(std::size_t shown, std::size_t count) {
  if (count == 0) return;
  // Adding count before taking 1 away keeps the unsigned value from wrapping below zero: picture 0
  // of 5 gives (0 + 5 - 1) % 5 = 4.
  viewer_ = (shown + count - 1) % count;
  redraw();
}

void ProjectDetailView::next_picture(std::size_t shown, std::size_t count) {
  if (count == 0) return;
  viewer_ = (shown + 1) % count;
  redraw();
}

void ProjectDetailView::close_picture() {
  viewer_.reset();
  redraw();
}

void ProjectDetailView::send(const DetailIntent& intent, QWidget* window) const {
  // Calling an empty std::function throws, so a view built without a sink drops its intents here.
  if (on_intent_) on_intent_(intent, window);
}

std::optional<SummaryQuery> ProjectDetailView::summary_query() const {
  const auto* detail = state_.loaded();
  if (!translation_.translate_enabled || detail == nullptr) return std::nullopt;
  return SummaryQuery{.source = detail->source,
                      .project_id = detail->project.id,
                      .summary = detail->project.summary,
                      .generation = translation_.summary_generation};
}

void ProjectDetailView::set_summary_translation(const SummaryQuery& query, std::optional<std::string> answer) {
  const auto now = summary_query();
  // Compares source, project, summary text and generation together; an answer that differs in one
  // of them belongs to an earlier question.
  if (!now || *now != query) return;
  translation_.summary = std::move(answer);
  redraw();
}

// The returned view points into the loaded detail and is valid only while that detail lives.
std::pair<std::string_view, TextFormat> ProjectDetailView::about_text() const {
  const auto* detail = state_.loaded();
  if (detail == nullptr) return {{}, TextFormat::Markdown};
  const auto& project = detail->project;
  // A blank body stands in with the summary, drawn in the body's format.
  if (tervane_text::is_blank(project.body)) return {project.summary, project.format};
  return {project.body, project.format};
}

void ProjectDetailView::toggle_translation(QWidget* window) {
  auto& t = translation_;
  if (!t.translate_enabled || t.translating) return;
  if (t.showing_translation) {
    t.showing_translation = false;  // the translation stays for the next look
    redraw();
    return;
  }
  const auto* detail = state_.loaded();
  if (detail == nullptr) return;
  const auto& project = detail->project;
  const bool blank = tervane_text::is_blank(project.body);
  DetailIntent::Translate ask{.source = detail->source,
                              .project_id = project.id,
                              .text = blank ? project.summary : project.body,
                              .generation = ++t.body_generation,
                              .format = blank ? TextFormat::Markdown : project.format};
  // Set before the intent leaves, so that a sink which answers within the call still passes
  // awaits_body.
  t.translating = true;
  t.translation_failed = false;
  send({std::move(ask)}, window);
  redraw();
}

bool ProjectDetailView::awaits_body(std::uint64_t generation) const {
  return translation_.translate_enabled && translation_.translating && translation_.body_generation == generation;
}

void ProjectDetailView::set_translation(std::uint64_t generation,
                                        std::expected<TranslatedDocument, TranslationError> answer) {
  if (!awaits_body(generation)) return;
  auto& t = translation_;
  t.translating = false;
  if (answer) {
    t.body = std::move(answer->html);
    t.body_partial = answer->partial;
    t.translation_failed = false;
    t.showing_translation = true;
  } else if (answer.error().kind() == TranslationError::Kind::Disabled) {
    // Translation being switched off is no failure to report: the original is shown, without a
    // toast or the retry label.
    t.translation_failed = false;
    t.showing_translation = false;
  } else {
    t.translation_failed = true;
    t.showing_translation = false;
    toast::post(toast::Toast::error(i18n::said("translation-failed")).technical(answer.error().message()));
  }
  redraw();
}

// The failure flag was cleared when the request was made, so the key goes back to its first label
// and not to retry.
void ProjectDetailView::translation_stopped(std::uint64_t generation) {
  if (!awaits_body(generation)) return;
  translation_.translating = false;
  redraw();
}

std::string_view ProjectDetailView::translate_label_id() const {
  const auto& t = translation_;
  // The order matters: a running request hides the other two flags.
  if (t.translating) return "translation-loading";
  if (t.showing_translation) return "translation-original";
  if (t.translation_failed) return "translation-retry";
  return "translation-action";
}

std::vector<std::string_view> ProjectDetailView::tabs() const {
  std::vector<std::string_view> out{"project-tab-about", "project-tab-versions"};
  const auto* detail = state_.loaded();
  // The gallery comes last, so the indices of the other two tabs hold with or without pictures.
  if (detail != nullptr && !detail->project.gallery.empty()) out.emplace_back("project-tab-gallery");
  return out;
}

std::size_t ProjectDetailView::shown_tab() const { return std::min(tab_, tabs().size() - 1); }

std::vector<std::string> ProjectDetailView::pickable_versions() const {
  std::vector<std::string> out;
  const auto* detail = state_.loaded();
  if (detail == nullptr) return out;
  for (const auto& version : detail->versions) {
    for (const auto& game : version.game_versions) {
      if (std::ranges::find(out, game) == out.end()) out.push_back(game);
    }
  }
  // A version's rank is its place among the tags; one without a tag gets the largest value and
  // goes to the end. With tags 1.20, 1.19 the list 1.19, b1.7.3, 1.20 ranks 1, max, 0 and becomes
  // 1.20, 1.19, b1.7.3. The stable sort keeps untagged versions in order of appearance.
  const auto rank = [&](const std::string& text) {
    auto at = std::ranges::find(game_tags_, text, &GameVersionTag::version);
    return at == game_tags_.end() ? std::numeric_limits<std::size_t>::max()
                                  : static_cast<std::size_t>(at - game_tags_.begin());
  };
  std::ranges::stable_sort(out, {}, rank);
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> ProjectDetailView::viewer_picture() const {
  const auto* detail = state_.loaded();
  if (!viewer_ || detail == nullptr || *viewer_ >= detail->project.gallery.size()) return std::nullopt;
  return std::pair{*viewer_, detail->project.gallery.size()};
}

bool ProjectDetailView::refill_picker(std::size_t count) {
  // A list that changes content but keeps its length is not put in again.
  if (picker_.filled == count) return false;
  picker_.filled = count;
  return true;
}

}  // namespace tervane_ui::features::discover::project_detail
