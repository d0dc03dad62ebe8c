## 简体中文：启动器的回退目录，必须完整。代码用到的每个 id 都要在这里，
## 英文目录里也要有同名条目，参数一致。

## 通用
common-none = 无
common-not-set = 未设置
common-edit = 编辑
common-edit-more = 编辑…
common-add = 添加
common-auto = 自动
common-show-more = 显示更多
common-show-less = 收起
common-more = 更多
common-copy = 复制
common-copy-path = 复制路径
common-path-copied = 路径已复制
common-close = 关闭
common-technical-details = 技术详情
common-cancel = 取消
common-delete = 删除
common-done = 完成
common-clause-separator = { "；" }
common-remove = 移除
common-save = 保存
common-retry = 重试
common-open = 打开
common-name = 名称
common-expand = 展开
common-browse = 浏览…
common-restore-defaults = 恢复默认
common-work-stopped = 操作意外中止，未能完成

## 加载器
loader-vanilla = 原版
common-reveal-macos = 在访达中显示
common-reveal-windows = 在文件资源管理器中显示
common-reveal-linux = 在文件管理器中显示
common-list-separator = { "、" }
common-list-first-of = 共 { $count } 项：{ $first } 等

## 语言名称一律用该语言本身书写，与界面语言无关。
language-simplified-chinese = 简体中文
language-english = English

## 导航
route-home = 首页
route-library = 游戏库
route-discover = 发现
route-activity = 活动
route-accounts = 账户
route-settings = 设置
app-quit = 退出 Tervanex
nav-back = 后退
nav-forward = 前进
nav-update-ready = 版本 { $version } 已就绪，重启即可更新
nav-update-game-running = 有游戏正在启动或运行，请先关闭游戏再重启更新
nav-add-account = 添加账户
nav-add-account-help = 添加一个离线账户即可开始游戏
nav-add-account-tip = 还没有账户。添加一个离线账户即可开始游戏
nav-current-account = 当前账户：{ $name }
nav-switch-account = 切换账户
nav-search-accounts = 搜索账户
nav-no-matching-account = 没有匹配的账户
nav-manage-accounts = 账户详情
nav-account-needs-sign-in = { $kind } · 需要重新登录
nav-no-game = 还没有游戏
nav-no-game-help = 去游戏库创建一个
nav-no-game-tip = 还没有游戏。去游戏库创建一个
nav-current-game = 当前游戏：{ $name }。启动和安装都会使用它
nav-switch-game = 切换当前游戏
nav-search-games = 搜索游戏
nav-no-matching-game = 没有匹配的游戏

## 首页
home-place-enter = 进入
home-stop-game = 退出游戏
home-playing-caption =
    { $minutes ->
        [0] 刚刚开始
       *[other] 已游玩 { $minutes } 分钟
    }

## 游戏库
library-new-game = 新建游戏
library-import-pack = 导入整合包
library-import-game = 从其他启动器导入…
library-import-game-started = 正在导入 { $name }，进度可在“活动”中查看
library-import-game-done = 已导入
library-import-game-failed = 未能导入 { $name }
library-restore = 从备份恢复…
library-restore-started = 开始从备份恢复，进度可在“活动”中查看
library-restore-done = 已恢复为一个新游戏
library-restore-failed = 无法恢复此备份
library-open-folder = 打开游戏库文件夹
library-collection-new = 新建收藏夹
library-collection-rename = 重命名…
library-collection-delete = 删除收藏夹
library-empty = 还没有游戏
library-play = 开始游戏
library-menu-play = 开始游戏
library-menu-open = 打开
library-menu-make-current = 设为当前游戏
library-menu-collections = 添加到收藏夹…
library-menu-copy = 复制…
library-menu-export = 导出整合包…
library-delete = 删除…
library-current-save-failed = 无法保存当前游戏
library-favorite-failed = 无法更改收藏状态
collection-created = 已创建收藏夹“{ $name }”
collection-renamed = 收藏夹已重命名为“{ $name }”
collection-deleted = 已删除收藏夹“{ $name }”
collection-updated = 收藏夹已更新
collection-save-failed = 无法保存收藏夹
collection-update-failed = 无法更新收藏夹
collection-delete-failed = 无法删除收藏夹
collection-delete-title = 删除收藏夹“{ $name }”？
game-delete-title = 删除 { $name }？
reclaim-title = 删除 { $size } 未使用的游戏文件？

