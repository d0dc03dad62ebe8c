/*
 * Holds the UI language and hands out message texts in it. text() looks in a cache keyed by
 * language and id, and on a miss formats through the loader, which asks the applied language's
 * indexed catalogue and then the Chinese one; texts() caches whole lists in the same way and is
 * built on text(). apply_language() loads the catalogue before it changes the shared language.
 * Cache entries are never removed, so the views given out stay valid across language changes.
 */
#include "tervane_ui/i18n/texts.hpp"

#include <QApplication>
#include <QLocale>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "tervane_text/characters.hpp"
#include "tervane_ui/embedded.hpp"

namespace tervane_ui::i18n {

namespace {

// Matches neither Locale value (0 and 1), so the first apply_language always goes through, even
// for Chinese, while current_locale() already answers ZhCn.
constexpr std::uint8_t nothing_applied = 0xFF;

// The applied language; written only by apply_language on the UI thread.
std::atomic<std::uint8_t> current{nothing_applied};
std::atomic<std::uint32_t> changes{0};

Locale current_locale() { return current.load() == static_cast<std::uint8_t>(Locale::En) ? Locale::En : Locale::ZhCn; }

// Each catalogue is indexed on first use and its messages read as they are asked for; the
// catalogue of a language never shown or fallen back to is never read. They are embedded (the
// tests read them whole), so a missing or broken catalogue is a defect.
const fluent::Resource& resource(Locale locale) {
  auto index = [](Locale which) {
    std::string path = fmt::format("{}/tervane-ui.ftl", tag_of(which));
    auto text = Catalogs::load(path);
    if (!text) {
      std::fprintf(stderr, "the catalogue %s is not embedded\n", path.c_str());
      std::abort();
    }
    auto indexed = fluent::Resource::index(*text, tag_of(which));
    if (!indexed) {
      std::fprintf(stderr, "the catalogue %s does not parse: %s\n", path.c_str(), indexed.error().c_str());
      std::abort();
    }
    return std::move(*indexed);
  };
  // Each language has its own function-local static, so asking for one doesn't load the other, and
  // threads arriving together wait for a single initialisation.
  if (locale == Locale::ZhCn) {
    static const fluent::Resource zh = index(Locale::ZhCn);
    return zh;
  }
  static const fluent::Resource en = index(Locale::En);
  return en;
}

// The loader's language; the loader formats in it, then in Simplified Chinese.
std::atomic<std::uint8_t> loader_locale{static_cast<std::uint8_t>(Locale::ZhCn)};

struct TextKey {
  Locale locale;
  std::string id;
};
// Lets find() look up an id without first copying it into a string; the owning TextKey is built
// only for an insertion.
struct TextKeyView {
  Locale locale;
  std::string_view id;
};
// A stored key and a view of it must hash alike or find() would miss, so the owning form goes
// through the view. ZhCn adds 0 and En adds 1, which sets apart the same id in two languages.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(const TextKeyView& k) const {
    return std::hash<std::string_view>{}(k.id) * 31 + static_cast<std::size_t>(k.locale);
  }
  std::size_t operator()(const TextKey& k) const { return (*this)(TextKeyView{k.locale, k.id}); }
};
struct TextEq {
  using is_transparent = void;
  static TextKeyView view(const TextKey& k) { return {k.locale, k.id}; }
  static TextKeyView view(const TextKeyView& k) { return k; }
  bool operator()(const auto& a, const auto& b) const {
    TextKeyView x = view(a);
    TextKeyView y = view(b);
    return x.locale == y.locale && x.id == y.id;
  }
};

// Texts handed out are never removed: callers keep the views.
struct TextCache {
  std::shared_mutex lock;
  std::unordered_map<TextKey, std::unique_ptr<const std::string>, TextHash, TextEq> texts;  // guarded by lock
};

TextCache& text_cache() {
  static TextCache cache;
  return cache;
}

struct ListKey {
  Locale locale;
  std::vector<std::string> ids;
};
struct ListKeyView {
  Locale locale;
  std::span<const std::string_view> ids;
};
// The hash starts from the locale and folds in the ids one by one, so their order counts. Strings
// and views go through the same string_view hash, which a look-up by ListKeyView depends on.
struct ListHash {
  using is_transparent = void;
  template <class Ids>
  static std::size_t hash(Locale locale, const Ids& ids) {
    std::size_t h = static_cast<std::size_t>(locale);
    for (const auto& id : ids) h = h * 1099511628211u ^ std::hash<std::string_view>{}(id);
    return h;
  }
  std::size_t operator()(const ListKey& k) const { return hash(k.locale, k.ids); }
  std::size_t operator()(const ListKeyView& k) const { return hash(k.locale, k.ids); }
};
struct ListEq {
  using is_transparent = void;
  // The four-iterator form compares lengths too, so a list doesn't equal a longer one that begins
  // with it.
  template <class A, class B>
  static bool same(const A& a, const B& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](std::string_view x, std::string_view y) { return x == y; });
  }
  bool operator()(const ListKey& a, const ListKey& b) const { return a.locale == b.locale && same(a.ids, b.ids); }
  bool operator()(const ListKeyView& a, const ListKey& b) const { return a.locale == b.locale && same(a.ids, b.ids); }
  bool operator()(const ListKey& a, const ListKeyView& b) const { return a.locale == b.locale && same(a.ids, b.ids); }
};

struct ListCache {
  std::shared_mutex lock;
  // The views point into the strings of the text cache, so they hold only as long as that cache
  // removes nothing.
  std::unordered_map<ListKey, std::unique_ptr<const std::vector<std::string_view>>, ListHash, ListEq>
      lists;  // guarded by lock
};

ListCache& list_cache() {
  static ListCache cache;
  return cache;
}

