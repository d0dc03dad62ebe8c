## English: the launcher's own words. Every id in the Simplified Chinese
## catalog has an entry here, with the same arguments.

## Common
common-none = None
common-not-set = Not set
common-edit = Edit
common-edit-more = Edit…
common-add = Add
common-auto = Automatic
common-show-more = Show more
common-show-less = Show less
common-more = More
common-copy = Copy
common-copy-path = Copy path
common-path-copied = Path copied
common-close = Close
common-technical-details = Technical details
common-cancel = Cancel
common-delete = Delete
common-done = Done
common-clause-separator = { "; " }
common-remove = Remove
common-save = Save
common-retry = Retry
common-open = Open
common-name = Name
common-expand = Expand
common-browse = Browse…
common-restore-defaults = Restore defaults
common-work-stopped = This stopped unexpectedly and did not finish
common-reveal-macos = Show in Finder
common-reveal-windows = Show in File Explorer
common-reveal-linux = Show in file manager
common-list-separator = { ", " }
common-list-first-of = { $count } items: { $first }, …

## Loaders
loader-vanilla = Vanilla

## Language names are written in their own language, whatever the interface language.
language-simplified-chinese = 简体中文
language-english = English

## Navigation
route-home = Home
route-library = Library
route-discover = Discover
route-activity = Activity
route-accounts = Accounts
route-settings = Settings
app-quit = Quit Tervanex
nav-back = Back
nav-forward = Forward
nav-update-ready = Version { $version } is ready. Restart to update
nav-update-game-running = A game is starting or running. Close it before restarting to update
nav-add-account = Add account
nav-add-account-help = Add an offline account to play
nav-add-account-tip = No account yet. Add an offline account to play
nav-current-account = Current account: { $name }
nav-switch-account = Switch account
nav-search-accounts = Search accounts
nav-no-matching-account = No matching accounts
nav-manage-accounts = Account details
nav-account-needs-sign-in = { $kind } · Sign in again
nav-no-game = No game yet
nav-no-game-help = Create one in the Library
nav-no-game-tip = No game yet. Create one in the Library
nav-current-game = Current game: { $name }. Launches and installs use it
nav-switch-game = Switch current game
nav-search-games = Search games
nav-no-matching-game = No matching games

## Home
home-place-enter = Enter
home-stop-game = Quit game
home-playing-caption =
    { $minutes ->
        [0] Just started
        [one] Playing for 1 minute
       *[other] Playing for { $minutes } minutes
    }

## Library
library-new-game = New game
library-import-pack = Import modpack
library-import-game = Import from another launcher…
library-import-game-started = Importing { $name }; progress is in Activity
library-import-game-done = Imported "{ $name }"
library-import-game-failed = Didn't import { $name }
library-restore = Restore from backup…
library-restore-started = Starting the backup restore; progress is in Activity
library-restore-done = Restored as a new game "{ $name }"
library-restore-failed = Couldn't restore this backup
library-open-folder = Open Library folder
library-collection-new = New collection
library-collection-rename = Rename…
library-collection-delete = Delete collection
library-empty = No games yet
library-play = Play
library-menu-play = Play
library-menu-open = Open
library-menu-make-current = Make current game
library-menu-collections = Add to collection…
library-menu-copy = Copy…
library-menu-export = Export modpack…
library-delete = Delete…
library-current-save-failed = Couldn't save the current game
library-favorite-failed = Couldn't change the favorite
collection-created = Collection "{ $name }" created
collection-renamed = Collection renamed to "{ $name }"
collection-deleted = Deleted collection "{ $name }"
collection-updated = Collection updated
collection-save-failed = Couldn't save the collection
collection-update-failed = Couldn't update the collection
collection-delete-failed = Couldn't delete the collection
collection-delete-title = Delete collection "{ $name }"?
game-delete-title = Delete { $name }?
reclaim-title = Delete { $size } of unused game files?

## Discover
discover-install-started = Installing { $title }; progress is in Activity
discover-install-failed = Didn't install { $title }
discover-installed-into = Installed { $file } into { $game }
discover-dependencies-failed = { $dependencies } didn't install; { $title } may not launch
discover-modpack-installed = Installed modpack { $name }
discover-modpack-missing =
    Installed modpack { $name }; { $count ->
        [one] 1 file has
       *[other] { $count } files have
    } to be downloaded on the website
discover-manual-download = The author of { $file } allows downloading it only on the website
discover-open-download-page = Open download page
discover-needs-curseforge = To import a CurseForge modpack, turn on CurseForge in Settings › Plugins first
discover-needs-game = Create a game in the Library first
discover-browse-source = Browse on { $source }
discover-open-in = Open on { $source }
discover-copy-link = Copy link
discover-search-again = Search again
discover-clear-filters = Clear filters
discover-sync = Sync with the game
discover-unlock = Unlock filters
discover-update = Update

## Accounts
account-add-offline = Add offline account
account-sign-in-microsoft = Sign in with Microsoft
account-empty-title = No accounts yet
account-make-current = Make current account
account-menu-third-party = Third-party sign-in…
account-menu-servers = Auth servers…
account-menu-copy-uuid = Copy UUID
account-menu-refresh = Refresh sign-in
account-menu-remove = Remove…
account-remove-title = Remove account "{ $name }"?
account-remove-body-signed-in = Sign in again to use it later. Games and saves aren't affected.
account-remove-body-offline = Add it again to use it later. Games and saves aren't affected.
account-remove-body-offline-custom = Add it again with the same UUID to use it later. Games and saves aren't affected.
account-removed = Removed account { $name }
account-remove-failed = Couldn't remove the account
account-refreshed = Sign-in refreshed
account-switch-failed = Couldn't switch accounts
account-microsoft-copy-code = Copy code
account-microsoft-reopen = Reopen the page
account-open-littleskin = Open LittleSkin
account-server-add-menu = Add auth server…
account-server-find = Find
account-server-remove-title = Remove { $name }?
account-server-remove-body = Only this server is forgotten; you can add it again later.
account-server-remove-body-accounts =
    { $count ->
        [one] The server is forgotten and the 1 account signed in on it is removed, with its sign-in in the system credential store. Games and saves aren't affected.
       *[other] The server is forgotten and the { $count } accounts signed in on it are removed, with their sign-ins in the system credential store. Games and saves aren't affected.
    }
account-skin-browse = Browse…
account-skin-pick-picture = Choose image

## Activity
activity-pause = Pause
activity-resume = Resume
activity-clear-finished = Clear finished
activity-clear-failed = Couldn't clear finished activity
activity-retry-started = Started again; progress is in Activity
activity-retry-ok = It worked this time
activity-retry-failed = It still didn't work

## Activity tasks: core gives the action and the subject; this turns them into one sentence
java-conflict-switch = Use Java { $major } this time
java-conflict-download = Download and use Java { $major }
java-conflict-anyway = Launch anyway
missing-folder-view = View game
missing-folder-start = Play with empty folder
missing-folder-failed = Couldn't create the game folder

## New game
new-game-created = Created { $name }
new-game-created-downloading = Created { $name }; downloading game files
new-game-download-failed = The game files didn't finish downloading; starting the game will try again
new-game-import-pack-done = Imported modpack { $name }
new-game-snapshot-first = Create a snapshot first
new-game-change-title = Change game version and loader
new-game-create = Create
new-game-change = Change
new-game-pick-game-version = Choose a game version
new-game-pick-loader-version = Choose a loader version
new-game-default-name = New { $loader } game
new-game-default-name-vanilla = New vanilla game
new-game-channel-snapshot = Snapshot
new-game-channel-pre-release = Pre-release
new-game-channel-candidate = Release candidate
new-game-channel-old = Old
new-game-loader-tag-stable = Stable
new-game-loader-tag-testing = Testing
new-game-loader-version-label = Loader version
new-game-loader-unsupported = { $loader } doesn't support this game version yet; try another version
new-game-loader-stable = Stable
new-game-loader-latest = Latest
new-game-loader-other = Other
new-game-resolved-note = Will install { $loader } { $version }
new-game-install-now = Download game files right after creating
new-game-install-help = Download them now to make the first launch faster; you can play without them, since starting the game fills them in.
new-game-change-warning = Installed mods may not be compatible with the new game version or loader. Worlds and settings aren't changed; creating a snapshot first is recommended so you can restore if something goes wrong.
new-game-read-game-versions = Can't read the version list
new-game-read-loader-versions = Can't read { $loader } versions
new-game-create-failed = Couldn't create it; you can try again
new-game-import-pack-prompt = Choose a modpack (.mrpack, a CurseForge .zip, or a MultiMC / Prism .zip)
discover-section-version = Game version
discover-all-versions = Show all versions
discover-version-search = Search versions
version-picker-loading = Reading versions…
version-picker-no-match = No version matches

## Project details
project-save-started = Downloading { $title }; progress is in Activity
project-save-failed = Didn't download { $title }
project-saved-to = Saved to { $path }
project-update-started = Updating { $title }; progress is in Activity
project-update-failed = Didn't update { $title }
project-updated-to = Updated to { $file } ({ $instance })

## Model preview
model-angle = Angle
model-angle-isometric = Isometric
model-angle-top = Top
model-angle-north = North
model-angle-south = South
model-angle-east = East
model-angle-west = West
model-reset-key = Reset view (R)

## Schematic studio
studio-menu-convert = Convert version…
studio-convert-unknown = This schematic doesn't record its game version
studio-menu-png = Export PNG…
studio-menu-csv = Export materials (CSV)
studio-menu-metadata = Edit info…
studio-menu-delete = Delete…
studio-pick-first = Choose a schematic on the left first
studio-reading = Reading…
studio-replace-scheme-pick = Apply a scheme…
studio-write-blocked = The game is running. Schematics can be changed after it closes.
studio-write-busy = The last change is still being written
studio-sources-add = Add…
studio-sources-add-zip = Resource pack (zip)…
studio-sources-add-folder = Resource pack folder…
studio-sources-add-path = Enter a path…

## Placeholder pages
placeholder-library-body = Your games gather here.
placeholder-discover-title = Nothing discovered yet
placeholder-discover-body = Mods, resource packs and shaders show up here.
placeholder-activity-title = Nothing in progress
placeholder-activity-body = Downloads, installs and repairs leave a trace here when they finish.
placeholder-accounts-body = Add an offline account to play.
placeholder-settings-title = Loading settings
placeholder-settings-body = The launcher and game defaults live here.

## Launch
launch-already-running = This game is already starting or running
java-conflict-title = This version needs Java { $needed }
java-conflict-body = This game's settings choose Java { $chosen }, which will most likely fail to start it. Switching affects this launch only and does not change the game's settings.
missing-folder-title = The game folder of “{ $name }” is missing
missing-folder-body = It may have been moved or deleted. Playing it as an empty game makes a new empty folder, without mods or saves.

## Game details
instance-play = Play
instance-install-files = Install game files
instance-repair-files = Repair game files
instance-open-folder = Open folder
instance-copy-game = Copy this game…
instance-backup-game = Full backup…
instance-create-snapshot = Create snapshot…
instance-delete-game = Delete game…
instance-refresh = Refresh
instance-action-change = Change…
instance-action-repair = Repair
instance-tab-diagnostics = Diagnostics
instance-content-add-files = Add files
instance-content-browse-mod = Browse mods
instance-content-browse-resource-pack = Browse resource packs
instance-content-browse-shader = Browse shaders
instance-pending-add = Add downloaded files…
instance-files-reveal = Show
instance-files-up = Go up
instance-history-view-all = View all
instance-view-logs = View logs
instance-log-analysis-action = Crash analysis…
instance-log-export-action = Export…
instance-log-bottom = Go to bottom
instance-log-copied = Log copied
instance-log-copy-empty = No log lines to copy
instance-analysis-copy = Copy technical details
instance-server-add = Add server
instance-server-enter = Enter
instance-server-refresh = Refresh status
instance-server-copy-address = Copy address
instance-server-move-up = Move up
instance-server-move-down = Move down
instance-snapshot-create-now = Create a snapshot now
instance-world-enter = Enter
instance-world-import = Import world
instance-world-copy = Copy
instance-world-backup = Create backup
instance-world-export = Export as .zip…
instance-worlds-world = World
instance-worlds-server = Server
instance-settings-follow-default = Follow default
instance-settings-own = Custom
instance-settings-launcher-window = Launcher window
instance-settings-after-help = What the launcher window does when this game starts.
instance-settings-quick-play = Quick play
instance-settings-quick-help = Go straight into a world or onto a server when the game starts.
instance-settings-quick-intro = The world name is the save folder's name; write a server as address or address:port.
instance-settings-type = Type
instance-settings-target = Target
instance-settings-target-placeholder = World name or server address
instance-settings-quick-target-required = Enter a world name or server address
instance-settings-window-help = Window size and fullscreen for this game.
instance-settings-window-intro = Only this game is changed; leaving it empty or choosing "Follow default" uses the launcher's defaults.
instance-settings-java-help = The Java this game runs on.
instance-settings-java-intro = Enter the path to a Java program or JDK folder. Restore defaults switches back to automatic.
instance-settings-path = Path
instance-settings-java-path-placeholder = Automatic
instance-settings-java-path-empty = Enter the path to a Java program or JDK folder
instance-settings-java-pick = Choose a Java program or JDK folder
instance-settings-jvm-help = Extra arguments for the Java virtual machine of this game.
instance-settings-jvm-intro = One argument per line. Leave it empty to follow the launcher default.
instance-settings-args = Arguments
instance-settings-env-help = Extra environment variables for this game.
instance-settings-variables = Variables
instance-settings-commands-help = Commands run before launch, around the game and after it exits.
instance-settings-commands-intro =
    Commands run as you and can do anything you can. Leave empty to use the default; enter - to run none.
    Environment variables: INST_ID, INST_NAME, INST_DIR, INST_JAVA, INST_MC_VERSION, INST_LOADER