## 发现
discover-install-started = 正在安装 { $title }，进度可在“活动”中查看
discover-install-failed = 未能安装 { $title }
discover-installed-into = 已将 { $file } 安装到 { $game }
discover-dependencies-failed = { $dependencies } 未能安装，{ $title } 可能无法启动
discover-modpack-installed = 已安装整合包 { $name }
discover-modpack-missing = 已安装整合包 { $name }；还有 { $count } 个文件需要到网站上手动下载
discover-manual-download = { $file } 的作者只允许在网站上下载
discover-open-download-page = 打开下载页面
discover-needs-curseforge = 要导入 CurseForge 整合包，请先在“设置 › 插件”中启用 CurseForge
discover-needs-game = 请先选择要安装到的游戏
discover-browse-source = 在 { $source } 上浏览
discover-open-in = 在 { $source } 上打开
discover-copy-link = 复制链接
discover-search-again = 重新搜索
discover-clear-filters = 清除筛选
discover-sync = 与游戏同步
discover-unlock = 解锁筛选
discover-update = 更新

## 账户
account-add-offline = 添加离线账户
account-sign-in-microsoft = 使用微软账户登录
account-empty-title = 还没有账户
account-make-current = 设为当前账户
account-menu-third-party = 第三方登录…
account-menu-servers = 认证服务器…
account-menu-copy-uuid = 复制 UUID
account-menu-refresh = 刷新登录
account-menu-remove = 移除…
account-remove-title = 移除此账户？
account-remove-body-signed-in = 启动器将忘记此账户及其登录信息，之后可以随时重新登录。
account-remove-body-offline = 启动器将忘记此离线账户。以后用同一名称重新添加，仍是同一个玩家。
account-remove-body-offline-custom = 启动器将忘记此离线账户及其自定义 UUID。以后用同一名称重新添加，也不会恢复这个 UUID。
account-removed = 已移除账户 { $name }
account-remove-failed = 无法移除账户
account-refreshed = 登录已刷新
account-switch-failed = 无法切换账户
account-microsoft-copy-code = 复制代码
account-microsoft-reopen = 重新打开页面
account-open-littleskin = 打开 LittleSkin
account-server-add-menu = 添加认证服务器…
account-server-find = 查找
account-server-remove-title = 移除 { $name }？
account-server-remove-body = 没有账户使用此服务器。
account-server-remove-body-accounts = 有 { $count } 个账户使用此服务器，移除后它们需要改用其他方式登录。
account-skin-browse = 浏览…
account-skin-pick-picture = 选择图片

## 活动
activity-pause = 暂停
activity-resume = 继续
activity-clear-finished = 清除已完成
activity-clear-failed = 无法清除已完成的活动
activity-retry-started = 已重新开始，进度可在“活动”中查看
activity-retry-ok = 这次成功了
activity-retry-failed = 仍然没有成功

## 活动任务：核心给出动作和对象，这里把它们连成一句话
java-conflict-switch = 使用推荐的 Java
java-conflict-download = 下载推荐的 Java
java-conflict-anyway = 仍然启动
missing-folder-view = 查看游戏
missing-folder-start = 用空文件夹开始游戏
missing-folder-failed = 无法创建游戏文件夹

## 新建游戏
new-game-created = 已创建 { $name }
new-game-created-downloading = 已创建 { $name }，正在下载游戏文件
new-game-download-failed = 游戏文件未能下载完成，启动游戏时会再次尝试
new-game-import-pack-done = 已导入整合包 { $name }
new-game-snapshot-first = 先创建快照

