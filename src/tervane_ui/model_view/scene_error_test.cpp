#include "tervane_ui/model_view/scene_error.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::model_view {
namespace {

using tervane_schematic_render::error::SceneError;

// In Simplified Chinese, the default language; set here, since other tests of the program switch it.
TEST(SceneErrorText, EachKindHasItsSentenceAndLeavesTheCauseToTheDetails) {
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  const std::vector<std::pair<SceneError, std::string>> cases{
      {SceneError::no_gpu(), "这台电脑没有可用的显卡，没法显示 3D 预览"},
      {SceneError::schematic("io error: bad"), "无法读取这个投影文件"},
      {SceneError::assets("the pack has no blocks"), "无法读取游戏的贴图包"},
      {SceneError::mesh("Meshing error: x"), "无法生成 3D 预览"},
      {SceneError::render("preview worker panicked"), "无法绘制 3D 预览"},
  };
  for (const auto& [error, sentence] : cases) {
    SCOPED_TRACE(std::string(error.message_id()));
    EXPECT_EQ(scene_error_text(error), sentence);
  }
}

}  // namespace
}  // namespace tervane_ui::model_view