instance-settings-command-pre-help = A failure (exit code not 0) cancels this launch.
instance-settings-command-wrapper-help = Goes in front of the Java command.
instance-settings-command-post-help = A failure is only recorded, and it may run for up to 60 seconds.
instance-settings-source = Source
options-recover = Game has closed
options-recovery-help = The game did not close normally last time. Once it has closed, check its options. Don’t confirm while it is still open.
options-load-failed = Couldn’t read this game’s options.
options-preset-change = Change…

## Account detail: look
wardrobe-open-site = Edit on skin site
wardrobe-save-current = Save current skin to library
wardrobe-default = Restore default skin
wardrobe-reload = Refresh appearance
wardrobe-up = Move up
wardrobe-down = Move down
wardrobe-rename = Rename…
wardrobe-rename-title = Rename skin
wardrobe-edit-skin = Edit…

## Settings
settings-general-appearance = Appearance
settings-scale-85 = 85%
settings-theme-light = Light theme
settings-theme-dark = Dark theme
settings-theme-pick-help = Pick one for light and one for dark; with System, the launcher switches with the system.
settings-theme-local-help = Put .json theme files in this folder, then choose Reload.
settings-theme-reload = Reload
settings-theme-rejected = Could not use { $file }: { $reason }
settings-theme-missing =
    { $count ->
        [one] This theme leaves out 1 colour; it comes from the defaults.
       *[other] This theme leaves out { $count } colours; they come from the defaults.
    }
settings-theme-solid =
    { $count ->
        [one] 1 colour came with opacity and shows as opaque; only the page, panels and lines can be translucent.
       *[other] { $count } colours came with opacity and show as opaque; only the page, panels and lines can be translucent.
    }
settings-font-sans = Interface font
settings-font-mono = Monospace font
settings-font-mono-help = Used for versions, values and game logs.
settings-font-cjk = Chinese font
settings-font-cjk-help = Tried first for Chinese text.
settings-font-cjk-missing = This font is not installed; Chinese text keeps the system's Chinese font.
settings-font-default = Default
settings-wallpaper-bare = No wallpaper
settings-wallpaper-choose = Choose picture…
settings-wallpaper-prompt = Choose a wallpaper
settings-wallpaper-missing = The wallpaper file is missing; Home shows the default world for now.
settings-after-launch = When the game starts
settings-after-launch-keep = Keep
settings-after-launch-hide = Hide launcher
settings-memory = Memory
settings-memory-dialog = Default memory
settings-memory-intro = The memory every game uses unless it sets its own. Leave empty for no limit.
settings-memory-min = Minimum memory (MB)
settings-memory-min-help = The memory Java reserves when the game starts.
settings-memory-max = Maximum memory (MB)
settings-memory-max-help = The most memory the game may use.
settings-memory-placeholder = Not set
settings-memory-min-above-max = The minimum can't be above the maximum
settings-number-range = Enter a whole number from { $min } to { $max }
settings-memory-save-failed = Couldn't save the memory settings
settings-window = Window size & fullscreen
settings-window-intro = Fill in width and height together; leave both empty for the game's own default (854 × 480).
settings-window-width = Width
settings-window-height = Height
settings-window-fullscreen = Start fullscreen
settings-fullscreen-on = On
settings-fullscreen-off = Off
settings-fullscreen-unset = Not set
settings-jvm = Java arguments
settings-game-args = Game arguments
settings-one-per-line = One argument per line.
settings-env = Environment variables
settings-env-intro = One per line, written as NAME=value.
settings-env-line = Line { $line } must be written as NAME=value
settings-commands = Commands
settings-commands-dialog = Commands
settings-commands-intro =
    Commands run as you and can do anything you can.
    Environment variables: INST_ID, INST_NAME, INST_DIR, INST_JAVA, INST_MC_VERSION, INST_LOADER
settings-command-pre = Before launch
settings-command-pre-help = A failure (exit code not 0) cancels the launch.
settings-command-pre-placeholder = e.g. ./prepare.sh
settings-command-wrapper = Wrapper
settings-command-wrapper-help = Goes in front of the Java command.
settings-command-wrapper-placeholder = e.g. gamemoderun
settings-command-post = After exit
settings-command-post-help = A failure is only recorded, and it may run for up to 60 seconds.
settings-command-post-placeholder = e.g. ./cleanup.sh
settings-java-add = Add Java…
settings-java-install = Download Java…
settings-java-download-title = Download Java
settings-java-install-started = Downloading Java; progress is in Activity
settings-java-installed = Installed Java { $version }
settings-java-install-failed = Didn't install Java
settings-java-rescan = Detect again
settings-java-remove = Delete…
settings-java-remove-title = Delete { $title }?
settings-java-removed = Java deleted
settings-java-remove-failed = Couldn't delete Java
settings-java-save-failed = Couldn't save the Java settings
settings-java-roots = Extra search folders
settings-java-roots-intro = One folder per line. Each game picks a suitable Java on its own.
settings-java-roots-field = Folders
settings-java-roots-save-failed = Couldn't save the search folders
settings-mirrors = Mirror rules
settings-mirrors-intro = One rule per line, written as official prefix => mirror prefix.
settings-mirrors-field = Rules
settings-mirrors-save-failed = Couldn't save the mirror settings
settings-mirror-add-failed = Couldn't add the mirror preset
settings-download-source-save-failed = Couldn't save the download source setting
settings-concurrency = Downloads at once
settings-concurrency-intro = Leave empty to let the launcher decide.
settings-concurrency-field = Count (1–32)
settings-concurrency-range = Enter a whole number from { $min } to { $max }
settings-save-failed = Couldn't save the settings
settings-saved-next-launch = Saved; it takes effect on the next launch
settings-saved-next-download = Saved; it takes effect on the next download
settings-plugin-save-failed = Couldn't save the plugin settings
settings-plugin-reset-failed = Couldn't restore the plugin defaults
settings-clean-files-failed = Couldn't clean up game files
settings-cleaned = Cleaned up { $size }
settings-clear-cache-failed = Couldn't clear the cache
settings-reclaim-none = No unused game files
settings-release-notes-open = View
settings-disclaimer-open = View

## World map
map-cache-cleared = Map cache cleared

## Game options and presets
preset-new = New preset…
preset-rename = Rename…
preset-copy = Copy…
preset-scope = Shared options…
preset-delete = Delete…
preset-delete-title = Delete preset "{ $name }"?
preset-deleted = Preset deleted.
preset-delete-failed-detail =
    Couldn’t delete the preset.
    { $detail }
preset-save-failed-detail =
    Couldn’t save.
    { $detail }
preset-stale = The preset just changed somewhere else and has been read again. Try again.
preset-game-open = Open

## Game options editor: option names, values, the table, the review
preset-group-controls = Keys and mouse
preset-group-controls-detail = Key bindings, mouse sensitivity, auto-jump, toggle sneak and sprint
preset-group-sound = Volume
preset-group-sound-detail = Master volume and every sound category
preset-group-video = Graphics and performance
preset-group-video-detail = Render distance, frame rate, FOV, brightness, GUI scale; often differ by modpack
preset-group-chat = Chat
preset-group-chat-detail = Chat visibility, colors, size and opacity
preset-group-accessibility = Accessibility
preset-group-accessibility-detail = Subtitles, high contrast, screen and FOV effects
preset-group-general = Language
preset-group-general-detail = Game language
preset-setting-mousesensitivity = Mouse sensitivity
preset-setting-invertymouse = Invert mouse
preset-setting-rawmouseinput = Raw input
preset-setting-autojump = Auto-jump
preset-setting-togglecrouch = Toggle sneak
preset-setting-togglesprint = Toggle sprint
preset-setting-key-forward = Walk forwards
preset-setting-key-back = Walk backwards
preset-setting-key-left = Strafe left
preset-setting-key-right = Strafe right
preset-setting-key-jump = Jump
preset-setting-key-sneak = Sneak
preset-setting-key-sprint = Sprint
preset-setting-key-attack = Attack/Destroy
preset-setting-key-use = Use item/Place block
preset-setting-key-pickitem = Pick block
preset-setting-key-drop = Drop selected item
preset-setting-key-inventory = Open/Close inventory
preset-setting-key-swapoffhand = Swap item with offhand
preset-setting-key-hotbar-1 = Hotbar 1
preset-setting-key-hotbar-2 = Hotbar 2
preset-setting-key-hotbar-3 = Hotbar 3
preset-setting-key-hotbar-4 = Hotbar 4
preset-setting-key-hotbar-5 = Hotbar 5
preset-setting-key-hotbar-6 = Hotbar 6
preset-setting-key-hotbar-7 = Hotbar 7
preset-setting-key-hotbar-8 = Hotbar 8
preset-setting-key-hotbar-9 = Hotbar 9
preset-setting-key-chat = Open chat
preset-setting-key-command = Open command
preset-setting-key-playerlist = List players
preset-setting-key-advancements = Advancements
preset-setting-key-screenshot = Take screenshot
preset-setting-key-toggleperspective = Toggle perspective
preset-setting-key-smoothcamera = Toggle cinematic camera
preset-setting-key-fullscreen = Toggle fullscreen
preset-setting-key-spectatoroutlines = Highlight players (spectators)
preset-setting-key-savetoolbaractivator = Save hotbar activator
preset-setting-key-loadtoolbaractivator = Load hotbar activator
preset-setting-soundcategory-master = Master volume
preset-setting-soundcategory-music = Music
preset-setting-soundcategory-record = Jukebox and note blocks
preset-setting-soundcategory-weather = Weather
preset-setting-soundcategory-block = Blocks
preset-setting-soundcategory-hostile = Hostile creatures
preset-setting-soundcategory-neutral = Friendly creatures
preset-setting-soundcategory-player = Players
preset-setting-soundcategory-ambient = Ambient
preset-setting-soundcategory-voice = Voice
preset-setting-soundcategory-ui = Interface
preset-setting-renderdistance = Render distance
preset-setting-simulationdistance = Simulation distance
preset-setting-maxfps = Max frame rate
preset-setting-guiscale = GUI scale
preset-setting-fov = Field of view
preset-setting-gamma = Brightness
preset-setting-entityshadows = Entity shadows
preset-setting-bobview = View bobbing
preset-setting-mipmaplevels = Mipmap levels
preset-setting-chatvisibility = Chat
preset-setting-chatcolors = Chat colors
preset-setting-chatlinks = Web links
preset-setting-chatlinksprompt = Prompt on links
preset-setting-chatopacity = Chat text opacity
preset-setting-chatbackgroundopacity = Text background opacity
preset-setting-chatscale = Chat text size
preset-setting-chatlinespacing = Line spacing
preset-setting-chatwidth = Chat width
preset-setting-chatheightfocused = Focused height
preset-setting-chatheightunfocused = Unfocused height
preset-setting-subtitles = Subtitles
preset-setting-highcontrast = High contrast
preset-setting-screeneffectscale = Distortion effects
preset-setting-foveffectscale = FOV effects
preset-setting-darknesseffectscale = Darkness pulsing
preset-setting-damagetiltstrength = Damage tilt
preset-setting-lang = Language
preset-on = On
preset-off = Off
options-unlimited = Unlimited
options-auto = Auto
options-chunks = { $count ->
        [one] { $count } chunk
       *[other] { $count } chunks
    }
options-choice-chatvisibility-0 = Shown
options-choice-chatvisibility-1 = Commands only
options-choice-chatvisibility-2 = Hidden
options-key-unbound = Not bound
options-key-mouse-left = Left mouse button
options-key-mouse-right = Right mouse button
options-key-mouse-middle = Middle mouse button
options-key-mouse = Mouse button { $button }
options-key-left = Left { $key }
options-key-right = Right { $key }
options-key-keypad = Keypad { $key }
options-key-space = Space
options-following = From preset · { $value }
options-override = This game only · { $value }
options-pending = Undecided · { $value }
options-no-match = No matching options
options-note-shared = Preset “{ $preset }” shares this option. Saving here changes only this game; the preset and other games stay as they are.
options-status-busy = Running
options-status-recovery = Confirm it has closed
options-status-error = Couldn’t sync
options-status-pending = { $count } undecided
options-status-overrides = { $count } kept for this game
options-status-following = Follows the preset
preset-attention-recovery = Confirm the game has closed
preset-attention-error = Options couldn’t sync
preset-attention-error-help = The game’s own options are unchanged. Open Settings › Options to see why.
preset-attention = Options changed in the game
preset-attention-help = { $count ->
        [one] { $count } change waits for you to decide whether to share it.
       *[other] { $count } changes wait for you to decide whether to share them.
    }
preset-attention-review = Review…
options-review-title = { $count ->
        [one] { $count } option changed in the game
       *[other] { $count } options changed in the game
    }
options-review-none-selected = Select the options to decide on
options-review-selected = { $count } selected
options-keep-here = This game only
options-keep-here-help = Keeps it in this game; the preset stays the same.
options-share = Update preset
options-share-help = Writes it to the preset; other games use it on next launch.
options-restore = Use preset value
options-restore-help = Goes back to the preset’s value on the next launch.
options-review-conflict = The preset changed it to { $value } too
options-change = { $before } → { $after }
options-review-conflict-help = The preset also changed the selected options.
options-review-replace = Replace with this game’s values…
options-replace-title = { $count ->
        [one] Replace { $count } preset option with this game’s value?
       *[other] Replace { $count } preset options with this game’s values?
    }
options-replace-body = The preset’s new values are replaced. Other games that use this preset get this game’s values on their next launch.
options-replace = Replace
options-out-of-range = Enter a whole number from { $min } to { $max }.
options-follow = Use preset value ({ $value })
options-select-search = Search
preset-create-title = New preset
preset-create = Create
preset-copy-title = Copy preset
preset-rename-title = Rename preset
preset-copy-commit = Copy
preset-copy-name = { $name } copy
preset-name = Name
preset-name-placeholder = For example: Everyday
preset-source = Read options from
preset-source-none = No games yet
preset-share = Share
preset-scope-title = Shared options
preset-scope-help = Cleared options stop syncing, and each game keeps its own. The preset keeps their values, so you can share them again later.
preset-fields = { $count ->
        [one] Shares { $count } option
       *[other] Shares { $count } options
    }