## 项目详情
project-save-started = 正在下载 { $title }，进度可在“活动”中查看
project-save-failed = 未能下载 { $title }
project-saved-to = 已保存到 { $path }
project-update-started = 正在更新 { $title }，进度可在“活动”中查看
project-update-failed = 未能更新 { $title }
project-updated-to = 已更新到 { $file }（{ $instance }）

## 模型预览
model-angle = 视角
model-angle-isometric = 等轴测
model-angle-top = 俯视
model-angle-north = 北
model-angle-south = 南
model-angle-east = 东
model-angle-west = 西
model-reset-key = 重置视图（R）

## 原理图工作室
studio-menu-convert = 转换版本…
studio-convert-unknown = 此原理图没有记录游戏版本
studio-menu-png = 导出 PNG…
studio-menu-csv = 导出材料清单（CSV）
studio-menu-metadata = 编辑信息…
studio-menu-delete = 删除…
studio-pick-first = 请先在左侧选择一个原理图
studio-reading = 正在读取…
studio-replace-scheme-pick = 应用替换方案…
studio-write-blocked = 游戏正在运行，关闭后才能修改原理图。
studio-write-busy = 上一次修改仍在写入
studio-sources-add = 添加…
studio-sources-add-zip = 资源包（zip）…
studio-sources-add-folder = 资源包文件夹…
studio-sources-add-path = 输入路径…

## 占位页面
placeholder-library-body = 你的游戏都会汇集在这里。
placeholder-discover-title = 还没有发现任何内容
placeholder-discover-body = 模组、资源包和光影会显示在这里。
placeholder-activity-title = 没有进行中的任务
placeholder-activity-body = 下载、安装和修复完成后会在这里留下记录。
placeholder-accounts-body = 添加一个离线账户即可开始游戏。
placeholder-settings-title = 正在加载设置
placeholder-settings-body = 启动器和游戏的默认设置都在这里。

## 启动
launch-already-running = 此游戏已在启动或运行中

## 游戏详情
instance-play = 开始游戏
instance-install-files = 安装游戏文件
instance-repair-files = 修复游戏文件
instance-open-folder = 打开文件夹
instance-copy-game = 复制此游戏…
instance-backup-game = 完整备份…
instance-create-snapshot = 创建快照…
instance-delete-game = 删除游戏…
instance-refresh = 刷新
instance-action-change = 更改…
instance-action-repair = 修复
instance-tab-diagnostics = 诊断
instance-content-add-files = 添加文件
instance-content-browse-mod = 浏览模组
instance-content-browse-resource-pack = 浏览资源包
instance-content-browse-shader = 浏览光影
instance-pending-add = 添加已下载的文件…
instance-files-reveal = 显示
instance-files-up = 上一级
instance-history-view-all = 查看全部
instance-view-logs = 查看日志
instance-log-analysis-action = 崩溃分析…
instance-log-export-action = 导出…
instance-log-bottom = 跳到底部
instance-log-copied = 日志已复制
instance-log-copy-empty = 没有可复制的日志行
instance-analysis-copy = 复制技术详情
instance-server-add = 添加服务器
instance-server-enter = 进入
instance-server-refresh = 刷新状态
instance-server-copy-address = 复制地址
instance-server-move-up = 上移
instance-server-move-down = 下移
instance-snapshot-create-now = 立即创建快照
instance-world-enter = 进入
instance-world-import = 导入世界
instance-world-copy = 复制
instance-world-backup = 创建备份
instance-world-export = 导出为 .zip…
instance-worlds-world = 世界
instance-worlds-server = 服务器
instance-settings-follow-default = 跟随默认
instance-settings-own = 自定义
instance-settings-launcher-window = 启动器窗口
instance-settings-after-help = 此游戏启动时启动器窗口的行为。
instance-settings-quick-play = 快速游戏
instance-settings-quick-help = 游戏启动后直接进入某个世界或服务器。
instance-settings-quick-intro = 世界名称即存档文件夹的名称；服务器请写成“地址”或“地址:端口”。
instance-settings-type = 类型
instance-settings-target = 目标
instance-settings-target-placeholder = 世界名称或服务器地址
instance-settings-quick-target-required = 请输入世界名称或服务器地址
instance-settings-window-help = 此游戏的窗口大小与全屏设置。
instance-settings-window-intro = 宽度和高度需要同时填写；都留空则跟随启动器默认设置。
instance-settings-java-help = 运行此游戏所用的 Java。
instance-settings-java-intro = 输入 Java 程序或 JDK 文件夹的路径。恢复默认即改回自动选择。
instance-settings-path = 路径
instance-settings-java-path-placeholder = 自动
instance-settings-java-path-empty = 请输入 Java 程序或 JDK 文件夹的路径
instance-settings-java-pick = 选择 Java 程序或 JDK 文件夹
instance-settings-jvm-help = 此游戏 Java 虚拟机的额外参数。
instance-settings-jvm-intro = 每行一个参数。留空则跟随启动器默认设置。
instance-settings-args = 参数
instance-settings-env-help = 此游戏的额外环境变量。
instance-settings-variables = 变量
instance-settings-commands-help = 在启动前、包裹游戏以及退出后运行的命令。
instance-settings-commands-intro =
    命令以你的身份运行，能做你能做的任何事。留空则使用默认命令；输入 - 表示不运行任何命令。
    可用的环境变量：INST_ID、INST_NAME、INST_DIR、INST_JAVA、INST_MC_VERSION、INST_LOADER
