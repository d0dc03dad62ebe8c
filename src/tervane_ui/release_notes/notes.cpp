/*
 * Holds the release notes built into the program and chooses which of them to show. Each entry
 * joins a version with its Chinese and English text, and text_in() picks between the two. since()
 * hands the whole list to pick(), which compares parsed versions with the one last seen and the
 * one running. The answer is a list of pointers into the entries, newest first; the embedded array
 * lives as long as the program, so those pointers do too.
 */
#include "tervane_ui/release_notes/notes.hpp"

#include <algorithm>
#include <array>

#include "tervane_ui/release_notes/version.hpp"

namespace tervane_ui::release_notes {
namespace {

// Each entry gives the version, the Chinese text and then the English one. The size is written
// out, so a new release also needs a higher number here, or the array does not compile. The raw
// strings end only at a closing parenthesis followed by notes and a quote, which lets the Markdown
// hold links, backticks and quotes unescaped. The entries stand oldest first, but pick() sorts
// what it keeps and does not depend on that. Gaps such as 0.1.6 to 0.2.1 do no harm, since
// versions are compared as a range and not looked up one after another.
constexpr std::array<ReleaseNotes, 8> notes_list{{
    {"0.1.3", R"notes(0.1.3 是一次让首次启动更稳定的小更新。

## 改进
- 启动时只读取一次数据文件夹，而不是三次。

## 修复
- 文件夹名含空格的游戏无法启动。
- 崩溃后窗口会忘记原来的大小。

## 更新说明
- 你的游戏和设置保持不变。
- 感谢所有从 `logs/` 文件夹发送日志的玩家。
)notes", R"notes(0.1.3 is a small update that makes first starts steadier.

## Improvements
- Start-up reads the data folder once instead of three times.

## Fixes
- A game whose folder name held a space could not start.
- The window forgot its size after a crash.

## About this update
- Your games and settings are kept as they are.
- Thanks to everyone who sent logs from the `logs/` folder.
)notes"},
    {"0.1.4", R"notes(0.1.4 带来了目录中的模组和全新的游戏库。

## 新功能
- 发现：在 Modrinth 上搜索模组、资源包和光影。
- 一步安装项目及其必需的依赖。
- 游戏库以带封面的卡片展示每个游戏。
- 游戏库可按名称、最近游玩或添加日期排序。
- 游戏库可按模组加载器筛选。
- 复制游戏及其存档和设置。
- 离线账户，无网络也能游玩。
- 跟随系统的深色外观。

## 改进
- 下载会从中断处继续。
- 每个游戏会自动选择合适的 Java。
- 模组较多的游戏启动更快。
- 下载源出错时提示更清楚。

## 修复
- 部分安装的进度条停在 99%。
- 删除游戏后图标仍然残留。
- `options.txt` 中的中文名称读取错误。

## 更新说明
- 首次启动时会重建一次游戏库，需要稍等片刻。
- 新游戏库的用法见[指南](https://tervanex.org/docs/library/)。
)notes", R"notes(0.1.4 brings mods from the catalogues and a new library.

## New
- Discover: search Modrinth for mods, resource packs and shaders.
- Install a project and its required dependencies in one step.
- The library shows each game as a card with its cover.
- Sort the library by name, last played or date added.
- Filter the library by mod loader.
- Copy a game with its worlds and settings.
- Offline accounts for playing without a network.
- A dark appearance that follows the system.

## Improvements
- Downloads resume where they stopped.
- Java is chosen for each game on its own.
- Faster start for games with many mods.
- Clearer messages when a download source fails.

## Fixes
- The progress bar stopped at 99% for some installs.
- Deleting a game left its icon behind.
- Chinese names in `options.txt` were read wrongly.

## About this update
- The library is rebuilt once on first start; this takes a moment.
- Read the [guide](https://tervanex.org/docs/library/) for the new library.
)notes"},
    {"0.1.5", R"notes(0.1.5 新增 CurseForge 与整合包。

## 新功能
- 在 Modrinth 之外还可搜索 CurseForge。
- 将整合包安装为新游戏。
- 将游戏导出为 Modrinth 整合包。
- 镜像规则，让你所在地区的下载更快。
- 任务列表显示所有正在进行的下载。

## 改进
- 项目页面会显示更新日志。
- 图标在滚动时加载。

## 修复
- 部分带 `overrides` 文件夹的整合包缺少文件。

## 更新说明
- 使用 CurseForge 需要先在设置中启用插件。
)notes", R"notes(0.1.5 adds CurseForge and modpacks.

## New
- Search CurseForge next to Modrinth.
- Install modpacks as new games.
- Export a game as a Modrinth modpack.
- Mirror rules for faster downloads in your region.
- A task list that shows every running download.

## Improvements
- Project pages show their changelog.
- Icons load while you scroll.

## Fixes
- Some modpacks with a `overrides` folder missed files.

## About this update
- CurseForge needs the plug-in to be switched on in Settings.
)notes"},
    {"0.1.6", R"notes(0.1.6 聚焦存档与服务器。

## 新功能
- 每个游戏页面新增存档标签页。
- 将存档备份为 zip 文件，也可再次导入。
- 服务器标签页显示每个服务器的状态。
- 一个游戏的截图集中在一个图库中。
- 从主页直接进入存档或服务器。

## 改进
- 主页会显示你最近去过的地方。
- 服务器检测不再卡住页面。
- 存档大小在后台计算。
- 过长的存档名称会在中间省略。
- 内存设置会说明其作用。

## 修复
- 游戏运行时复制的存档可能不完整。

## 更新说明
- 未经你确认，存档不会被修改。
)notes", R"notes(0.1.6 is about worlds and servers.

## New
- A worlds tab on each game's page.
- Back up a world to a zip file and import it again.
- A servers tab with each server's status.
- Screenshots of a game in one gallery.
- Jump into a world or a server straight from Home.

## Improvements
- The home page shows the places you played last.
- Server pings no longer block the page.
- World sizes are counted in the background.
- Long world names are shortened in the middle.
- Memory settings explain what they do.

## Fixes
- A world copied while the game ran could be incomplete.

## About this update
- Worlds are never changed without asking you first.
)notes"},
    {"0.2.1", R"notes(0.2.1 是迄今最大的更新：全新外观、原理图工作室和崩溃帮助。

## 新功能
- 全新外观，采用硬件风格的控件。
- 原理图工作室：打开 `.litematic` 文件并以 3D 查看。
- 根据区域文件绘制的存档世界地图。
- 崩溃分析会指出出问题的模组。
- 通过另一台设备上的代码登录微软账户。
- 第三方认证服务器。
- 离线账户的皮肤和披风。
- 可在多个游戏之间共享的游戏选项预设。

## 改进
- 主页会在游玩前显示需要注意的事项。
- 启动时会告诉你正在进行的每一步。
- Java 下载会选择游戏需要的版本。
- 拥有数百个游戏时游戏库打开更快。
- 发现页会记住来源和筛选条件。
- 项目介绍可以翻译。
- 所有下载共享同一个连接额度。
- 设置分为多个标签页。
- 所有地方都会遵循减少动态效果的设置。
- 可以选择字体和界面缩放。
- 支持 `themes` 文件夹中的本地主题。
- 日志更易阅读和分享。
- 可以清理不再使用的游戏文件。
- 插件隔离运行，并有各自的时限。

## 修复
- 模组较多的 Fabric 游戏启动时可能缺少部分模组。
- 双击可能导致游戏启动两次。
- 需要重新登录的账户没有显示原因。
- Java 下载失败会留下损坏的文件夹。
- 快速进入服务器时忽略了端口。
- 名称很长的截图无法显示。
- 部分光影包被误列为资源包。
- 窗口可能在屏幕外打开。
- 旧的日志文件从未被删除。
- 复制游戏会丢失图标。
- 两个启动器可能同时打开同一个数据文件夹。

## 更新说明
- 完整的[变更内容](https://tervanex.org/docs/changelog/)请见网站。
)notes", R"notes(0.2.1 is the largest update so far: a new look, the schematic studio and crash help.

## New
- A new look with hardware-styled controls.
- The schematic studio: open `.litematic` files and look at them in 3D.
- A world map of your saves, drawn from the region files.
- Crash analysis that names the mod at fault.
- Microsoft sign-in with a code on another device.
- Third-party authentication servers.
- Skins and capes for offline accounts.
- Game options presets you can share between games.

## Improvements
- Home shows what needs attention before you play.
- Launching tells you each step it takes.
- Java downloads pick the version a game needs.
- The library opens faster with hundreds of games.
- Discover remembers its source and filters.
- Project descriptions can be translated.
- Downloads share one connection budget.
- Settings are grouped into tabs.
- Reduced motion is respected everywhere.
- Fonts and the interface scale can be chosen.
- Local themes from the `themes` folder.
- Logs are easier to read and to share.
- Unused game files can be cleaned up.
- Plug-ins run isolated with their own deadlines.

## Fixes
- Fabric games with many mods could start without some of them.
- The game could start twice from a double click.
- Accounts that had to sign in again showed no reason.
- A failed Java download left a broken folder.
- Quick play into a server ignored its port.
- Screenshots with very long names were not shown.
- Some shader packs were listed as resource packs.
- The window could open outside the screen.
- Old log files were never removed.
- Copying a game lost its icon.
- Two launchers could open the same data folder.

## About this update
- Read [what changed](https://tervanex.org/docs/changelog/) in full on the site.
)notes"},
    {"0.2.2", R"notes(0.2.2 新增游戏恢复并打磨了原理图工作室。

## 新功能
- 一键恢复异常结束的游戏。
- 在有风险的修改前为游戏创建快照。
- 工作室可显示实体：告示牌、物品展示框和画。
- 导出已去除隐私数据的支持包。
- 可以选择 Java 下载源。
- 游戏库中的收藏夹。

## 改进
- 崩溃报告会定位到第一行有用的信息。
- 整合包安装会对每个文件只校验一次。
- 工作室在切换文件时保留视角。
- 中文措辞更清晰。

## 修复
- 大型游戏的快照可能超时。
- 工作室会把水绘制在玻璃之上。
- 登录时账户页面会闪烁。
- 删除模组后其配置仍在使用。

## 更新说明
- 快照保存在游戏的 `.snapshots` 文件夹中。
- 恢复操作绝不会删除你的存档。
)notes", R"notes(0.2.2 adds game recovery and polishes the studio.

## New
- Recover a game that ended badly with one key.
- Snapshots of a game before risky changes.
- The studio shows entities: signs, item frames and paintings.
- Export a support bundle with private data removed.
- Pick the Java download source.
- Collections in the library.

## Improvements
- Crash reports open at the first useful line.
- Modpack installs check every file once.
- The studio keeps its camera between files.
- Clearer wording in Chinese.

## Fixes
- A snapshot of a large game could time out.
- The studio drew water over glass.
- Accounts page flickered on sign-in.
- Removing a mod kept its config in use.

## About this update
- Snapshots are kept in the game's `.snapshots` folder.
- Recovery never deletes your worlds.
)notes"},
    {"0.2.3", R"notes(0.2.3 修复了大家在 0.2.2 之后反馈的问题。

## 改进
- 启动时并行检查游戏文件。
- 地图绘制大型世界时占用更少内存。
- 重要的通知会一直保留，直到你看过。
- 活动页面会将已完成的任务分组。

## 修复
- 重启后主页可能显示错误的游戏。
- 部分系统上 Forge 1.20.1 游戏无法启动。
- 暂停的下载无法继续。
- 工作室打开空原理图时崩溃。
- 设置页面会丢失含空格的镜像规则。
- 含透明像素的皮肤显示为黑色。
- 部分服务器显示的玩家数量有误。
- 发现页会忘记隐藏整合包的开关。
)notes", R"notes(0.2.3 fixes what you reported after 0.2.2.

## Improvements
- Launching checks the game's files in parallel.
- The map draws large worlds in less memory.
- Toasts stay until you read the important ones.
- The activity page groups finished tasks.

## Fixes
- Home could show the wrong game after a restart.
- Forge 1.20.1 games failed to start on some systems.
- A paused download could not be resumed.
- The studio crashed on an empty schematic.
- The settings page lost a mirror rule with spaces.
- Skins with transparent pixels showed black.
- Some servers showed a wrong player count.
- Discover forgot the hidden modpacks switch.
)notes"},
    {"0.2.4", R"notes(0.2.4 是一次包含修复的小更新。

## 改进
- 可在“设置 → 关于”中再次查看免责声明和本更新说明。
- 游戏库和发现页的选择保存得更可靠。

## 修复
- 更改游戏库排序可能会重置其他偏好设置。
- 带有文件夹部分的壁纸名称会在 `themes` 之外查找。
- 更新后更新说明可能显示两次。
)notes", R"notes(0.2.4 is a small update with fixes.

## Improvements
- The disclaimer and these notes can be read again under Settings, About.
- Your library and Discover choices are saved more reliably.

## Fixes
- Changing the library order could reset your other preferences.
- A wallpaper name with a folder part was looked up outside `themes`.
- The release notes could show twice after an update.
)notes"},
}};

}  // namespace

// A release without an English text shows its Chinese one in every locale. The answer is a view
// and copies nothing; for the embedded entries it points at text that lasts as long as the
// program.
std::string_view ReleaseNotes::text_in(i18n::Locale locale) const {
  // The && binds tighter than the ?:, so `english` is dereferenced only after it was found to hold
  // a value.
  return locale == i18n::Locale::En && english ? *english : chinese;
}

std::span<const ReleaseNotes> embedded() { return notes_list; }

// With a readable `seen`, the answer is every release above it up to and including `running`;
// without one, it is the running release alone. Seen 0.2.1 and running 0.2.3 give 0.2.3, then
// 0.2.2. The order of `list` does not matter, but its storage must outlive the answer, whose
// pointers lead into it.
std::vector<const ReleaseNotes*> pick(std::span<const ReleaseNotes> list, std::optional<std::string_view> seen,
                                      std::string_view running) {
  const auto now = Version::parse(running);
  // Without a readable running version the range has no upper end, so nothing is chosen rather
  // than releases the user may not have yet.
  if (!now) return {};
  std::optional<Version> last;
  if (seen) {
    // A `seen` that cannot be parsed counts as none: `last` stays empty and only the running
    // release is chosen, not the whole history.
    if (auto parsed = Version::parse(*seen)) last = std::move(*parsed);
  }
  // The parsed version travels with its pointer, so the sort below need not parse the texts again.
  std::vector<std::pair<Version, const ReleaseNotes*>> kept;
  for (const ReleaseNotes& notes : list) {
    auto version = Version::parse(notes.version);
    // One entry with an unreadable version is passed over and does not keep the others from being
    // shown.
    if (!version) continue;
    // The lower end is left out and the upper end included. Seen 0.1.4 and running 0.2.1 keep
    // 0.1.5, 0.1.6 and 0.2.1, while 0.2.2 and later wait for their own update. When `seen` equals
    // `running`, or lies above it after a step back to an older program, no version fits and the
    // answer is empty.
    const bool wanted = last ? (*version > *last && *version <= *now) : *version == *now;
    // `notes` is a reference, so its address is that of the entry in `list` and outlives the loop.
    // The version is moved from only here, after the comparisons that need it.
    if (wanted) kept.emplace_back(std::move(*version), &notes);
  }
  // Newest first is what the dialog counts on: it takes its title from the front entry. The
  // comparison must stay a strict >, since std::stable_sort needs a strict ordering; entries of
  // equal version keep their order in the list.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<const ReleaseNotes*> out;
  out.reserve(kept.size());
  for (const auto& entry : kept) out.push_back(entry.second);
  return out;
}

// The answer may be empty, and the dialog's show() then opens nothing. Running 0.2.0, which has no
// entry, with no `seen` gives an empty list; with 0.1.5 seen it gives 0.1.6 alone.
std::vector<const ReleaseNotes*> since(std::optional<std::string_view> seen, std::string_view running) {
  return pick(embedded(), seen, running);
}

}  // namespace tervane_ui::release_notes