options-bind-title = Choose preset
options-bind-commit = Use preset
options-unbind-commit = Stop using
options-busy = The game is running. Options can be changed after it closes.
options-bind-recovery = Confirm the last game has closed before changing the preset.
options-bind-pending = Decide on the options changed in the game before changing the preset.
options-preset-none = No preset
options-preset-none-detail = The game manages all of its options
options-bind-no-presets = No presets yet. Make one from a game in Library › Presets.
options-bind-none-preview = Options stop syncing. This game keeps its current options.
options-bind-first-launch = The game has no options file yet. It writes one on its first launch, and the preset applies from the launch after.
options-bind-changes = { $count ->
        [one] The next launch changes { $count } option:
       *[other] The next launch changes { $count } options:
    }
options-bind-same = This game’s options already match the preset.
options-bind-missing = { $count ->
        [one] { $count } more option isn’t in this game and won’t be applied.
       *[other] { $count } more options aren’t in this game and won’t be applied.
    }
options-bound = Now uses “{ $name }”. Applies on the next launch.
options-unbound = No longer uses a preset. The game keeps its current options.
options-resolved = { $count ->
        [one] Decided { $count } option. Applies on the next launch.
       *[other] Decided { $count } options. Applies on the next launch.
    }
options-checked = Options checked.
options-stale = The options just changed somewhere else and have been read again. Try again.
options-save-failed = Couldn’t save the options.

## Live lists: times, cards, tasks and accounts
time-just-now = just now
time-minutes-ago = { $count ->
        [one] 1 minute ago
       *[other] { $count } minutes ago
    }
time-hours-ago = { $count ->
        [one] 1 hour ago
       *[other] { $count } hours ago
    }
time-yesterday = yesterday
time-days-ago = { $count } days ago
time-months-ago = { $count ->
        [one] 1 month ago
       *[other] { $count } months ago
    }
time-years-ago = { $count ->
        [one] 1 year ago
       *[other] { $count } years ago
    }
home-place-last-played = Last played { $when }
library-never-played = Never played
task-install-game = Install { $subject }
task-repair-game = Repair { $subject }
task-change-version = Change the version of { $subject }
task-export-world = Export { $subject }
task-download-content = Download { $subject }
task-install-content = Install { $subject }
task-switch-content-version = Switch the version of { $subject }
task-import-game = Import { $subject }
task-backup-game = Back up { $subject }
task-restore-backup = Restore backup { $subject }
task-install-java = Install Java { $subject }
task-install-java-any = Install Java
task-copy-game = Copy { $subject }
task-install-modpack = Install modpack { $subject }
task-import-modpack = Import modpack { $subject }
task-prepare-block-assets = Prepare block assets for { $subject }
activity-eta-under-minute = Under a minute
activity-eta-minutes = { $count ->
        [one] About 1 minute left
       *[other] About { $count } minutes left
    }
activity-eta-hours-minutes = About { $hours } h { $minutes } min left
account-kind-offline = Offline
account-kind-third-party = Authentication server

## Home page: presentation, launching, playing and recovery
home-loading = Getting ready
home-first-use-eyebrow = First time here
home-first-use-title = Keep a familiar world close
home-first-use-body = Import your old game; the rest of the settings can unfold later.
home-import = Bring your old game over
home-create = New
home-meta-last-played = { $meta } · Last played { $when }
home-meta-never-played = { $meta } · Never played
home-continue-eyebrow = Pick up where you left off
home-continue = Continue
home-entering = Entering · { $title }
home-phase-verifying = Checking
home-phase-libraries = Libraries
home-phase-assets = Assets
home-phase-starting = Starting
home-phase-verifying-headline = Checking the game's files
home-phase-libraries-headline = Fetching libraries
home-phase-assets-headline = Fetching sounds and textures
home-phase-starting-headline = Starting the game
home-playing-eyebrow = In game
home-attention = Needs attention
home-attention-checking = Checking…
home-attention-more =
    { $more ->
        [one] { $detail } (1 more issue)
       *[other] { $detail } ({ $more } more issues)
    }
home-recovery-eyebrow = Needs a look
home-recovery-crashed-title = The game quit unexpectedly
home-recovery-failed-title = The last launch didn't succeed
home-recovery-exit-code = Exit code { $code }
home-recover = Recover and continue
home-recovery-interrupted = The last session didn't end cleanly.
home-recovery-crashed-code = The game quit with exit code { $code }.
home-recovery-crashed = The game quit without an exit code.
home-recovery-exited-early-code = The game closed while it was starting (exit code { $code }).
home-recovery-exited-early = The game closed while it was starting.
home-recovery-stopped-at = It stopped at the “{ $phase }” step.
home-recovery-reason = { $reason }.
home-recovery-no-java-major = This game needs Java { $major }, and none was found.
home-recovery-no-java = No Java that fits this game was found.
home-recovery-java-download = Java couldn't be downloaded.
home-recovery-rosetta-missing = Needs Rosetta 2. Run softwareupdate --install-rosetta in Terminal, then try again.
home-recovery-before-launch-code = The before-launch command failed with exit code { $code }.
home-recovery-before-launch = The before-launch command failed.
home-recovery-world-missing = The world “{ $world }” isn't there any more.
home-recovery-game-folder-missing = The game's folder is missing.
account-failure-sign-in = Signing in didn't work

library-game-count =
    { $count ->
        [one] { $count } game
       *[other] { $count } games
    }
library-search = Search games
preset-search = Search options
library-sort = Order
library-loader = Loader
library-sort-recent = Recently played
library-sort-name = Name
library-sort-created = Date created
library-all-loaders = All loaders
library-tab-all = All games
library-tab-favorites = Favorites
library-tab-collections = Collections
library-tab-presets = Presets
library-presets-waiting = Shared game-option presets will be listed here.
library-loading = Reading…
library-empty-help = Create a new game or import a modpack to get started.
library-no-match = No matching games
library-no-match-help = Try another search or loader.
library-favorites-empty = No favorites yet
library-favorites-empty-help = Star a game to keep it here.
library-collections-none = No collections yet
library-collections-none-help = Group your games under names of your own choosing.
library-collection-empty = This collection is empty. Add games with "Add to collection…" on a game's menu.
library-favorite = Add to favorites
library-unfavorite = Remove from favorites
library-drop-unsupported = Only a modpack (.mrpack or .zip) can be dropped here
collection-name-placeholder = e.g. Survival, Modpacks
collection-name-required = Enter a name
collection-name-taken = A collection named "{ $name }" already exists
collection-create-confirm = Create
collection-rename-title = Rename collection
collection-rename-confirm = Rename
collection-delete-body = Only this collection is deleted; its games stay in the Library.
collection-add-title = Add to collection
collection-new-placeholder = Or create a new collection
collection-add-none = No collections yet; name one below to create it
collection-pick-ok = Save
collection-pick-cancel = Cancel
game-delete-body = The game folder, saves and history are deleted with it, and can't be recovered.

## Live feed: account messages and start-up recovery sentences
account-auth-declined = The sign-in was declined in the browser
account-auth-expired = The sign-in code expired; start the sign-in again
account-auth-cancelled = Sign-in cancelled
account-auth-sign-in-required = Your sign-in has expired; sign in again
account-auth-no-xbox = This Microsoft account has no Xbox profile yet; create one on the Xbox site and try again
account-auth-child = This is a child account; an adult must add it to a Microsoft family first
account-auth-xbox-unavailable = Xbox services aren't available in this account's country or region
account-auth-adult-verification = This account needs adult verification on the Xbox site first
account-auth-services-refused = The Minecraft services refused the sign-in
account-auth-credential-store = The system credential store isn't available, so the sign-in can't be saved securely and didn't happen
account-auth-network = Can't reach the sign-in service; check your network and try again
account-auth-protocol = The sign-in services gave an answer the launcher doesn't understand; try again later
account-yggdrasil-network = Can't connect to the auth server. It may be a network problem; check that the device is online, or use a proxy.
account-yggdrasil-malformed = Can't parse the auth server's response; the server may be down.
account-yggdrasil-credentials = Wrong username or password, or too many attempts have temporarily blocked sign-in; try again later.
account-yggdrasil-no-character = This account has no character on this server
account-yggdrasil-invalid-token = Your sign-in has expired; sign in again
account-yggdrasil-migrate = Your account needs to be migrated to a Microsoft account. If it already has been, sign in with the migrated Microsoft account
account-failure-profile = The name or UUID doesn't meet the requirements
account-failure-duplicate = An account named "{ $name }" already exists (names are not case-sensitive)
account-failure-duplicate-uuid = This UUID is already used by another account
account-failure-sign-in-required = Account { $name } needs to sign in again
account-failure-injector = Couldn't prepare the authentication agent for this server
account-failure-no-pending = This sign-in has expired; sign in again
account-failure-save = Couldn't save the account
activity-recovery-library-candidates = { $count ->
        [one] The game library was rebuilt; 1 game folder it doesn't list was found
       *[other] The game library was rebuilt; { $count } game folders it doesn't list were found
    }
activity-recovery-library = The game library couldn't be read and was started afresh; the old one was kept
activity-recovery-settings = The settings couldn't be read and were reset; the old file was kept
activity-recovery-conflict = A game deletion couldn't be finished; its files were kept
activity-recovery-stuck = Some interrupted work couldn't be settled; its files were kept
activity-recovery-held-back = Some saved records couldn't be used and were kept aside
activity-recovery-restore-rolled-back = An interrupted snapshot restore was undone
activity-recovery-session-interrupted = A game session ended unexpectedly last time
activity-recovery-profile-missing = A game's folder is missing
activity-recovery-delete-rolled-back = An interrupted game deletion was undone
activity-recovery-delete-completed = An interrupted game deletion was finished
activity-recovery-publish-completed = An interrupted game install was finished
activity-recovery-publish-discarded = An unfinished game install was discarded
activity-recovery-log-skipped = { $count ->
        [one] 1 unreadable activity record was skipped
       *[other] { $count } unreadable activity records were skipped
    }
activity-recovery-more = { $more ->
        [one] { $headline } (1 more recovery record)
       *[other] { $headline } ({ $more } more recovery records)
    }
activity-running-count = { $count ->
        [one] 1 task running
       *[other] { $count } tasks running
    }
activity-none-running = Nothing running
activity-tab-all = All
activity-tab-download = Downloads
activity-tab-install = Installs
activity-tab-update = Updates
activity-tab-repair = Repairs
activity-tab-empty = Nothing in this tab
activity-empty-title = Nothing in progress
activity-empty-help = Downloads, installs and repairs show here while they run and after they finish.
activity-traffic-rate = Speed
activity-traffic-connections = Connections
activity-status-running = Running
activity-status-paused = Paused
activity-status-downloading = Downloading
activity-status-waiting = Waiting
activity-status-done = Done
activity-status-failed = Failed
activity-status-cancelled = Cancelled
activity-show-files = Files
activity-hide-files = Hide files
activity-amount-files = { $done } / { $total } files
activity-remaining = { $left }
activity-files-none = No files yet
activity-files-more = { $count } more
activity-files-queued = { $count } queued
activity-retries = { $count ->
        [one] 1 retry
       *[other] { $count } retries
    }
activity-file-attempt = try { $attempt }
activity-source-switched = { $from } failed, now using { $to }
activity-source-exhausted = { $from } failed and no other source is left

## Settings dialogs
settings-mirror-line = Line { $line } is not written as official prefix => mirror prefix
settings-plugin-off = Off
settings-plugin-on = On
settings-plugin-choose = Choose one of the options
settings-java-download-intro-mojang = Java from the game's own runtime list, made for Minecraft.
settings-java-download-intro-graalvm = Oracle GraalVM, downloaded from Oracle.
settings-java-download-version = Java version

## Accounts page and the offline account form
account-subtitle-current = Current: { $name } ({ $kind })
account-subtitle-empty = No accounts yet; add one to play
account-empty-help = Sign in with Microsoft to join official servers.
account-needs-sign-in = Sign in again
account-chip-current = Current
account-detail-custom-uuid = Custom UUID
account-detail-profile = Profile
account-detail-kind = Type
account-copied-uuid = UUID copied
account-look-third-party = This account's skin is set on its skin site.
account-added = Added account { $name }
account-name-label = Name
account-name-placeholder = e.g. Steve
account-name-required = Enter a name
account-name-too-long =
    { $count ->
        [one] The name can be at most 1 character
       *[other] The name can be at most { $count } characters
    }
account-name-invalid-char = The name can only use letters, numbers and underscores; "{ $character }" isn't allowed
account-name-help =
    { $count ->
        [one] At most 1 character, using letters, numbers or underscores
       *[other] At most { $count } characters, using letters, numbers or underscores
    }
account-name-help-first =
    { $count ->
        [one] At most 1 character, using letters, numbers or underscores. This is your first account, so it becomes the current account automatically.
       *[other] At most { $count } characters, using letters, numbers or underscores. This is your first account, so it becomes the current account automatically.
    }
account-advanced-expand = Advanced options
account-advanced-collapse = Hide advanced options
account-uuid-placeholder = Leave empty: decided by the name
account-uuid-help = Saves know players by UUID. It can't change after adding.
account-uuid-problem = UUID needs 32 hexadecimal digits (hyphens allowed)

## Microsoft sign-in dialog
account-signed-in = Signed in as { $name }
account-microsoft-title = Sign in with Microsoft
account-microsoft-intro = Choose "Sign in in the browser", enter the code on the page that opens, then come back here.
account-microsoft-storage-note = Your sign-in is kept only in the system credential store and is never written to the launcher's files.
account-microsoft-requesting = Asking Microsoft for a sign-in code…
account-microsoft-code-lead = The code is copied. Paste it at { $address }, then sign in and confirm on the page:
account-microsoft-waiting = Waiting for you to finish signing in in the browser…
account-microsoft-cancel-sign-in = Cancel sign-in
account-microsoft-sign-in = Sign in in the browser
account-microsoft-retry = Try again