instance-settings-command-pre-help = 命令失败（退出码不为 0）会取消本次启动。
instance-settings-command-wrapper-help = 加在 Java 命令前面。
instance-settings-command-post-help = 失败只会被记录，最多可运行 60 秒。
instance-settings-source = 来源
options-recover = 游戏已关闭
options-recovery-help = 游戏异常结束，选项可能没有保存。游戏关闭后可以恢复。
options-load-failed = 无法读取此游戏的选项
options-preset-change = 更改…

## 账户详情：外观
wardrobe-open-site = 在皮肤站编辑
wardrobe-save-current = 将当前皮肤保存到皮肤库
wardrobe-default = 恢复默认皮肤
wardrobe-reload = 刷新外观
wardrobe-up = 上移
wardrobe-down = 下移
wardrobe-rename = 重命名…
wardrobe-rename-title = 重命名皮肤
wardrobe-edit-skin = 编辑…

## 设置
settings-general-appearance = 外观
settings-scale-85 = 85%
settings-theme-light = 浅色主题
settings-theme-dark = 深色主题
settings-theme-pick-help = 浅色和深色各选一个；外观设为“跟随系统”时，启动器会随系统切换。
settings-theme-local-help = 把 .json 主题文件放进这个文件夹，然后点击“重新加载”。
settings-theme-reload = 重新加载
settings-theme-rejected = 无法使用 { $file }：{ $reason }
settings-theme-missing = 此主题缺少 { $count } 种颜色，已用默认颜色补齐。
settings-theme-solid = 有 { $count } 种颜色带有透明度，已按不透明显示；只有页面、面板和线条可以半透明。
settings-font-sans = 界面字体
settings-font-mono = 等宽字体
settings-font-mono-help = 用于版本号、数值和游戏日志。
settings-font-cjk = 中文字体
settings-font-cjk-help = 显示中文时优先使用。
settings-font-cjk-missing = 此字体未安装，中文将继续使用系统的中文字体。
settings-font-default = 默认
settings-wallpaper-bare = 无壁纸
settings-wallpaper-choose = 选择图片…
settings-wallpaper-prompt = 选择壁纸
settings-wallpaper-missing = 壁纸文件不见了，首页暂时显示默认世界。
settings-after-launch = 游戏启动后
settings-after-launch-keep = 保持显示
settings-after-launch-hide = 隐藏启动器
settings-memory = 内存
settings-memory-dialog = 默认内存
settings-memory-intro = 未单独设置内存的游戏都使用此设置。留空表示不限制。
settings-memory-min = 最小内存（MB）
settings-memory-min-help = 游戏启动时 Java 预先占用的内存。
settings-memory-max = 最大内存（MB）
settings-memory-max-help = 游戏最多可使用的内存。
settings-memory-placeholder = 未设置
settings-memory-min-above-max = 最小内存不能大于最大内存
settings-number-range = 请输入 { $min } 到 { $max } 之间的整数
settings-memory-save-failed = 无法保存内存设置
settings-window = 窗口大小与全屏
settings-window-intro = 宽度和高度需要同时填写；都留空则使用游戏自己的默认值（854 × 480）。
settings-window-width = 宽度
settings-window-height = 高度
settings-window-fullscreen = 以全屏启动
settings-fullscreen-on = 开
settings-fullscreen-off = 关
settings-fullscreen-unset = 未设置
settings-jvm = Java 参数
settings-game-args = 游戏参数
settings-one-per-line = 每行一个参数。
settings-env = 环境变量
settings-env-intro = 每行一个，格式为 NAME=value。
settings-env-line = 第 { $line } 行不是 NAME=value 格式
settings-commands = 命令
settings-commands-dialog = 命令
settings-commands-intro =
    命令以你的身份运行，能做你能做的任何事。
    可用的环境变量：INST_ID、INST_NAME、INST_DIR、INST_JAVA、INST_MC_VERSION、INST_LOADER
