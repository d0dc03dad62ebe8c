// The detail view's translation record: which answers it takes, what the translate key sends
// and says, and what the About tab shows.
#include <QLabel>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "tervane_ui/features/discover/project_detail/detail_page.hpp"
#include "tervane_ui/features/discover/project_detail/detail_test_support.hpp"
#include "tervane_ui/features/discover/project_detail/project_detail_view.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/rich_text.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert an optional before reading it
namespace tervane_ui::features::discover::project_detail {
namespace translation_state_test {

using testing::core_detail;

class TranslationState : public ::testing::Test {
 protected:
  void SetUp() override {
    tervane_ui::testing::test_app();
    i18n::apply_language(i18n::Language::English);
    toast::posted().take_all();
    view_.set_translate(true);
  }
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }

  void load(const std::string& body, TextFormat format = TextFormat::Markdown) {
    auto detail = std::const_pointer_cast<ProjectDetail>(core_detail(1, 0));
    detail->project.body = body;
    detail->project.format = format;
    view_.set_state({DetailState::Loaded{detail}});
  }
  // Clicks the key; the body request it sent, if any.
  std::optional<DetailIntent::Translate> click() {
    const auto before = sent_.size();
    view_.toggle_translation(nullptr);
    if (sent_.size() == before) return std::nullopt;
    return std::get<DetailIntent::Translate>(sent_.back().value);
  }

  // The rich-text view under a name, or null.
  static kit::RichTextView* text_of(const DetailPage& page, const char* name) {
    return dynamic_cast<kit::RichTextView*>(page.findChild<QTextBrowser*>(QString::fromLatin1(name)));
  }

  std::vector<DetailIntent> sent_;
  ProjectDetailView view_{"sodium", "", [this](const DetailIntent& intent, QWidget*) { sent_.push_back(intent); }};
};

TEST_F(TranslationState, TheKeyWalksThroughItsStatesAndTwoClicksSendOneRequest) {
  load("# Sodium\n\nFast.");
  EXPECT_EQ(view_.translate_label_id(), "translation-action");
  auto ask = click();
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->text, "# Sodium\n\nFast.");
  EXPECT_EQ(ask->source, "tervane.modrinth");
  EXPECT_EQ(view_.translate_label_id(), "translation-loading");
  EXPECT_FALSE(click());  // ignored while it translates

  // A network error: the key offers a retry, the toast carries the error's text.
  view_.set_translation(ask->generation, std::unexpected(TranslationError::network()));
  EXPECT_EQ(view_.translate_label_id(), "translation-retry");
  auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::said("translation-failed"));
  EXPECT_EQ(toasts[0].technical_details, "translation: Network");

  ask = click();
  ASSERT_TRUE(ask);
  view_.set_translation(ask->generation, TranslatedDocument{"<p>译</p>", false});
  EXPECT_EQ(view_.translate_label_id(), "translation-original");
  EXPECT_TRUE(view_.translation().showing_translation);
  EXPECT_FALSE(click());  // back to the original, translation kept, nothing sent
  EXPECT_EQ(view_.translate_label_id(), "translation-action");
  EXPECT_EQ(view_.translation().body, "<p>译</p>");

  // Disabled fails quietly.
  ask = click();
  ASSERT_TRUE(ask);
  view_.set_translation(ask->generation, std::unexpected(TranslationError::disabled()));
  EXPECT_EQ(view_.translate_label_id(), "translation-action");
  EXPECT_FALSE(view_.translation().translation_failed);
  EXPECT_TRUE(toast::posted().take_all().empty());
}

TEST_F(TranslationState, StaleAnswersChangeNothing) {
  load("Body");
  auto ask = click();
  ASSERT_TRUE(ask);
  // An answer for another click, and one after the view stopped waiting.
  view_.set_translation(ask->generation + 1, TranslatedDocument{"<p>x</p>", false});
  EXPECT_TRUE(view_.translation().translating);
  view_.translation_stopped(ask->generation + 1);
  EXPECT_TRUE(view_.translation().translating);
  view_.translation_stopped(ask->generation);
  EXPECT_EQ(view_.translate_label_id(), "translation-action");
  view_.set_translation(ask->generation, TranslatedDocument{"<p>late</p>", false});
  EXPECT_FALSE(view_.translation().body);

  // A summary answer for the earlier load is dropped even with the same texts.
  const auto query = view_.summary_query();
  ASSERT_TRUE(query);
  load("Body");
  view_.set_summary_translation(*query, "摘要");
  EXPECT_FALSE(view_.translation().summary);
  view_.set_summary_translation(*view_.summary_query(), "摘要");
  EXPECT_EQ(view_.translation().summary, "摘要");

  // Switched off while translating: the key goes and the late answer is dropped.
  ask = click();
  ASSERT_TRUE(ask);
  view_.set_translate(false);
  EXPECT_FALSE(view_.summary_query());
  view_.set_translation(ask->generation, TranslatedDocument{"<p>x</p>", false});
  EXPECT_FALSE(view_.translation().body);
}

TEST_F(TranslationState, ABlankBodyTranslatesAndShowsTheSummary) {
  load(" \n\t \n", TextFormat::Html);
  auto ask = click();
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->text, "Faster rendering");
  EXPECT_EQ(ask->format, TextFormat::Markdown);
  EXPECT_EQ(view_.about_text(), (std::pair<std::string_view, TextFormat>{"Faster rendering", TextFormat::Html}));

  DetailPage page;
  auto shared = std::shared_ptr<ProjectDetailView>(&view_, [](ProjectDetailView*) {});
  page.show_view(shared);
  auto* body = text_of(page, "detail-body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->shown_html(), "Faster rendering");
}

TEST_F(TranslationState, ThePartialNoticeShowsOnlyWithTheTranslatedText) {
  load("Body");
  auto shared = std::shared_ptr<ProjectDetailView>(&view_, [](ProjectDetailView*) {});
  DetailPage page;
  page.show_view(shared);
  auto ask = click();
  ASSERT_TRUE(ask);
  view_.set_translation(ask->generation, TranslatedDocument{"<html><p>译 Body</p></html>", true});
  page.refresh();
  EXPECT_NE(page.findChild<QLabel*>(QStringLiteral("detail-translation-partial")), nullptr);
  auto* translated = text_of(page, "detail-body-translated");
  ASSERT_NE(translated, nullptr);
  EXPECT_EQ(translated->shown_html(), "<p>译 Body</p>");

  click();  // the original again; the partial translation is still stored
  page.refresh();
  EXPECT_TRUE(view_.translation().body_partial);
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("detail-translation-partial")), nullptr);
  EXPECT_EQ(text_of(page, "detail-body-translated"), nullptr);
  EXPECT_NE(text_of(page, "detail-body"), nullptr);
}

}  // namespace translation_state_test
}  // namespace tervane_ui::features::discover::project_detail
// NOLINTEND(bugprone-unchecked-optional-access)