## World map: seed base map and seed-predicted layers
map-base-seed = Seed prediction
map-version-unsupported = This version is not supported yet
map-seed-generated-as-newest = Predicted with the 1.21.4 generator; later changes are not shown
map-group-structures = Structures
map-group-features = Features
map-group-world = World
map-group-underground = Underground
map-structure-village = Village
map-structure-desert-pyramid = Desert temple
map-structure-jungle-temple = Jungle temple
map-structure-swamp-hut = Witch hut
map-structure-igloo = Igloo
map-structure-igloo-basement = Igloo with basement
map-structure-outpost = Pillager outpost
map-structure-monument = Ocean monument
map-structure-mansion = Woodland mansion
map-structure-ocean-ruin = Ocean ruin
map-structure-shipwreck = Shipwreck
map-structure-ruined-portal = Ruined portal
map-structure-ancient-city = Ancient city
map-structure-trail-ruins = Trail ruins
map-structure-trial-chambers = Trial chambers
map-structure-stronghold = Stronghold
map-structure-fortress = Nether fortress
map-structure-bastion = Bastion remnant
map-structure-bastion-housing = Bastion remnant (housing units)
map-structure-bastion-hoglin-stable = Bastion remnant (hoglin stables)
map-structure-bastion-treasure = Bastion remnant (treasure room)
map-structure-bastion-bridge = Bastion remnant (bridge)
map-structure-nether-fossil = Nether fossil
map-structure-end-city = End city
map-structure-end-city-ship = End city with ship
map-structure-abandoned-camp = Abandoned camp
map-structure-buried-treasure = Buried treasure
map-structure-mineshaft = Mineshaft
map-structure-desert-well = Desert well
map-structure-geode = Amethyst geode
map-structure-end-gateway = End gateway
map-feature-fossil = Fossil
map-feature-fossil-diamond = Deep fossil (diamond ore)
map-feature-lava-lake = Lava lake
map-feature-enchanted-golden-apple = Enchanted golden apple (desert pyramid)
map-world-spawn = World spawn
map-world-slime = Slime chunks
map-underground-copper-vein = Copper vein (Y 0 to 50)
map-underground-iron-vein = Iron vein (Y −60 to −8)
map-underground-ravine = Ravine
map-underground-underwater-ravine = Underwater ravine

## Game page: frame
instance-title = Game details
instance-loading = Reading the game…
instance-load-failed = Couldn't read the game
instance-read-failed = Couldn't read this game; you can try again
instance-tab-overview = Overview
instance-tab-content = Content
instance-tab-worlds = Worlds
instance-tab-screenshots = Screenshots
instance-tab-history = History
instance-tab-placeholder = This part of the game's page is still being built.
instance-section-read-failed = Couldn't read this section
instance-section-retry-help = You can try again
instance-save-failed-draft = Couldn't save; your input was kept, so you can try again
instance-memory-saved = Memory saved; it takes effect on the next launch
instance-name-saved = Name saved
instance-save-failed-retry = Couldn't save; try again
instance-delete-body = The game folder, saves and history are deleted with it; an interruption is finished or rolled back on the next launch.

## Schematic studio: catalogue, reading and block words
studio-title = Schematics
studio-caption =
    { $count ->
        [one] { $count } schematic
       *[other] { $count } schematics
    }
studio-search-placeholder = Search schematics
studio-blocks-placeholder = Search blocks
studio-open-window = Open studio
studio-open-window-tip = Open the schematic studio in its own window: the 3D viewport, the inspector and every operation
studio-listing = Listing schematics…
studio-list-failed = Couldn't list the schematics folder
studio-list-empty = No schematics yet. Put .litematic files in the game's schematics folder and they show up here.
studio-search-none = Nothing matches
studio-duplicate-tip =
    { $count ->
        [one] Same blocks as { $count } other schematic
       *[other] Same blocks as { $count } other schematics
    }
studio-card-meta =
    { $count ->
        [one] { $size } · { $count } block
       *[other] { $size } · { $count } blocks
    }
studio-viewport-empty = Choose a schematic on the left to see its 3D model here
studio-window-title = Schematic studio
studio-read-failed = Couldn't read this schematic
studio-backend-unreachable = The studio's back end can't be reached, so the file wasn't read
studio-stacks =
    { $count ->
        [one] { $count } stack
       *[other] { $count } stacks
    }
studio-stacks-rest =
    { $count ->
        [one] { $count } stack + { $rest }
       *[other] { $count } stacks + { $rest }
    }

studio-prop-pair = { $key } { $value }
studio-prop-no = no
studio-prop-waterlogged = Waterlogged
studio-prop-powered = Powered
studio-prop-open = Open
studio-prop-lit = Lit
studio-prop-persistent = Persistent
studio-prop-snowy = Snowy
studio-prop-attached = Attached
studio-prop-triggered = Triggered
studio-prop-enabled = Enabled
studio-prop-extended = Extended
studio-prop-hanging = Hanging
studio-prop-inverted = Inverted
studio-prop-locked = Locked
studio-prop-occupied = Occupied
studio-prop-short = Short
studio-prop-signal_fire = Signal fire
studio-prop-has_book = Has a book
studio-prop-in_wall = In a wall
studio-prop-conditional = Conditional
studio-prop-eye = Has an eye
studio-prop-unstable = Unstable
studio-prop-bottom = Bottom
studio-prop-up = Joined up
studio-prop-down = Joined down
studio-prop-north = Joined north
studio-prop-south = Joined south
studio-prop-east = Joined east
studio-prop-west = Joined west
studio-prop-age = Age
studio-prop-power = Power
studio-prop-rotation = Rotation
studio-prop-level = Level
studio-prop-distance = Distance
studio-prop-delay = Delay
studio-prop-layers = Layers
studio-prop-note = Note
studio-prop-bites = Bites
studio-prop-moisture = Moisture
studio-prop-stage = Stage
studio-prop-candles = Candles
studio-prop-pickles = Pickles
studio-prop-eggs = Eggs
studio-prop-hatch = Hatch
studio-prop-charges = Charges
studio-prop-honey_level = Honey
studio-prop-facing-north = Facing north
studio-prop-facing-south = Facing south
studio-prop-facing-east = Facing east
studio-prop-facing-west = Facing west
studio-prop-facing-up = Facing up
studio-prop-facing-down = Facing down
studio-prop-half-top = Top half
studio-prop-half-bottom = Bottom half
studio-prop-half-upper = Upper half
studio-prop-half-lower = Lower half
studio-prop-type-top = Top slab
studio-prop-type-bottom = Bottom slab
studio-prop-type-double = Double slab
studio-prop-type-single = Single
studio-prop-type-left = Left half
studio-prop-type-right = Right half
studio-prop-type-normal = Normal
studio-prop-type-sticky = Sticky
studio-prop-axis-x = Along X
studio-prop-axis-y = Along Y
studio-prop-axis-z = Along Z
studio-prop-shape-straight = Straight
studio-prop-shape-inner_left = Inner corner left
studio-prop-shape-inner_right = Inner corner right
studio-prop-shape-outer_left = Outer corner left
studio-prop-shape-outer_right = Outer corner right
studio-prop-shape-north_south = North to south
studio-prop-shape-east_west = East to west
studio-prop-shape-ascending_north = Rising north
studio-prop-shape-ascending_south = Rising south
studio-prop-shape-ascending_east = Rising east
studio-prop-shape-ascending_west = Rising west
studio-prop-shape-north_east = Curve north-east
studio-prop-shape-north_west = Curve north-west
studio-prop-shape-south_east = Curve south-east
studio-prop-shape-south_west = Curve south-west
studio-prop-hinge-left = Hinge left
studio-prop-hinge-right = Hinge right
studio-prop-part-head = Head
studio-prop-part-foot = Foot
studio-prop-face-floor = On the floor
studio-prop-face-wall = On a wall
studio-prop-face-ceiling = On the ceiling
studio-prop-attachment-floor = On the floor
studio-prop-attachment-ceiling = On the ceiling
studio-prop-attachment-single_wall = On one wall
studio-prop-attachment-double_wall = Between two walls
studio-prop-mode-compare = Compare
studio-prop-mode-subtract = Subtract
studio-prop-north-low = Low wall north
studio-prop-north-tall = Tall wall north
studio-prop-north-none = Nothing north
studio-prop-north-side = Along the north side
studio-prop-north-up = Up the north side
studio-prop-south-low = Low wall south
studio-prop-south-tall = Tall wall south
studio-prop-south-none = Nothing south
studio-prop-south-side = Along the south side
studio-prop-south-up = Up the south side
studio-prop-east-low = Low wall east
studio-prop-east-tall = Tall wall east
studio-prop-east-none = Nothing east
studio-prop-east-side = Along the east side
studio-prop-east-up = Up the east side
studio-prop-west-low = Low wall west
studio-prop-west-tall = Tall wall west
studio-prop-west-none = Nothing west
studio-prop-west-side = Along the west side
studio-prop-west-up = Up the west side

## Settings page
settings-subtitle = Preferences of the launcher and the defaults every game starts from
settings-tab-general = General
settings-tab-appearance = Appearance
settings-tab-game = Game defaults
settings-tab-java = Java
settings-tab-downloads = Downloads
settings-tab-storage = Storage
settings-tab-plugins = Plugins
settings-tab-about = About
settings-section-launcher = Launcher
settings-section-launching = Around a launch
settings-section-discover = Discover
settings-section-themes = Themes
settings-section-fonts = Fonts
settings-section-wallpaper = Home wallpaper
settings-section-game = Memory & window
settings-section-arguments = Arguments & commands
settings-section-java-found = Java runtimes found
settings-section-java-choice = Choosing and downloading
settings-section-sources = Sources & mirrors
settings-section-transfers = Transfers
settings-section-data = Data folder
settings-section-usage = Disk use
settings-section-about = Tervanex
settings-language = Language
settings-language-help = The language of the launcher; System follows the computer's language.
settings-language-system = System
settings-language-zh = 简体中文
settings-language-en = English
settings-motion = Motion
settings-motion-help = Reduce turns off the moving parts of the interface.
settings-motion-system = System
settings-motion-reduce = Reduce
settings-motion-full = Full
settings-foreground = Come back when the game exits
settings-translation = Translate project pages
settings-translation-help = Shows Chinese translations of project descriptions in Discover.
settings-appearance = Light or dark
settings-appearance-system = System
settings-appearance-light = Light
settings-appearance-dark = Dark
settings-theme-local = Local themes
settings-wallpaper = Wallpaper
settings-wallpaper-world = Animated world
settings-memory-value = Min { $min } · Max { $max }
settings-window-game-default = Game default
settings-jvm-help = Added to the Java command of every game that has no list of its own.
settings-java-none = No Java found
settings-java-none-help = Add a Java folder or download a Java runtime.
settings-java-add-prompt = Choose a Java folder
settings-java-added = Java added
settings-java-add-failed = Couldn't add this Java
settings-java-remove-body = The folder { $path } will be deleted. Games that chose this Java pick another one.
settings-java-source = Download source
settings-java-source-help = Where a missing Java is downloaded from.
settings-java-source-mojang = Minecraft runtime
settings-java-source-graalvm = Oracle GraalVM
settings-java-auto = Install a missing Java
settings-java-auto-help = Downloads the Java a game needs when none is found.
java-translated = translated
settings-download-source = Download source
settings-download-source-help = Which servers game files come from first.
settings-download-official-only = Official only
settings-download-official-first = Official first
settings-download-mirror-first = Mirror first
settings-mirrors-value =
    { $count ->
        [one] 1 rule
       *[other] { $count } rules
    }
settings-mirror-presets = Add a preset
settings-mirror-presets-help = Adds the rules of a well-known mirror; rules already there stay.
settings-mirror-preset-game = Game files
settings-mirror-preset-content = Mods
settings-mirror-preset-maven = Loaders
settings-block-assets = Download block assets
settings-block-assets-help = The schematic viewer fetches block pictures when it needs them.
settings-data-folder = Location
settings-storage-games = Games
settings-storage-shared = Shared game files
settings-storage-shared-help = Versions, libraries and assets that games share.
settings-storage-java = Java runtimes
settings-storage-cache = Cache
settings-storage-cache-help = Pictures, search results and translations; they are fetched again when needed.
settings-storage-unknown = Not measured
settings-reclaim = Clean up…
settings-clear-cache = Clear
settings-map-cache = World map cache
settings-map-cache-help = The map tiles drawn for every game's worlds.
settings-plugin-version = v{ $version }
settings-plugin-enabled = On
settings-plugin-disabled = Off
settings-plugin-failed = Stopped after a fault
settings-plugin-use = Use this plugin
settings-plugin-reset = Plugin settings
settings-plugins-none = No plugins
settings-plugins-none-help = Plugins built into the launcher appear here.
settings-version = Version
settings-update-status = Updates
settings-update-check-label = Look for a new version
settings-update-check = Check now
settings-auto-update = Update automatically
settings-auto-update-help = Checks at start and every hour, and installs a new version in the background.
settings-update-not-checked = Not checked yet
settings-update-checking = Checking for updates…
settings-update-downloading = Downloading version { $version }…
settings-update-installing = Installing version { $version }…
settings-update-ready = Version { $version } is ready; restart to use it
settings-update-current = Tervanex is up to date
settings-update-failed = Couldn't check for updates
settings-update-debug-build = Development builds don't update themselves
settings-update-portable = Portable builds don't update themselves
settings-update-package-managed = Installed by the system's package manager; update it there
settings-update-unsupported-install = This installation can't update itself

## Third-party sign-in and authentication servers
account-third-party-title = Sign in to a third-party account
account-sign-in-action = Sign in
account-choose-character-action = Choose
account-choose-character = This account has multiple characters; choose one to play
account-server-label = Auth server
account-http-warning = Warning: this server uses unencrypted HTTP, so your password is sent in the clear when you sign in.
account-login-username = Username
account-login-email = Email
account-password-label = Password
account-password-hint = The password is only sent to the auth server you chose; the launcher doesn't store it and only puts the token the server returns into the system credential store.
account-server-address-placeholder = littleskin.cn or the auth server's API address
account-server-builtin = { $url } · Built-in
account-server-accounts = { $url } · { $count ->
        [one] { $count } account
       *[other] { $count } accounts
    }