settings-command-pre = 启动前
settings-command-pre-help = 命令失败（退出码不为 0）会取消启动。
settings-command-pre-placeholder = 例如 ./prepare.sh
settings-command-wrapper = 包装命令
settings-command-wrapper-help = 加在 Java 命令前面。
settings-command-wrapper-placeholder = 例如 gamemoderun
settings-command-post = 退出后
settings-command-post-help = 失败只会被记录，最多可运行 60 秒。
settings-command-post-placeholder = 例如 ./cleanup.sh
settings-java-add = 添加 Java…
settings-java-install = 下载 Java…
settings-java-download-title = 下载 Java
settings-java-install-started = 正在下载 Java，进度可在“活动”中查看
settings-java-installed = 已安装 Java { $version }
settings-java-install-failed = 未能安装 Java
settings-java-rescan = 重新检测
settings-java-remove = 删除…
settings-java-remove-title = 删除 { $title }？
settings-java-removed = Java 已删除
settings-java-remove-failed = 无法删除 Java
settings-java-save-failed = 无法保存 Java 设置
settings-java-roots = 额外搜索文件夹
settings-java-roots-intro = 每行一个文件夹。每个游戏会自动挑选合适的 Java。
settings-java-roots-field = 文件夹
settings-java-roots-save-failed = 无法保存搜索文件夹
settings-mirrors = 镜像规则
settings-mirrors-intro = 每行一条规则，格式为：官方前缀 => 镜像前缀。
settings-mirrors-field = 规则
settings-mirrors-save-failed = 无法保存镜像设置
settings-mirror-add-failed = 无法添加镜像预设
settings-download-source-save-failed = 无法保存下载源设置
settings-concurrency = 同时下载数
settings-concurrency-intro = 留空则由启动器决定。
settings-concurrency-field = 数量（1–32）
settings-concurrency-range = 请输入 { $min } 到 { $max } 之间的整数
settings-save-failed = 无法保存设置
settings-saved-next-launch = 已保存，下次启动时生效
settings-saved-next-download = 已保存，下次下载时生效
settings-plugin-save-failed = 无法保存插件设置
settings-plugin-reset-failed = 无法恢复插件默认设置
settings-clean-files-failed = 无法清理游戏文件
settings-cleaned = 已清理 { $size }
settings-clear-cache-failed = 无法清除缓存
settings-reclaim-none = 没有未使用的游戏文件
settings-release-notes-open = 查看
settings-disclaimer-open = 查看

