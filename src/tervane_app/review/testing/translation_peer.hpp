// For the review tool's `--project-about`: a loopback stand-in for the translation services.
// The Edge endpoint answers each text from a small phrase book of the sample description (a
// text it does not know comes back unchanged), and the summary service knows Sodium's summary.
#pragma once

#include <map>
#include <string>

#include "tervane_testkit/fake_translator.hpp"
#include "tervane_testkit/http_server.hpp"

namespace tervane_app::review {

class TranslationPeer {
 public:
  TranslationPeer() {
    server_.route("POST", "/translate/translatetext", [](const tervane_testkit::HttpRequest& request) {
      return tervane_testkit::edge_translation(request, [](const std::string& text) {
        const auto& book = phrases();
        const auto found = book.find(text);
        return found == book.end() ? text : found->second;
      });
    });
    server_.route("POST", "/translate/modrinth", tervane_testkit::HttpResponse::ok(summary, "application/json"));
  }
  std::string base_url() const { return server_.base_url(); }

  // The sample description, its picture served by `pictures` (the Discover peer's base).
  static std::string description(const std::string& pictures) {
    return "## Sodium\n\n"
           "Sodium is a **free and open-source** rendering engine replacement. Read the "
           "[documentation](https://example.org/sodium/docs) before reporting issues.\n\n"
           "| Feature | Before | After |\n|:---|---:|---:|\n"
           "| Chunk rendering | 42 ms | 9 ms |\n| Frame time | 16 ms | 7 ms |\n| Memory | 2.1 GB | 1.4 GB |\n\n"
           "![Scene](" + pictures + "/pictures/1.png)\n\n"
           "- Faster chunk rendering\n- Fewer stutters\n- Works with most mods\n\n"
           "[Install helper](javascript:alert(1)) · [Local notes](file:///etc/passwd)\n\n"
           "<script>alert(\"hi\")</script>\n";
  }

 private:
  static constexpr const char* summary = R"([{"project_id": "AANobbMI",
    "original": "The fastest and most compatible rendering optimization mod for Minecraft.",
    "translated": "最快、兼容性最好的 Minecraft 渲染优化模组。"}])";

  static const std::map<std::string, std::string>& phrases() {
    static const std::map<std::string, std::string> book = {
        {"Sodium is a ", "Sodium 是一个"},
        {"free and open-source", "免费开源"},
        {" rendering engine replacement. Read the ", "的渲染引擎替代品。报告问题前请先阅读"},
        {"documentation", "文档"},
        {" before reporting issues.", "。"},
        {"Feature", "功能"},
        {"Before", "之前"},
        {"After", "之后"},
        {"Chunk rendering", "区块渲染"},
        {"Frame time", "帧时间"},
        {"Memory", "内存"},
        {"Faster chunk rendering", "更快的区块渲染"},
        {"Fewer stutters", "更少的卡顿"},
        {"Works with most mods", "兼容大多数模组"},
        {"Install helper", "安装助手"},
        {"Local notes", "本地笔记"},
    };
    return book;
  }

  tervane_testkit::HttpServer server_;
};

}  // namespace tervane_app::review