account-server-add-title = Add auth server
account-server-already-listed = This server is already in the list
account-server-added = Added auth server { $name }
account-server-removed = Removed auth server

## Skin viewer and offline skin form
skin-view-aria = 3D preview of the account's look; drag or use the arrow keys to turn, scroll or plus/minus to zoom, R to reset
skin-view-loading = Reading the look…
skin-view-trial = Trying on
skin-view-elytra = Elytra
skin-view-default-missing = No default texture was found in an installed game. Install a game and reopen this detail to preview it.
skin-view-hint = Drag to turn · Scroll to zoom · Double-click to reset
account-skin-kind-default = Default
account-skin-kind-local = Local file
account-skin-kind-littleskin = LittleSkin
account-skin-kind-site = Skin site (CustomSkinLoader)
account-skin-default-help = The game picks a default skin from the player's UUID on its own; nothing extra is needed at launch.
account-skin-model-label = Model
account-skin-model-classic = Classic (wide arms)
account-skin-model-slim = Slim (narrow arms)
account-skin-skin-label = Skin image
account-skin-cape-label = Cape image
account-skin-skin-placeholder = Skin image (PNG)
account-skin-cape-placeholder = Cape image (PNG, optional)
account-skin-api-placeholder = Skin site address (CustomSkinLoader API)
account-littleskin-hint = You need to create a character on LittleSkin with the same name as this offline account. The account's skin then comes from whatever that character has set on the skin site.
account-skin-api-label = Skin site address
account-skin-api-help = The skin site needs a character with the same name.
account-skin-agent-note = The first use downloads the skin plugin authlib-injector.
account-skin-save = Save
account-skin-choose-picture = Choose a skin image, or a cape image
account-skin-enter-address = Enter the skin site address
wardrobe-rename-placeholder = Skin name

## Library: games of other launchers and backups
library-import-game-prompt = Choose another launcher's game folder
library-import-game-none = No importable game was found in this folder
library-restore-prompt = Choose a backup file (.zip)
game-picker-title = Which game to import
game-picker-body = This folder has more than one game. Importing copies the player files (mods, saves, settings); the originals are left untouched.
game-picker-import = Import
game-picker-origin-minecraft = Minecraft folder

## Disclaimer, release notes and the photosensitivity note
terms-title = Disclaimer
terms-unofficial = **Not an official product.** Tervanex is an independent open-source project. It is not an official Minecraft product and is not approved by, endorsed by or affiliated with Mojang or Microsoft.
terms-no-hosting = **A local tool.** The launcher manages files, sets Java arguments and starts the game on your computer. It stores, hosts and distributes no game files: they are downloaded on your computer from Mojang's services or from a mirror you chose.
terms-genuine = **A genuine account.** Playing needs a genuine Minecraft account and obeying the Minecraft End User License Agreement (EULA). The developers are not responsible for attempts to bypass account checks or to modify game files.
terms-third-party = **Outside services.** Services the launcher can use, such as a download mirror, CurseForge and Modrinth, and their content belong to their platforms and authors. There is no warranty for their availability or safety.
terms-no-warranty = **No warranty.** The software is provided as is, without any warranty. The contributors are not liable for any loss or damage.
terms-agree-note = By choosing "Agree and continue" you confirm that you have read this disclaimer and that you will obey the Minecraft EULA.
terms-eula = Read the Minecraft EULA
terms-agree = Agree and continue
terms-quit = Quit
release-notes-title = What's new in Tervanex { $version }
release-notes-updated = Updated to Tervanex { $version }
release-notes-all = All release notes
release-notes-done = Got it
photosensitivity-title = About the photosensitivity filter
photosensitivity-body = This filter only excludes projects whose authors declare flashing content, so it can't guarantee safety.
photosensitivity-dismiss = Got it, don't show again
photosensitivity-ok = Got it
settings-disclaimer = Disclaimer
settings-release-notes = Release notes

## Game page: writes, overview, history, screenshots and plug-in pane
instance-write-busy = This game is busy with another task. Try again when it finishes
instance-write-world-open = The game has this world open. Go back to the game's main menu or quit the game, then try again
instance-write-failed = That didn't work; the game is unchanged, and you can try again later
instance-write-partial = Only part of that went through; the changes that worked are kept
instance-snapshot-manual = Manual snapshot
instance-snapshot-manual-backup = Manual backup
instance-snapshot-created = Snapshot created
instance-snapshot-restored = Snapshot restored
instance-snapshot-deleted = Snapshot deleted
instance-world-backed-up = Backed up { $name }
instance-backed-up-to = Backed up to { $path }
instance-files-installed = Game files installed
instance-files-repaired = Game files repaired
instance-java-installed = Java installed
instance-game-folder-made = Empty game folder created
instance-runtime-changed = Switched to { $runtime }
instance-game-copied = Copied as { $name }
instance-game-deleted = Game deleted
instance-change-content-added = Added
instance-change-content-removed = Removed
instance-change-content-enabled = Enabled
instance-change-content-disabled = Disabled
instance-change-content-updated = Updated
instance-change-settings = Changed settings
instance-change-game-version = Changed the game version
instance-change-repaired = Repaired
instance-change-world-copied = Copied a world
instance-change-world-deleted = Deleted a world
instance-change-world-imported = Imported a world
instance-change-snapshot-created = Created a snapshot
instance-change-snapshot-restored = Restored a snapshot
instance-change-snapshot-deleted = Deleted a snapshot
instance-outcome-clean = Ended normally
instance-outcome-crashed = Crashed
instance-outcome-failed-to-start = Couldn't start
instance-outcome-stopped = Stopped manually
instance-outcome-failed-to-prepare = Failed while preparing
instance-outcome-cancelled = Cancelled before launch
instance-outcome-interrupted = The launcher quit midway; the result is unknown
instance-duration-minutes =
    { $count ->
        [one] { $count } minute
       *[other] { $count } minutes
    }
instance-duration-hours-minutes = { $hours } h { $minutes } min
instance-export-linked = Exported to { $path }: { $linked } linked, { $bundled } packed
instance-export-offline = Exported to { $path } with all { $bundled } files packed; the catalogue couldn't be reached to link them
instance-problem-game-folder-missing = The game folder is missing
instance-problem-game-folder-missing-help = It was moved or deleted outside the launcher. Create an empty one to start over.
instance-problem-not-installed = Game files aren't installed
instance-problem-not-installed-help = They're downloaded on the first launch, or you can install them now.
instance-problem-loader-unsupported = { $loader } can't be launched yet
instance-problem-loader-unsupported-help = Change the loader or the game version to play this game.
instance-problem-no-java = No usable Java
instance-problem-java-required = This game needs Java { $major }.
instance-problem-install-java-help = Install a Java runtime to play this game.
instance-problem-java-will-download = Java will be downloaded at launch
instance-problem-java-will-download-help = Java { $major } is downloaded the first time you play.
instance-problem-java-will-download-any = A fitting Java is downloaded the first time you play.
instance-problem-java-mismatch = The chosen Java can't run this version
instance-problem-java-mismatch-help = The game's Java is { $chosen }, but this version needs Java { $needed }.
instance-problem-java-advice = Java { $advised } is recommended
instance-problem-java-advice-help = This game runs best on Java { $advised }.
instance-problem-no-account = No account chosen
instance-problem-no-account-help = Add an account to play.
instance-problem-damaged = Game files are missing or damaged
instance-problem-damaged-help =
    { $count ->
        [one] { $count } file needs to be downloaded again.
       *[other] { $count } files need to be downloaded again.
    }
instance-problem-wrong-loader = Mods made for another loader
instance-problem-duplicate-mods = The same mod is installed more than once
instance-problem-low-memory = The maximum memory is low
instance-problem-low-memory-help = { $max } MB may not be enough for this game.
instance-problem-last-launch = The last launch failed
instance-problem-last-session = The last session didn't end well
instance-action-new-game-folder = Create empty folder
instance-action-install = Install
instance-action-install-java = Install Java
instance-action-download-java-now = Download now
instance-action-go-adjust = Go to settings
instance-action-add-account = Add one
instance-action-go-content = Go to content
instance-rename-help = Renaming keeps the game folder, favorites and history.
instance-field-game-version = Game version
instance-overview-install-record = Install record
instance-overview-installed-help = It was fully installed once; files are still checked at launch.
discover-installed = Installed
instance-overview-pending-help = The install isn't finished; game files are prepared on the first launch.
instance-overview-pending = Pending install
instance-overview-size = Size on disk
instance-overview-size-help = This game's own files; game files shared between games aren't counted.
instance-overview-size-computing = Calculating…
instance-overview-size-failed = Unavailable
instance-overview-recent-changes = Recent changes
instance-problems-status = Status
instance-problems-none = No problems found
instance-problems-none-help = This game is ready to play.
instance-history-changes = Changes
instance-history-sessions = Play sessions
instance-history-snapshots = Snapshots
instance-history-changes-empty = No change records yet
instance-history-sessions-empty = No play sessions yet
instance-history-skipped =
    { $count ->
        [one] { $count } record couldn't be read and was skipped
       *[other] { $count } records couldn't be read and were skipped
    }
instance-snapshots-empty = No snapshots yet
instance-snapshots-empty-help = A snapshot saves all worlds and game settings; a failed restore automatically goes back
instance-screenshots-empty = No screenshots yet
instance-screenshots-empty-help = Press F2 in game; the pictures you take show up here
instance-plugin-unavailable-title = This tab isn't available right now
instance-plugin-unavailable-help = The plugin is off, or something went wrong
instance-back-to-top = Back to top

## Home places: worlds, servers and the play record
home-continued = Continue playing
home-places-empty = No worlds yet
home-places-empty-help = Worlds you create or servers you add in the game show up here.
home-record = Play history
home-record-play-time = Play time
home-record-worlds = Worlds
home-record-servers = Servers
world-mode-survival = Survival
world-mode-creative = Creative
world-mode-adventure = Adventure
world-mode-spectator = Spectator
world-mode-hardcore = Hardcore
world-cheats = Cheats
instance-world-damaged = Damaged
instance-world-playing = Playing
instance-server-checking = Checking
instance-server-offline = Offline
instance-server-online = Online

hero-dawn-eyebrow = Overworld
hero-dawn-title = A new day starts with the first block
hero-dawn-caption = The sun is square, the clouds are flat, and everything is just right.
hero-caves-eyebrow = Caves
hero-caves-title = Torchlight falls one level with every step
hero-caves-caption = Break the last block of stone and the lava's glow pours in on its own.
hero-redstone-eyebrow = Redstone
hero-redstone-title = After fifteen blocks the signal goes out
hero-redstone-caption = Two wires of the same length, and only the one through a repeater lit the lamp.
hero-portal-eyebrow = Nether
hero-portal-title = Four by five obsidian, and another world catches fire
hero-portal-caption = One strike of flint and steel, and purple light spills across the netherrack.
hero-hearth-eyebrow = Camp
hero-hearth-title = The campfire is still burning
hero-hearth-caption = The world paused the moment you left.
startup-refused-title = Tervanex can't start
startup-folder-in-use = Another Tervanex is using the data folder { $folder }. Close it, then start Tervanex again.
startup-folder-unusable = Tervanex can't open its data folder { $folder }. Check that the folder exists and that you may write to it, then start Tervanex again.
hero-dawn-hud = Time { $time }
hero-caves-hud = Torches ×{ $torches }
hero-redstone-hud = Signal { $signal }
hero-portal-hud-active = Portal active
hero-portal-hud-igniting = Portal igniting
hero-portal-hud-inactive = Portal inactive
hero-hearth-hud = Campfire light { $light }
hero-loading-hud = Chunks { $loaded }/{ $total }

# World explorer map view
map-window-title = World map
map-pop-out = Open map in a new window

## Game page: content tab
instance-content-kind-mod = Mod
instance-content-kind-resource-pack = Resource pack
instance-content-kind-shader = Shader
instance-content-filter-all = All
instance-content-filter-updates = Has update
instance-content-filter-disabled = Disabled
instance-content-filter-unknown = Unrecognized
instance-field-search = Search
instance-content-empty = No { $noun } yet
instance-content-empty-help = Add files or browse the catalogues to get started.
instance-content-no-match = No matching items
instance-content-no-match-help = Try another keyword or filter
instance-content-update-all-count = { $count ->
        [one] Update 1
       *[other] Update { $count }
    }
instance-content-refresh-tip = Read and identify again
instance-content-identifying = Identifying sources…
instance-content-identifying-file = Identifying…
instance-content-local-file = Local file
instance-content-unknown-version = Unknown
instance-content-update-to = Update to { $version }
project-switch-version = Switch version
instance-content-enable = Enable
instance-content-disable = Disable
instance-content-link-copied = Link copied
instance-content-selected = { $count } selected
instance-content-clear-selection = Clear selection
instance-content-delete-title-many = Delete { $count } files?
instance-content-delete-body = The files are removed from this game, and the delete is written to History.
instance-content-source-note = Source information isn't available right now{ $reason }; files can still be enabled, disabled and deleted as usual.
instance-pending-title = { $count ->
        [one] 1 file is missing
       *[other] { $count } files are missing
    }
instance-pending-help = The authors allow downloading these files only on the website. Download them, then add them here; the launcher checks each file and puts it where it belongs.
instance-pending-place-yourself = { $file }: you decide where it goes
instance-pending-page = Download page
instance-content-changed-enabled = { $count ->
        [one] Enabled 1 file
       *[other] Enabled { $count } files
    }
instance-content-changed-disabled = { $count ->
        [one] Disabled 1 file
       *[other] Disabled { $count } files
    }
instance-content-changed-deleted = { $count ->
        [one] Deleted 1 file
       *[other] Deleted { $count } files
    }
instance-content-unchanged = Nothing needs changing
instance-content-switched = Switched to { $name }
instance-content-updated = { $count ->
        [one] Updated 1 file
       *[other] Updated { $count } files
    }
instance-content-update-partial = { $ok } updated, { $failed } failed:
    { $detail }
instance-content-added = { $count ->
        [one] Added 1 file
       *[other] Added { $count } files
    }