## 世界地图
map-cache-cleared = 地图缓存已清除

## 游戏选项与预设
preset-new = 新建预设…
preset-rename = 重命名…
preset-copy = 复制…
preset-scope = 共享选项…
preset-delete = 删除…
preset-delete-title = 删除预设“{ $name }”？
preset-deleted = 预设已删除。
preset-delete-failed-detail = 无法删除预设。
preset-save-failed-detail = 无法保存。
preset-stale = 预设刚在别处被修改，已重新读取，请再试一次。
preset-game-open = 打开

## Live lists: times, cards, tasks and accounts
time-just-now = 刚刚
time-minutes-ago = { $count } 分钟前
time-hours-ago = { $count } 小时前
time-yesterday = 昨天
time-days-ago = { $count } 天前
time-months-ago = { $count } 个月前
time-years-ago = { $count } 年前
home-place-last-played = 上次游玩：{ $when }
library-never-played = 从未游玩
task-install-game = 安装 { $subject }
task-repair-game = 修复 { $subject }
task-change-version = 更改 { $subject } 的版本
task-export-world = 导出 { $subject }
task-download-content = 下载 { $subject }
task-install-content = 安装 { $subject }
task-switch-content-version = 切换 { $subject } 的版本
task-import-game = 导入 { $subject }
task-backup-game = 备份 { $subject }
task-restore-backup = 恢复备份 { $subject }
task-install-java = 安装 Java { $subject }
task-install-java-any = 安装 Java
task-copy-game = 复制 { $subject }
task-install-modpack = 安装整合包 { $subject }
task-import-modpack = 导入整合包 { $subject }
task-prepare-block-assets = 为 { $subject } 准备方块资源
activity-eta-under-minute = 不到一分钟
activity-eta-minutes = 约剩 { $count } 分钟
activity-eta-hours-minutes = 约剩 { $hours } 小时 { $minutes } 分钟
account-kind-offline = 离线
account-kind-third-party = 认证服务器

## 首页：展示、启动中、游戏中与恢复
home-loading = 正在准备
home-first-use-eyebrow = 初次使用
home-first-use-title = 把熟悉的世界留在身边
home-first-use-body = 先把旧游戏导入进来，其余设置以后再慢慢调整。
home-import = 导入旧游戏
home-create = 新建
home-meta-last-played = { $meta } · 上次游玩：{ $when }
home-meta-never-played = { $meta } · 从未游玩
home-continue-eyebrow = 从上次离开的地方继续
home-continue = 继续
home-entering = 正在进入 · { $title }
home-phase-verifying = 检查
home-phase-libraries = 依赖库
home-phase-assets = 资源
home-phase-starting = 启动
home-phase-verifying-headline = 正在检查游戏文件
home-phase-libraries-headline = 正在获取依赖库
home-phase-assets-headline = 正在获取声音和材质
home-phase-starting-headline = 正在启动游戏
home-playing-eyebrow = 游戏中
home-attention = 需要处理
home-attention-checking = 正在检查…
home-attention-more = { $detail }（另有 { $more } 个问题）
home-recovery-eyebrow = 需要看一下
home-recovery-crashed-title = 游戏意外退出了
home-recovery-failed-title = 上次启动没有成功
home-recovery-exit-code = 退出代码 { $code }
home-recover = 恢复并继续
home-recovery-interrupted = 上次游戏没有正常结束。
home-recovery-crashed-code = 游戏退出了，退出代码为 { $code }。
home-recovery-crashed = 游戏退出了，没有退出代码。
home-recovery-exited-early-code = 游戏在启动过程中关闭了（退出代码 { $code }）。
home-recovery-exited-early = 游戏在启动过程中关闭了。
home-recovery-stopped-at = 在“{ $phase }”这一步停下了。
home-recovery-reason = { $reason }。
home-recovery-no-java-major = 这个游戏需要 Java { $major }，但没有找到。
home-recovery-no-java = 没有找到适合这个游戏的 Java。
home-recovery-java-download = Java 下载失败。
home-recovery-rosetta-missing = 需要 Rosetta 2。请在终端运行 softwareupdate --install-rosetta，然后再试一次。
home-recovery-before-launch-code = 启动前命令失败，退出代码为 { $code }。
home-recovery-before-launch = 启动前命令失败。
home-recovery-world-missing = 世界“{ $world }”已经不在了。
home-recovery-game-folder-missing = 游戏文件夹不见了。
account-failure-sign-in = 登录没有成功

