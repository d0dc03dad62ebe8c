#include "tervane_ui/model_view/scene_error.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::model_view {
namespace {

using tervane_schematic_render::error::SceneError;

// In Simplified Chinese, the default language; set here, since other tests of the program switch it.
TEST(SceneErrorText, EachKindHasItsSentenceWithTheCause) {
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  const std::vector<std::pair<SceneError, std::string>> cases{
      {SceneError::no_gpu(), "这台电脑没有可用的显卡，没法显示 3D 预览"},
      {SceneError::schematic("io error: bad"), "读不懂这个投影文件：io error: bad"},
      {SceneError::assets("the pack has no blocks"), "游戏的贴图包读不出来：the pack has no blocks"},
      {SceneError::mesh("Meshing error: x"), "生成 3D 模型失败：Meshing error: x"},
      {SceneError::render("preview worker panicked"), "绘制失败：preview worker panicked"},
  };
  for (const auto& [error, sentence] : cases) {
    SCOPED_TRACE(std::string(error.message_id()));
    EXPECT_EQ(scene_error_text(error), sentence);
  }
}

}  // namespace
}  // namespace tervane_ui::model_view