instance-content-add-partial = { $ok } added, { $failed } failed:
    { $detail }
instance-pending-added = { $count ->
        [one] Put 1 file in place
       *[other] Put { $count } files in place
    }
instance-pending-not-wanted = { $file } is not one of the missing files
instance-pending-failed = Couldn't put { $file } in place
instance-content-update-title = { $count ->
        [one] Update 1 file?
       *[other] Update { $count } files?
    }
instance-content-update-body = Each is replaced with the latest version that fits this game; changing versions can break it, so create a snapshot first when in doubt.
instance-content-update-all = Update all
instance-content-switch-title = Switch version · { $title }
instance-content-search-versions = Search versions
instance-content-show-incompatible = Show incompatible versions
instance-content-channel-alpha = Alpha
instance-content-channel-beta = Beta
instance-content-channel-release = Release
instance-content-current = Current
instance-content-latest = Latest
instance-content-incompatible = Incompatible
instance-content-version-meta = { $loaders } · { $versions }
instance-content-version-meta-incompatible = { $loaders } · { $versions } · incompatible with this game
instance-content-no-changelog = This version has no changelog
instance-content-switch-note = Changing versions can break the game; create a snapshot in History first when in doubt.
instance-content-switch-to = Switch to { $version }
instance-read-versions-help = Close it and try again

# Game page: worlds, servers, screenshots, logs and their confirmations
instance-world-copied = Copied the world as { $name }
instance-exported-to = Exported to { $path }
instance-world-imported = Imported the world { $name }
instance-world-deleted = World deleted
instance-server-saved = Saved { $name }
instance-server-added = Added { $name }
instance-server-deleted = Server removed from the list
instance-servers-reordered = Server order saved
instance-screenshot-deleted = Screenshot deleted
instance-screenshot-copied = Image copied
instance-screenshot-copy-failed = Couldn't copy it
instance-export-unavailable = Couldn't read the game's files, so it can't be exported
logs-saved = Saved to { $path } (names and paths redacted)
logs-export-failed = Couldn't export the logs
instance-confirm-delete-world = Delete the world "{ $name }"?
instance-world-delete-body = The world and everything in it are deleted, and it can't be recovered. Create a backup first if you want a way back.
instance-confirm-delete-server = Delete the server "{ $name }"?
instance-server-delete-body = It's only removed from this game's list, and the server itself is unaffected; you can add it again later.
instance-confirm-delete-screenshot = Delete the screenshot "{ $file }"?
instance-screenshot-delete-body = The file is deleted from the game's screenshots folder, and it can't be recovered.
instance-confirm-delete-snapshot = Delete the snapshot "{ $label }"?
instance-snapshot-delete-body = After deleting it, you can't restore to this point.
instance-confirm-restore-snapshot = Restore "{ $label }"?
instance-snapshot-restore-body = Restoring replaces the current worlds and settings with the snapshot; the current state is saved first, and a failure or quit midway goes back to how it was before.
instance-snapshot-restore = Restore
instance-snapshot-untitled = This snapshot

## Discover: searching, filters and result rows
discover-searching = Searching…
discover-no-source = No content source is available
discover-offline = You're offline, or { $source } can't be reached
discover-no-results = No results
discover-filters-not-loaded = Filters didn't load
discover-link-copied = Project link copied
discover-site-only = Website download only
discover-sort-relevance = Relevance
discover-sort-downloads = Downloads
discover-sort-follows = Followers
discover-sort-newest = Newest
discover-sort-updated = Recently updated
discover-section-loader = Loader
discover-section-environment = Environment
discover-section-license = License
discover-section-advanced = Advanced exclusions
discover-section-categories = Categories
discover-section-features = Features
discover-section-resolutions = Resolution
discover-section-performance = Performance impact
discover-exclude-ai-content = AI-generated content
discover-exclude-ai-content-code = AI code
discover-exclude-ai-content-assets = AI assets
discover-exclude-ai-content-text = AI text
discover-exclude-ai-functionality = Generative AI functionality
discover-exclude-advertisements = Advertisements
discover-exclude-epilepsy = Photosensitivity triggers
discover-exclude-system-interactions = External system interactions
discover-exclude-telemetry = Telemetry
discover-exclude-telemetry-opt-in = Opt-in telemetry
discover-exclude-telemetry-opt-out = Opt-out telemetry
discover-exclude-telemetry-always-active = Always-active telemetry
discover-exclude-paid-features = Paid features
discover-exclude-archived = Archived
discover-exclude-plugin = Plugin
discover-exclude-datapack = Data pack
environment-client-or-server = Client or server
environment-client-and-server = Client and server
environment-client = Client
environment-server = Server
environment-singleplayer = Singleplayer
environment-dedicated-server = Dedicated server
tag-adventure = Adventure
tag-atmosphere = Atmosphere
tag-audio = Audio
tag-blocks = Blocks
tag-bloom = Bloom
tag-cartoon = Cartoon
tag-challenging = Challenging
tag-colored-lighting = Colored lighting
tag-combat = Combat
tag-core-shaders = Core shaders
tag-cursed = Cursed
tag-datapack = Data pack
tag-decoration = Decoration
tag-economy = Economy
tag-entities = Entities
tag-environment = Environment
tag-equipment = Equipment
tag-fantasy = Fantasy
tag-features = Features
tag-foliage = Foliage
tag-fonts = Fonts
tag-food = Food
tag-game-mechanics = Game mechanics
tag-gui = GUI
tag-high = High
tag-items = Items
tag-kitchen-sink = Kitchen sink
tag-library = Library
tag-lightweight = Lightweight
tag-locale = Locale
tag-low = Low
tag-magic = Magic
tag-management = Management
tag-medium = Medium
tag-minigame = Minigame
tag-mobs = Mobs
tag-modded = Modded
tag-models = Models
tag-multiplayer = Multiplayer
tag-optimization = Optimization
tag-path-tracing = Path tracing
tag-plugin = Plugin
tag-potato = Potato
tag-quests = Quests
tag-realistic = Realistic
tag-reflections = Reflections
tag-screenshot = Screenshot
tag-semi-realistic = Semi-realistic
tag-simplistic = Simplistic
tag-social = Social
tag-stable = Stable
tag-storage = Storage
tag-technology = Technology
tag-testing = Testing
tag-themed = Themed
tag-transportation = Transportation
tag-tweaks = Tweaks
tag-utility = Utility
tag-vanilla = Vanilla
tag-vanilla-like = Vanilla-like
tag-worldgen = World generation

## Account looks, skin and appearance failures, and the wardrobe's skin editor
skin-view-failed = Couldn't read this account's look
account-skin-error-io = Couldn't read the picture file. Check that it still exists and try again.
account-skin-error-picture = This file is not a usable PNG picture
account-skin-error-network = Couldn't reach the skin site. Check your connection and try again.
account-skin-error-malformed = The skin site sent an answer that could not be read
account-skin-error-invalid-api = The skin site address is not valid
account-look-error-picture = Use a 64×64 or 64×32 PNG skin
account-look-error-network = Couldn't reach the Minecraft appearance service. Check your connection and try again.
account-look-error-protocol = The Minecraft appearance service returned an unexpected response. Try again later.
account-look-error-refused = The Minecraft appearance service refused this change. Try again later.
account-look-error-rate-limited = Too many changes in a short time; Mojang asks you to wait a few minutes.
account-look-error-read-only = Change this account's look on its skin site
account-look-error-cape = This account doesn't own that cape. Refresh the owned capes and choose again.
account-look-error-storage = Couldn't read or write the local skin library. Check the data folder and try again.
account-look-error-missing = This skin is no longer in the local library. Choose another skin.
account-look-error-order = The skin library changed. Refresh it before reordering.
account-look-error-no-profile = This account has no Minecraft profile yet
wardrobe-edit = Edit appearance…
wardrobe-edit-title = Edit appearance
wardrobe-editor-current = The account's current look
wardrobe-editor-texture = Texture
wardrobe-editor-replace = Replace texture…
wardrobe-editor-arms = Arms
wardrobe-editor-cape = Cape
wardrobe-no-cape = None
wardrobe-retry-cape = Retry cape
wardrobe-editor-save = Save to library
wardrobe-editor-apply = Apply to account
wardrobe-editor-invalid-image = This PNG cannot be used

instance-plugin-confirm-title = { $label }?
instance-plugin-confirm-body = This can't be undone.
instance-plugin-host-later = This view arrives in a later version.
instance-plugin-map-title = World map
instance-plugin-studio-title = Schematic studio · { $folder }
instance-plugin-model-title = 3D model · { $name }

# Game page: settings tab and its editors
instance-settings-tab-game = Game
instance-settings-tab-options = Options
instance-settings-tab-runtime = Runtime
instance-settings-tab-java = Java
instance-settings-tab-performance = Performance
instance-settings-tab-advanced = Advanced
instance-settings-followed = Follow default · { $value }
instance-settings-window-fullscreen = { $size } · Fullscreen
instance-settings-window-custom = { $value } (custom)
instance-settings-quick-none = None (go to main menu)
instance-settings-quick-world = World · { $name }
instance-settings-quick-server = Server · { $address }
instance-settings-quick-world-empty = The world name can't be empty
instance-settings-quick-world-invalid = That world name isn't a valid save folder
instance-settings-quick-host-invalid = The server address isn't a valid host name
instance-settings-quick-port-invalid = The port must be a number from 1 to 65535
instance-settings-version-help = The Minecraft version this game runs.
instance-settings-loader-help = The mod loader this game runs with.
instance-settings-game-files = Game files
instance-settings-files-help = Repair downloads missing or damaged game files again.
instance-settings-not-downloaded = Not downloaded
instance-settings-java-search = Search Java
instance-settings-java-automatic = Automatic (recommended)
instance-settings-java-custom = Custom path…
instance-settings-java-reading = Detecting Java…
instance-settings-java-uses = Uses { $java } ({ $path })
instance-settings-java-will-download = No suitable Java; Java { $major } downloads on launch
instance-settings-java-none-fits = No suitable Java; Java { $major } is needed
instance-settings-java-will-download-any = No Java found; one downloads on launch
instance-settings-machine-memory = This computer's memory
instance-settings-machine-memory-help = The recommended maximum is half of this computer's memory, up to 8 GB.
instance-settings-machine-memory-value = { $total } · recommended max { $recommended } MB
instance-settings-game-args-help = Extra arguments passed to the game itself.
instance-settings-commands-value = Before launch: { $pre } · Wrapper: { $wrapper } · After exit: { $post }
instance-settings-command-none = Don't use
settings-field-min-memory = Minimum memory
settings-field-max-memory = Maximum memory
settings-field-window-width = Window width
settings-field-window-height = Window height
settings-number-whole = { $what } needs a whole number
settings-window-size = Width and height must both be filled in, from 1 to { $max }
settings-control-character = Arguments and commands can't contain control characters
settings-wrapper-unclosed = The wrapper command has an unclosed quote or no program name
settings-quick-play = The quick-play target isn't available
settings-env-name-invalid = The environment variable name "{ $name }" can't be empty or contain equals signs, spaces or control characters
instance-min-memory-help = The smallest heap Java starts this game with.
instance-max-memory-help = The most memory Java may give this game.
instance-memory-inherit = Follow default · { $value } MB
instance-memory-java = Decided by Java
instance-memory-title = Edit memory
instance-memory-help-footer = Whole MB; leave a field empty to follow the launcher default.
instance-memory-reset = Follow defaults everywhere
instance-memory-invalid = Enter a whole number of MB, or leave it empty to inherit the default
instance-memory-range = Memory must be within 1–1048576 MB, and the minimum can't exceed the effective maximum
instance-field-inherit-default = Follow default
instance-rename-title = Rename
instance-rename-required = Enter a game name
instance-copy-title = Copy game
instance-copy-name-required = Enter the new game's name
instance-field-game-name = Game name
instance-field-new-game-name = New game name
instance-name-too-long =
    { $count ->
        [one] A game name can be at most 1 character
       *[other] A game name can be at most { $count } characters
    }
instance-name-control-character = A game name can't contain control characters
instance-snapshot-title = Create snapshot
instance-snapshot-note = Note
instance-field-snapshot-note = What this snapshot is for (optional)
instance-snapshot-scope = Scope
instance-snapshot-scope-all = All worlds and settings
instance-snapshot-scope-world = World · { $name }
options-loading = Reading the game options…
instance-copy-name-suffix = { $name } copy
instance-copy-name = New game name
instance-copy-help = The copy gets its own folder; the original stays as it is.
instance-copy-include-worlds = Copy saves too
instance-copy-confirm = Start copying
instance-copy-progress = Copying… { $amount }
# The game page's worlds, servers and screenshots tabs
instance-field-search-worlds = Search worlds
instance-worlds-empty = No worlds yet
instance-worlds-empty-help = Worlds you create in the game show up here; you can also import a world .zip
instance-worlds-help = Drop a world .zip here to import it
instance-worlds-running = The game is running: the world it has open can't be changed until it quits
instance-worlds-no-match = No world matches
instance-world-old-version = Entering a world from the launcher needs Minecraft 1.20 or later
instance-world-drop-one = Only one world is imported at a time; the first .zip was taken
instance-world-drop-unsupported = Only world .zip archives can be imported
instance-field-server-name = A Minecraft Server
instance-field-server-address = play.example.org:25565
instance-servers-help = Status is checked when the list opens; Enter joins the server directly
instance-servers-running = The game is running: the server list can't be changed until it quits
instance-servers-empty = No servers yet
instance-servers-empty-help = Add a server here or in the game's multiplayer menu
instance-server-old-version = Joining a server from the launcher needs Minecraft 1.20 or later
instance-server-copied = Address copied
instance-server-edit-title = Edit server
instance-server-add-title = Add server
instance-server-address = Address
instance-server-address-help = A host name or IP address, with ":port" when it isn't 25565
instance-server-name-address-required = Enter a name and an address
instance-screenshot-copy = Copy image
instance-screenshot-no-preview = No preview
instance-history-snapshot-scope-world = World { $name }