library-game-count = { $count } 个游戏
library-search = 搜索游戏
preset-search = 搜索选项
library-sort = 排序
library-loader = 加载器
library-sort-recent = 最近游玩
library-sort-name = 名称
library-sort-created = 创建时间
library-all-loaders = 全部加载器
library-tab-all = 全部游戏
library-tab-favorites = 收藏
library-tab-collections = 收藏夹
library-tab-presets = 预设
library-presets-waiting = 共享的游戏选项预设将显示在这里。
library-loading = 正在读取…
library-empty-help = 新建一个游戏或导入整合包即可开始。
library-no-match = 没有符合条件的游戏
library-no-match-help = 换个关键词或加载器试试。
library-favorites-empty = 还没有收藏
library-favorites-empty-help = 给游戏点上星标，它就会出现在这里。
library-collections-none = 还没有收藏夹
library-collections-none-help = 按你自己起的名字给游戏分组。
library-collection-empty = 这个收藏夹还是空的。可在游戏菜单中选择“添加到收藏夹…”加入游戏。
library-favorite = 加入收藏
library-unfavorite = 取消收藏
library-drop-unsupported = 这里只能拖入整合包（.mrpack 或 .zip）
collection-name-placeholder = 例如：生存、整合包
collection-name-required = 请输入名称
collection-name-taken = 已有名为“{ $name }”的收藏夹
collection-create-confirm = 创建
collection-rename-title = 重命名收藏夹
collection-rename-confirm = 重命名
collection-delete-body = 只会删除这个收藏夹，其中的游戏仍保留在游戏库中。
collection-add-title = 加入收藏夹
collection-new-placeholder = 或新建一个收藏夹
collection-add-none = 还没有收藏夹；在下方输入名称即可新建
collection-pick-ok = 保存
collection-pick-cancel = 取消
game-delete-body = 游戏文件夹、存档和历史记录会一并删除，且无法恢复。