std::vector<std::string> system_languages() {
  std::vector<std::string> tags;
  for (const QString& tag : QLocale::system().uiLanguages()) tags.push_back(tag.toStdString());
  return tags;
}

}  // namespace

std::string_view tag_of(Locale locale) { return locale == Locale::En ? "en" : "zh-CN"; }

Locale locale_of(Language choice, std::span<const std::string> preferred) {
  if (choice == Language::SimplifiedChinese) return Locale::ZhCn;
  if (choice == Language::English) return Locale::En;
  for (const std::string& tag : preferred) {
    // Only the part before the first - or _ is compared, and as a whole: zh-Hant-TW gives zh, and
    // eng doesn't count as en. Without a separator find_first_of gives npos and substr keeps the
    // whole tag.
    std::string_view language = std::string_view(tag).substr(0, tag.find_first_of("-_"));
    if (tervane_text::equals_ignoring_ascii_case(language, "zh")) return Locale::ZhCn;
    if (tervane_text::equals_ignoring_ascii_case(language, "en")) return Locale::En;
  }
  return Locale::ZhCn;
}

Locale locale_of(Language choice) {
  if (choice != Language::System) return locale_of(choice, {});
  std::vector<std::string> tags = system_languages();
  return locale_of(choice, tags);
}

std::vector<std::string_view> Catalogs::paths() {
  std::vector<std::string_view> paths;
  for (const embedded::File& file : embedded::catalog_files()) paths.push_back(file.path);
  return paths;
}

std::optional<std::string_view> Catalogs::load(std::string_view path) {
  std::string forward(path);
  std::replace(forward.begin(), forward.end(), '\\', '/');
  for (const embedded::File& file : embedded::catalog_files()) {
    if (file.path == forward) return file.text();
  }
  return std::nullopt;
}

Locale Loader::locale() const { return static_cast<Locale>(loader_locale.load()); }

// The Chinese catalogue is asked first, so the English one is loaded here only for an id Chinese
// lacks.
bool Loader::has(std::string_view id) const { return resource(Locale::ZhCn).has(id) || resource(Locale::En).has(id); }

std::string Loader::format(std::string_view id, const Args& args) const {
  Locale language = locale();
  for (Locale which : {language, Locale::ZhCn}) {
    // Only a message without a value moves on to the next catalogue; one formatted with errors is
    // logged and returned as far as it got. With Chinese applied both rounds ask the same
    // catalogue.
    if (auto formatted = resource(which).format(id, args)) {
      if (!formatted->errors.empty()) {
        spdlog::error("text \"{}\" in {} could not be formatted fully: {}", id, tag_of(which),
                      fmt::join(formatted->errors, "; "));
      }
      return std::move(formatted->text);
    }
  }
  spdlog::error("no text \"{}\" in {} or zh-CN", id, tag_of(language));
  return fmt::format("No localization for id: \"{}\"", id);
}

const Loader& current_loader() {
  static const Loader loader;
  return loader;
}

Locale locale() { return current_locale(); }

std::uint32_t generation() { return changes.load(); }

void parse_catalogue(Locale locale) { (void)resource(locale); }

void apply_language(Language choice, std::span<const std::string> preferred) {
  Locale next = locale_of(choice, preferred);
  if (current.load() == static_cast<std::uint8_t>(next)) return;
  // Parse before switching, so that look-ups never meet a half-loaded catalogue.
  (void)resource(next);
  loader_locale.store(static_cast<std::uint8_t>(next));
  current.store(static_cast<std::uint8_t>(next));
  // Raised after both stores, so code that sees the new count also reads the new language.
  changes.fetch_add(1);
  QLocale::setDefault(QLocale(QString::fromUtf8(tag_of(next).data(), static_cast<qsizetype>(tag_of(next).size()))));
  // The cast gives null when there is no application or it is one without widgets, and then there
  // are no windows to redraw.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    for (QWidget* window : QApplication::topLevelWidgets()) window->update();
  }
}

void apply_language(Language choice) {
  std::vector<std::string> tags = choice == Language::System ? system_languages() : std::vector<std::string>{};
  apply_language(choice, tags);
}

std::string_view text(std::string_view id) {
  TextCache& cache = text_cache();
  Locale language = current_locale();
  {
    std::shared_lock guard(cache.lock);
    auto it = cache.texts.find(TextKeyView{language, id});
    if (it != cache.texts.end()) return *it->second;
  }
  // Formatted outside the lock; of two threads missing together, the first insertion wins.
  auto formatted = std::make_unique<const std::string>(current_loader().format(id));
  std::unique_lock guard(cache.lock);
  // try_emplace leaves an existing entry alone, so the thread that comes second drops its own
  // string and returns the first one's, and both callers hold the same address.
  auto [it, inserted] = cache.texts.try_emplace(TextKey{language, std::string(id)}, std::move(formatted));
  return *it->second;
}

std::span<const std::string_view> texts(std::span<const std::string_view> ids) {
  ListCache& cache = list_cache();
  Locale language = current_locale();
  {
    std::shared_lock guard(cache.lock);
    auto it = cache.lists.find(ListKeyView{language, ids});
    if (it != cache.lists.end()) return *it->second;
  }
  auto list = std::make_unique<std::vector<std::string_view>>();
  // Runs without the list lock, as text() takes its own lock and may format. The key below copies
  // the ids into strings, since the caller's span may not outlive the call.
  for (std::string_view id : ids) list->push_back(text(id));
  std::unique_lock guard(cache.lock);
  auto [it, inserted] = cache.lists.try_emplace(ListKey{language, {ids.begin(), ids.end()}}, std::move(list));
  return *it->second;
}

}  // namespace tervane_ui::i18n