# The wardrobe on screen
wardrobe-trial-reset = Revert
wardrobe-trial-wear = Apply
wardrobe-pending = Change accepted. The profile may take a moment to update; refresh if it still shows the previous appearance.
wardrobe-stale = The profile could not be updated. Showing the last known appearance; try refreshing later.
wardrobe-library = Skin library
wardrobe-loading = Reading the skin library…
wardrobe-add = Add skin
wardrobe-add-drop = Choose or drop a PNG

## World map: controls, messages and problem lines
map-overworld = Overworld
map-nether = Nether
map-end = End
map-base-save = Save
map-base-xaero = Xaero World Map
map-xaero-choose = Choose map
map-layers = Layers
map-chunks = Chunk grid
map-chunks-hidden = Chunk lines are hidden when zoomed out.
map-regions = Region boundaries
map-structures-hidden = Structures are hidden when zoomed out.
map-fine-layers-hidden = Slime chunks show only when zoomed in to 1 block per pixel.
map-estimated = Estimated
map-estimated-note = Estimated layers show where a structure may start; whether the terrain leaves room for it is guessed.
map-not-supported = Not supported
map-notices = Messages
map-notices-empty = No messages.
map-retry-failed =
    { $count ->
        [one] Retry { $count } failed tile
       *[other] Retry { $count } failed tiles
    }
map-xaero-suggestion = Found Xaero's Minimap data with the same name: { $dir }
map-xaero-link = Link
map-provider-stopped = This map source stopped after repeated errors. Restart the launcher to try again.
map-no-gpu = No graphics adapter is available to draw the map. Try updating the graphics driver.
map-xaero-needed = Link this world's Xaero map data before selecting this base map.
map-xaero-choose-map = This dimension has multiple Xaero maps. Choose one beside the base map control.
map-seed-needed = Choose a world or enter a seed.
map-save-needed = The save map draws single-player saves only; choose a saved world.
map-xaero-region-too-large = The Xaero region file is too large to read.
map-xaero-unsupported = This Xaero map format is not supported yet.
map-xaero-unreadable = This Xaero map data cannot be read; it may be damaged or from a newer version.
map-litematica-unreadable = A Litematica placement or schematic file cannot be read.
map-save-unreadable = A region file could not be read; it may be being written or damaged. Its area shows as no data.
map-render-failed = The map could not be rendered.
map-tile-failed = Some map data could not be loaded. Retry it with the button beside this message.
map-unknown-blocks =
    { $count ->
        [one] { $count } kind of block is not in the colour table (likely from a mod) and is drawn in violet.
       *[other] { $count } kinds of block are not in the colour table (likely from mods) and are drawn in violet.
    }
map-place = Add waypoint
map-place-cancel = Cancel adding
map-cancelled = Stopped before it finished
map-placing-hint = Click the map to place the new waypoint.
map-marker-hint = Click the map to place a marker
map-route-hint =
    { $count ->
        [one] 1 point selected; finish after at least two
       *[other] { $count } points selected; finish after at least two
    }
map-measure-hint = Click two places to measure the distance
map-measure-result =
    Distance: { $length ->
        [one] 1 block
       *[other] { $length } blocks
    }

discover-subtitle = Find what to play next
discover-search = Search { $source }, press Enter
discover-page-size = Results per page
discover-no-source-help = Turn on a content source (such as Modrinth or CurseForge) in Settings › Plugins, then come back
discover-offline-help = Connect to the network and try again
discover-no-results-help = Try another keyword or loosen the filters
discover-filters = Filters
discover-hide-installed = Hide installed
discover-locked = { $what } comes from the game: { $value }
discover-locked-help = Unlocking shows content that doesn't fit this game; installing still picks only the versions that fit.
discover-open-source = Open source
discover-advanced-remembered = Your choices here are remembered and still apply next time you visit Discover.
discover-install = Install
discover-installing = Installing…
discover-kind-modpack = Modpack
discover-kind-resource-pack = Resource pack
discover-kind-shader = Shader

export-title = Export as a modpack
export-name = Pack name
export-version = Version
export-summary = Summary
export-summary-placeholder = Optional; other launchers show it with the pack
export-format = Format
export-format-modrinth = Modrinth pack (.mrpack)
export-format-prism = Instance zip (.zip)
export-files = Files to include
export-files-none = The game folder is empty.
export-files-partly = { $name } ({ $chosen } of { $count })
export-files-show = Show files
export-files-hide = Hide files
export-name-missing = Enter the pack's name
export-version-missing = Enter the pack's version
export-confirm = Export…
instance-import-world-prompt = Choose a world .zip
settings-diagnostics = Support bundle
settings-diagnostics-help = A zip of the launcher's facts and logs for a problem report, with player names and private folders hidden.
settings-diagnostics-export = Export…
settings-diagnostics-exported = Support bundle saved to { $path }
settings-diagnostics-export-failed = Couldn't save the support bundle

map-edit = Edit
map-edit-title = Edit
map-edit-new-title = New waypoint
map-edit-failed = The change could not be saved. You can try again.
map-edit-locked = Not while the game is running; edit after quitting.
map-delete-title = Delete "{ $name }"?
map-delete-body = This removes the one point from Xaero's waypoint file. The file is backed up first.
map-delete-death-body = This is a death point; once deleted it cannot be found in the game. The file is backed up first.
map-selection-source = Source: { $source }
map-selection-close = Close
map-source-launcher = Launcher marker
map-source-litematica = Litematica placement
map-source-xaero-waypoint = Xaero waypoints
map-source-save = Save data
map-source-seed = Seed prediction
map-copy-coordinates = Copy coordinates
map-copy-share = Copy share string
map-portal-coordinates = Corresponding coordinates X { $x }  Z { $z }
map-copy-portal = Copy
map-go-portal = Go there
map-xaero-waypoint = Waypoint
map-xaero-death = Death point
plugin-setting-integer = Enter a whole number
plugin-setting-integer-range = Enter a whole number between { $min } and { $max }

## Presets tab and a game's options group
preset-load-failed-detail =
    Couldn’t read the presets.
    { $detail }
preset-scope-saved = Shared options saved. Games get them on their next launch.
preset-renamed = Renamed to “{ $name }”.
preset-copied = Copied as “{ $name }”.
preset-created = Created “{ $name }”.
preset-count = { $count ->
        [one] 1 preset
       *[other] { $count } presets
    }
preset-load-failed = Couldn’t read the presets
preset-empty = No presets yet
preset-empty-help = A preset keeps key bindings, volume, graphics and language the same across games. Make one from a game whose options you like.
preset-list-detail = { $options ->
        [one] 1 option
       *[other] { $options } options
    } · { $games ->
        [one] 1 game
       *[other] { $games } games
    }
preset-detail-facts = Shares { $options ->
        [one] 1 option
       *[other] { $options } options
    } with { $games ->
        [0] no game yet
        [one] 1 game
       *[other] { $games } games
    }
preset-games = Games
preset-games-help = Games bound to this preset get its shared options before each launch. A game chooses its preset in its Options settings.
preset-games-none = No game uses this preset yet.
preset-left-out = { $count ->
        [one] 1 more option is kept but not shared; each game keeps its own value.
       *[other] { $count } more options are kept but not shared; each game keeps its own value.
    }
preset-delete-body = Games keep the options they have now. This can’t be undone.
options-conflict = The preset also changed { $count } of them. Review before deciding.
options-preset = Preset
options-preset-help = Shared options this game takes before each launch
options-sync-failed = The preset’s options couldn’t be applied at the last launch.
options-skipped = { $count ->
        [one] 1 preset option isn’t in this game and wasn’t applied.
       *[other] { $count } preset options aren’t in this game and weren’t applied.
    }
options-skipped-help = This game’s version doesn’t have these options; the preset keeps them for other games.
options-none = This game’s options file holds no option shown here.
options-missing = No options yet
options-missing-help = Launch this game once to create its options.
options-unsupported = Options of { $version } can’t be edited here
options-unsupported-help = Only the options file of newer game versions can be read.
options-unreadable = Couldn’t read this game’s options file

map-xaero-waypoints = Xaero waypoints
map-group-xaero = Xaero's Minimap
map-xaero-waypoint-disabled = Waypoint (disabled)
map-edit-unlinked = This world is not linked to Xaero's Minimap data.
map-edit-stale = This waypoint has changed. Select it again and retry.
map-edit-name-invalid = The name must not be empty, longer than 32 characters, or contain a line break.
map-edit-initials-invalid = Initials are at most 2 characters and cannot contain a line break.
map-edit-unsupported = This layer cannot be edited.
map-litematica-placements = Litematica placements

## Schematic 3D preview: why a preview could not be made

model-error-no-gpu = This computer has no usable graphics device, so the 3D preview can't be shown
model-error-parse = Can't read this schematic file
model-error-pack = Can't read the game's texture pack
model-error-mesh = Couldn't build the 3D preview
model-error-render = Couldn't draw the 3D preview

## Discover: dependency prompt
dependency-needs-more = { $mod_title } also needs these
dependency-about = About { $mod_title }
dependency-needed = Required: without them, this mod probably won't launch. Unchecked ones aren't installed.
dependency-optional = Optional: they add features, and it works without them.
dependency-conflicts = It declares that it's incompatible with the installed { $conflicts }; using them together may not launch.
dependency-no-version = { $title } (no version that fits this game)
dependency-install-alone = Install just it
dependency-install-together = Install together ({ $count } { $count ->
        [one] item
       *[other] items
    })

# World map: the save positions layer
map-save-positions = Save positions
map-save-spawn = World spawn (save)
map-save-player = Player

## Game page: logs and diagnostics
instance-log-live = Live output
instance-log-latest = Latest log · latest.log
instance-log-file-meta = { $name } · { $time }
instance-log-output-meta = Last launch output · { $name } · { $time }
instance-log-crash-meta = Crash report · { $name } · { $time }
instance-log-output = Last launch output · { $name }
instance-log-crash = Crash report · { $name }
instance-log-source-label = Log source
instance-log-source-search = Search log sources
instance-log-level-label = Log level
instance-log-level-prefix = Level ·{ " " }
instance-log-level-placeholder = No level selected
instance-log-level-error = Error
instance-log-level-warn = Warning
instance-log-level-info = Info
instance-log-level-debug = Debug
instance-log-reading = Reading the log…
instance-log-read-failed = Couldn't read this log
instance-log-none = No logs yet
instance-log-none-help = Choose another source, or run the game and come back
instance-log-no-match = No matching log lines
instance-log-line-count =
    { $count ->
        [one] { $count } line
       *[other] { $count } lines
    }
instance-field-search-logs = Search logs
instance-field-search-files = Search files
instance-analysis-title = Crash analysis
instance-analysis-running = Analyzing…
instance-analysis-failed = Couldn't finish the analysis
instance-analysis-none = No known crash cause was recognized
instance-analysis-none-help = That doesn't mean the log is problem-free.
instance-analysis-source = Source: { $source }
instance-analysis-snapshot = Log snapshot (redacted):
instance-diagnostic-problems = Problems
instance-diagnostic-logs = Logs
instance-diagnostic-files = Files
instance-diagnostics-game-dir = Game folder
instance-diagnostics-path = Game folder / { $folder }
instance-files-empty = This folder is empty
instance-files-no-match = No matching files
instance-files-folder-meta = Folder · { $time }

# 3D preview viewer
model-loading = Preparing the 3D preview…
model-read-failed = Couldn't read the 3D preview: { $detail }
model-assets-missing = Block assets can't be prepared right now
model-assets-offline = No network, and the block assets aren't downloaded yet
model-assets-unavailable = The block-asset server doesn't have these assets yet. Your network is fine.
model-assets-download-off = Automatic block asset download is off, and the block assets aren't downloaded yet
model-capture-unsupported = The current window system doesn't support mouse capture yet; use Orbital mode
model-capture-failed = Couldn't capture the mouse; click the view to try again
model-source-bundle = { $version } · downloaded bundle
map-tools = Tools
map-add-marker = Add marker
map-draw-route = Draw route
map-measure = Measure
map-finish-route = Finish route
map-annotation-name = Name
map-annotation-color = Color
map-annotation-marker = Marker
map-annotation-route = Route
map-annotation-invalid-name = Enter a name of up to 64 characters
map-annotation-save-failed = Could not save the annotation. Try again.
map-annotation-link-missing = Linked object could not be found
map-route-length =
    Route length: { $length ->
        [one] 1 block
       *[other] { $length } blocks
    }
map-annotation-delete-title = Delete “{ $name }”?
map-bookmark = Save marker
map-go = Go
map-coordinates-invalid = Enter X and Z coordinates inside the world border.
map-seed = Seed
map-seed-placeholder = A number or text seed
map-version = Game version
map-world = Saved world
map-choose-world = Choose a saved world
map-search-versions = Search versions
map-search-worlds = Search saved worlds
map-seed-save-failed = Couldn't apply the seed. Try again.
# The map back end's answers to an edit
map-edit-running = The game is running, or another operation is using it. Edit after it ends.
map-edit-conflict = The file changed while you were editing, so nothing was written. Select it again and retry.
## Project detail
project-offline = Can't reach the content source
project-offline-help = Check your network and open it again
project-tab-about = About
project-tab-versions = Versions
project-tab-gallery = Gallery
project-install-as-new-game = Install as a new game
project-install-into = Install into { $name }
project-channel-release = Release
project-channel-beta = Beta
project-channel-alpha = Alpha
project-add-game-version = Add game version
project-group-ancient = All ancient versions
project-group-alpha-beta = All alpha and beta versions
project-group-alpha = All alpha versions
project-group-beta = All beta versions
project-group-pre-alpha = All pre-alpha versions
project-versions-empty = No versions available yet
project-versions-no-match = No versions match the filters
project-versions-no-match-help = Try loosening the filters
project-version-unfit = Doesn't fit the current game
project-save-as = Save as
project-download-version-file = Download this version's file · { $size }
project-column-channel = Channel
project-column-published = Published
project-switch = Switch
project-open-in-browser = Open in browser
studio-write-conflict = This schematic changed after it was read, so nothing was written. Select it again and retry.
studio-write-failed = Couldn't write this schematic
studio-edit-failed = Couldn't change this schematic
studio-remove-failed = Couldn't move the schematic to the backups
studio-deleted = Moved "{ $file }" to the backups
studio-deduped =
    { $count ->
        [one] Moved { $count } duplicate schematic to the backups
       *[other] Moved { $count } duplicate schematics to the backups
    }