## Live feed: account messages and start-up recovery sentences
account-auth-declined = 已在浏览器中拒绝登录
account-auth-expired = 登录代码已过期，请重新登录
account-auth-cancelled = 已取消登录
account-auth-sign-in-required = 登录已过期，请重新登录
account-auth-no-xbox = 此微软账户还没有 Xbox 档案，请先在 Xbox 网站上创建后再试
account-auth-child = 这是儿童账户，需要由成人先将其加入微软家庭组
account-auth-xbox-unavailable = 此账户所在的国家或地区无法使用 Xbox 服务
account-auth-adult-verification = 此账户需要先在 Xbox 网站上完成成人验证
account-auth-services-refused = Minecraft 服务拒绝了此次登录
account-auth-credential-store = 系统凭据存储不可用，无法安全保存登录信息，登录未完成
account-auth-network = 无法连接微软登录服务，请检查设备是否联网
account-auth-protocol = 登录服务返回了无法识别的响应，请稍后再试
account-yggdrasil-network = 无法连接认证服务器，可能是网络问题。请检查设备是否联网，或使用代理。
account-yggdrasil-malformed = 无法解析认证服务器的响应，服务器可能已宕机。
account-yggdrasil-credentials = 用户名或密码错误，或尝试次数过多导致暂时无法登录，请稍后再试。
account-yggdrasil-no-character = 此账户在该服务器上没有角色
account-yggdrasil-invalid-token = 登录已过期，请重新登录
account-yggdrasil-migrate = 你的账户需要迁移到微软账户。如果已经迁移，请使用迁移后的微软账户登录
account-failure-profile = 名称或 UUID 不符合要求
account-failure-duplicate = 已存在名为“{ $name }”的账户（名称不区分大小写）
account-failure-duplicate-uuid = 此 UUID 已被其他账户使用
account-failure-sign-in-required = 微软账户 { $name } 需要重新登录
account-failure-injector = 无法为此服务器准备认证代理
account-failure-no-pending = 此次登录已过期，请重新登录
account-failure-save = 无法保存账户
activity-recovery-library-candidates = 游戏库已重建，发现 { $count } 个未列入其中的游戏文件夹
activity-recovery-library = 无法读取游戏库，已重新建立；旧的游戏库已保留
activity-recovery-settings = 无法读取设置，已恢复默认；旧的设置文件已保留
activity-recovery-conflict = 有一个游戏未能删除完成，其文件已保留
activity-recovery-stuck = 有未完成的操作无法处理，相关文件已保留
activity-recovery-held-back = 部分已保存的记录无法使用，已另行保留
activity-recovery-restore-rolled-back = 已撤销一次中断的快照恢复
activity-recovery-session-interrupted = 上次有一局游戏意外结束
activity-recovery-profile-missing = 有一个游戏的文件夹不见了
activity-recovery-delete-rolled-back = 已撤销一次中断的游戏删除
activity-recovery-delete-completed = 已完成一次中断的游戏删除
activity-recovery-publish-completed = 已完成一次中断的游戏安装
activity-recovery-publish-discarded = 已丢弃一次未完成的游戏安装
activity-recovery-log-skipped = 已跳过 { $count } 条无法读取的活动记录
activity-recovery-more = { $headline }（另有 { $more } 条恢复记录）
activity-running-count = { $count } 个任务进行中
activity-none-running = 没有进行中的任务
activity-tab-all = 全部
activity-tab-download = 下载
activity-tab-install = 安装
activity-tab-update = 更新
activity-tab-repair = 修复
activity-tab-empty = 此分类下没有任务
activity-empty-title = 暂无任务
activity-empty-help = 下载、安装和修复在进行时和完成后都会显示在这里。
activity-traffic-rate = 速度
activity-traffic-connections = 连接
activity-status-running = 进行中
activity-status-paused = 已暂停
activity-status-downloading = 下载中
activity-status-waiting = 等待中
activity-status-done = 已完成
activity-status-failed = 失败
activity-status-cancelled = 已取消
activity-show-files = 文件
activity-hide-files = 收起文件
activity-amount-files = { $done } / { $total } 个文件
activity-remaining = { $left }
activity-files-none = 暂无文件
activity-files-more = 另有 { $count } 个
activity-files-queued = { $count } 个排队中
activity-retries = 重试 { $count } 次
activity-file-attempt = 第 { $attempt } 次尝试
activity-source-switched = { $from } 失败，改用 { $to }
activity-source-exhausted = { $from } 失败，已没有其他下载源

## Settings dialogs
settings-mirror-line = 第 { $line } 行不是“官方前缀 => 镜像前缀”格式
settings-plugin-off = 关
settings-plugin-on = 开
settings-plugin-choose = 请选择一个选项
settings-java-download-intro-mojang = 来自游戏官方运行时列表的 Java，专为 Minecraft 准备。
settings-java-download-intro-graalvm = Oracle GraalVM，从 Oracle 下载。
settings-java-download-version = Java 版本