studio-delete-title = Delete "{ $file }"?
studio-delete-body = The file moves to the launcher's backups instead of being deleted. You can restore it from History.
studio-duplicates = Duplicates
studio-keep-only = Keep only this
studio-keep-title = Keep only "{ $file }"?
studio-keep-body =
    { $count ->
        [one] The { $count } other copy in this group moves to the launcher's backups instead of being deleted. You can restore it from History.
       *[other] The { $count } other copies in this group move to the launcher's backups instead of being deleted. You can restore each from History.
    }
studio-keep-summary = Kept "{ $file }"
studio-history-loading = Reading history…
studio-history-failed = Couldn't read the change history
studio-history-empty = No schematics in this game have been changed yet. Replacements, conversions and edits are listed here, and each one can be restored.
studio-history-summary =
    { $operations ->
        [one] { $operations } operation
       *[other] { $operations } operations
    } · { $copies ->
        [one] { $copies } backup
       *[other] { $copies } backups
    } · { $size }
studio-history-this = This schematic
studio-history-all = All
studio-history-none-here = This schematic has not been changed yet. Select All to see the other schematics.
studio-history-loose = Backups not in the log
studio-history-loose-note = The backup folder has these copies, but the log does not record them (the log was lost or cut short). You can put them back where they came from.
studio-history-made = This operation wrote a new file, so there is no backup
studio-history-copy = Backup { $size }
studio-history-copy-gone = The backup is gone and cannot be restored
studio-restore = Restore
studio-restore-title = Restore "{ $file }" to before this change?
studio-restore-body = The current file is backed up first, and the restore is listed in the history too.
studio-restore-made-body = This operation wrote this file. Restoring moves it into the launcher's backups; nothing is deleted, and the restore is logged too.
studio-restore-loose-body = This copy goes back where it came from. The current file is backed up first, and the restore is recorded in the history.
studio-restore-failed = Couldn't restore this schematic
studio-restored = Restored "{ $file }"
## Model viewer display and dialog
model-aria = 3D schematic preview; in Orbital mode, arrow keys rotate and plus/minus zoom; in Explore mode, click or press Enter to capture the mouse, WASD to move, Space to rise, Shift to descend, Esc to release; R resets
model-reset = Reset view
model-hint-orbital = Drag to rotate · Scroll to zoom · Arrow keys rotate · + / − to zoom
model-hint-explore = Click the view or press Enter to enter · WASD to move · Space to rise · Shift to descend
model-hint-explore-captured = WASD to move · Space to rise · Shift to descend · click to pick the block under the crosshair · Esc to release the mouse
model-undrawable =
    { $count ->
        [one] { $count } block type can't be drawn for this game version and is missing from the preview
       *[other] { $count } block types can't be drawn for this game version and are missing from the preview
    }
model-undrawable-entities =
    { $count ->
        [one] { $count } entity type can't be drawn for this game version and is missing from the preview
       *[other] { $count } entity types can't be drawn for this game version and are missing from the preview
    }
model-slice = Slice
model-slice-layer-label = Layer
model-slice-off = No slice
model-slice-along = { $axis } axis
model-open = Open 3D preview
model-title = 3D schematic preview

# Project texts in Chinese: the translate key and its notes
translation-action = Translate
translation-loading = Translating…
translation-original = Show original
translation-retry = Retry translation
translation-failed = Translation failed. The original text is kept. You can retry.
translation-partial = Some text could not be translated. The original text is kept. Translate again to retry.

## Schematic studio: window, header, switcher, inspector and Info tab
studio-caption-version = { $version }
studio-caption-versions = { $schematic } schematic · game { $game }
studio-caption-schematic = { $version } schematic
studio-caption-unknown-game = Version unknown · game { $game }
studio-version-unknown = Version unknown
studio-version-unknown-why = This schematic does not record its game version. It is drawn with the game version of the instance. It is not converted automatically, and missing blocks are not checked.
studio-compat-missing =
    { $count ->
        [one] { $count } block kind { $version } does not have
       *[other] { $count } block kinds { $version } does not have
    }
studio-compat-convert = Convert to { $version }…
studio-convert-data-version = Data version { $version }
studio-menu-replace = Replace blocks…
studio-switch-tip = Open another schematic
studio-switch-pick = Choose a schematic
studio-tab-materials = Materials
studio-tab-info = Info
studio-tab-history = History
studio-none = None
studio-meta-edit = Edit…
studio-meta-name = Name
studio-meta-author = Author
studio-meta-description = Description
studio-meta-created = Created
studio-meta-modified = Modified
studio-regions = Regions
studio-entities = Entities
studio-technical = Technical details
studio-volume = Volume
studio-block-entity-count = Block entities
studio-meta-data-version = Data version
studio-meta-file = File
studio-undrawable-blocks = Blocks not drawn
studio-undrawable-entities = Entities not drawn
studio-op-replace = Replace blocks
studio-op-convert = Convert version
studio-op-metadata = Edit metadata
studio-op-restore = Restore
studio-op-delete = Delete
studio-op-dedupe = Keep one copy
model-hint-orbital-pick = Click to inspect a block · Drag to rotate · Scroll to zoom · Arrow keys rotate · + / − to zoom
studio-sources = Resource sources
studio-sources-loading = Reading resource sources…
studio-sources-pick = Select a schematic to see the resources it is drawn with
studio-sources-none = No resource sources are available
studio-sources-order = A source lower in the list covers the sources above it. Use ↑ and ↓ to change the order.
studio-sources-unused = Off · { $count }
studio-sources-off = Mods and resource packs are off until you switch them on. Then the viewport draws again with them.
studio-sources-remove = Remove
studio-source-switch = Draw with { $name }
studio-source-up = Move up: the sources below cover it
studio-source-down = Move down: it covers the sources above
studio-source-missing = File not found
studio-source-blocks =
    { $count ->
        [one] { $count } block
       *[other] { $count } blocks
    }

## Schematic studio: materials and the block inspection card
studio-inspect-copy = Copy block state
studio-inspect-kind = Select this kind
studio-inspect-kind-tip = Select this block kind in Materials
studio-inspect-quoted = “{ $name }”
studio-inspect-stack = { $name } ×{ $count }
studio-inspect-stacks = { $name } ×{ $count } · { $stacks }
studio-detail-replace = Replace…
studio-detail-copy = Copy ID
studio-detail-count =
    { $count ->
        [one] { $count } block
       *[other] { $count } blocks
    } · { $stacks }
studio-detail-only = Show only these
studio-detail-all = Show all
studio-card-undrawable = This game version cannot draw this block; the picture shows a missing-texture placeholder
studio-state-count = { $words } ×{ $count }
studio-state-default = Default state
studio-scope-selection = Selection { $x }×{ $y }×{ $z } ·{ " " }
studio-scope-layer = Layer { $axis } { $layer } ·{ " " }
studio-scope-count =
    { $count ->
        [one] { $count } block
       *[other] { $count } blocks
    }
studio-source-files =
    { $count ->
        [one] { $count } resource file
       *[other] { $count } resource files
    }
studio-source-custom =
    { $count ->
        [one] { $count } model not drawn
       *[other] { $count } models not drawn
    }
studio-sources-prompt = Add
studio-sources-path-failed = Not added: this is not a resource pack, or the path cannot be read
studio-sources-failed = The resource sources did not change
studio-png-saved = Saved to { $path }
studio-png-save-failed = Couldn't save the PNG
studio-replace-title = Replace blocks
studio-replace-all-regions = All regions
studio-replace-scope-slice = Current slice
studio-replace-selection = Selection { $x } × { $y } × { $z }
studio-replace-any = Any
studio-replace-any-props = Any properties
studio-replace-add-row = Add a row
studio-replace-catalog-loading = Reading this version's blocks…
studio-replace-catalog-failed = Couldn't read this version's blocks. You can only choose blocks this schematic already has, and properties are not kept.
studio-replace-scope = Scope
studio-replace-counting = Counting…
studio-replace-waiting = Choose what each row becomes to count the blocks it replaces
studio-replace-none = No blocks match
studio-replace-target-pick = Choose a block
studio-replace-row-count =
    { $count ->
        [one] This row replaces { $count } block
       *[other] This row replaces { $count } blocks
    }
studio-replace-remove-row = Remove this row
studio-replace-commit = Replace
studio-replace-commit-count =
    { $count ->
        [one] Replace { $count } block
       *[other] Replace { $count } blocks
    }
studio-replace-summary = { $source } → { $target } · { $count }
studio-replace-summary-scheme = Scheme "{ $name }" · { $count }
studio-replace-summary-rows = { $rows } rows · { $count }
studio-replaced =
    { $count ->
        [one] Replaced { $count } block in "{ $file }"
       *[other] Replaced { $count } blocks in "{ $file }"
    }
studio-replace-scheme-save = Save as scheme…
studio-replace-scheme-unready = Choose what every row becomes before you save a scheme
studio-replace-scheme-current = Scheme "{ $name }"
studio-replace-scheme-name = Scheme name
studio-replace-scheme-keep = Save

## Studio form dialogs: convert, metadata, pack path, PNG export
studio-convert-title = Convert version
studio-convert-anyway = Convert anyway
studio-convert-commit = Convert
studio-convert-placeholder = Choose a version
studio-convert-from = Current format: { $version }
studio-convert-target = Convert to
studio-convert-current = Current
studio-convert-versions-failed = Couldn't read the version list
studio-convert-choose = Choose a version to see whether anything would be lost. Nothing is written until you confirm.
studio-convert-checking = Trying the conversion…
studio-convert-failed = Couldn't convert this schematic
studio-convert-same = This schematic is already in this version's format.
studio-convert-forward = Converting to a newer version loses nothing.
studio-convert-backward-clean = Converting to this older version loses nothing.
studio-convert-lossy =
    { $count ->
        [one] Converting to { $version } changes { $count } thing. Nothing is written until you confirm:
       *[other] Converting to { $version } changes { $count } things. Nothing is written until you confirm:
    }
studio-convert-overwrite = Replace the original file
studio-convert-save-as = Save as "{ $file }" and keep the original
studio-convert-unchecked = Couldn't load the block catalogue of { $version }. The blocks were checked against the block list this program carries for it.
studio-convert-lost = Lost
studio-convert-approximated = Approximated
studio-convert-kept = Kept
studio-convert-more = { $count } more not listed
studio-convert-kept-note = { $version } does not know these blocks. They are written as they are and become air in that version.
studio-convert-replace-kept = Choose replacements for these blocks…
studio-convert-suggested = Suggested replacement: { $block }
studio-convert-missing-block =
    { $count ->
        [one] { $version } does not have this block. { $count } block is written as it is and becomes air in that version.
       *[other] { $version } does not have this block. { $count } blocks are written as they are and become air in that version.
    }
studio-convert-unknown-property =
    { $count ->
        [one] { $version } does not know this property or value. { $count } block is written as it is and uses the block's default in that version.
       *[other] { $version } does not know this property or value. { $count } blocks are written as they are and use the block's default in that version.
    }
studio-convert-loss-flattening-ambiguous = Versions before 1.13 have no exact match for this block. The nearest old block is written.
studio-convert-loss-flattening-unknown-block = { $version } does not know this block. It is written as it is.
studio-convert-loss-item-damage = The durability or the old number of this item cannot be restored.
studio-convert-loss-component-dropped = { $version } cannot write this item data. It is removed.
studio-convert-loss-merge-ambiguous = Newer versions merge some entities or items into one kind. One of the old kinds is written.
studio-convert-loss-rename-ambiguous = Newer versions give some names one new name. One of the old names is written.
studio-convert-loss-fingerprint = Newer versions keep less detail for this data. The lost detail cannot be restored.
studio-convert-loss-unsupported = { $version } does not have this. It is removed.
studio-convert-loss-other = { $version } can write only an approximate value for this.
studio-convert-summary =
    { $count ->
        [one] { $from } → { $to } · { $count } loss
       *[other] { $from } → { $to } · { $count } losses
    }
studio-converted = Converted "{ $file }" to { $version }
studio-converted-as = Saved "{ $file }" ({ $version })
studio-meta-title = Edit metadata
studio-meta-name-empty = The name can't be empty
studio-meta-summary = Name "{ $name }"
studio-meta-saved = Saved the metadata of "{ $file }"
studio-sources-path-title = Add a resource pack by path
studio-sources-path-label = Full path of a zip or a resource pack folder
studio-sources-path = Paste a resource pack path (zip or folder)
studio-sources-path-add = Add
studio-png-title = Export PNG
studio-png-export = Export
studio-png-width = Width (pixels)
studio-png-height = Height (pixels)
studio-png-size-hint = Up to 4096 pixels per side
studio-png-size-invalid = Width and height must be whole numbers from 1 to 4096
studio-png-background = Background
studio-png-background-panel = Panel color
studio-png-background-clear = Transparent
studio-png-angle = Angle
studio-png-angle-current = Current view
studio-png-not-ready = The 3D preview isn't ready yet
studio-png-failed = Couldn't draw the image
studio-png-closed = The viewport closed, so nothing was exported
studio-scope-clear = Clear selection
studio-scope-empty = Only air here
studio-blocks-none = This schematic holds only air
studio-only-incompatible = Only incompatible
studio-materials-summary =
    { $kinds ->
        [one] { $kinds } kind
       *[other] { $kinds } kinds
    } · { $count }
studio-tile-tip = { $name } · { $count } · { $stacks }
studio-tile-missing = { $version } does not have this block
studio-undrawable-count =
    { $count ->
        [one] { $count } block type has no model
       *[other] { $count } block types have no model
    }

# Plug-in tab actions
instance-plugin-action-failed = It didn't finish
instance-plugin-unavailable = This plugin isn't available right now
instance-saved-to = Saved to { $path }
instance-save-failed = Couldn't save
