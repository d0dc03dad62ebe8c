# The folders of tervane_core and the folders each may include from ("." is the core's own
# top-level files: errors, clock, random source, display, endpoints, version). A folder not
# listed here fails the layering test until it is given its place. Keep it acyclic: a folder
# only names folders listed above it. A nested folder listed here ("java/installations") is a
# layer of its own, apart from its parent.
set(TERVANE_CORE_FOLDERS
  .
  platform
  process
  storage
  accounts
  context
  wallpaper
  settings
  instances
  worlds
  java
  network
  accounts_service
  appearance/skin
  appearance
  plugins
  worlds/map
  worlds/schematic_ops
  game_settings
  activity
  java/installations
  minecraft
  library
  launching
  content
  content/translation
  content/installed
  diagnostics
  launcher_service)

set(TERVANE_CORE_LAYER_.)
set(TERVANE_CORE_LAYER_platform .)
set(TERVANE_CORE_LAYER_process . platform)
set(TERVANE_CORE_LAYER_storage .)
set(TERVANE_CORE_LAYER_accounts .)
set(TERVANE_CORE_LAYER_context .)
set(TERVANE_CORE_LAYER_wallpaper . storage)
set(TERVANE_CORE_LAYER_settings . accounts context platform storage)
set(TERVANE_CORE_LAYER_instances . settings storage)
# A game's worlds, servers and screenshots: files of the game folder, pictures, pings.
set(TERVANE_CORE_LAYER_worlds . storage instances)
set(TERVANE_CORE_LAYER_java . platform settings instances)
set(TERVANE_CORE_LAYER_network . settings)
# The accounts service joins the sign-in clients to the settings, the keyring and downloads.
set(TERVANE_CORE_LAYER_accounts_service . accounts settings network storage)
# Skin pictures, textures, the texture server and the skin library; the appearance service
# above them answers the accounts service's appearance link.
set(TERVANE_CORE_LAYER_appearance/skin . accounts settings storage network instances)
set(TERVANE_CORE_LAYER_appearance . accounts accounts_service settings storage network instances appearance/skin)
set(TERVANE_CORE_LAYER_plugins . network settings)
# The world map: tile caches, stored annotations, seeds and Xaero links, mappable worlds and the
# map view's tile schedule; tiles come through the plug-in host's map calls.
set(TERVANE_CORE_LAYER_worlds/map . storage instances worlds plugins)
# Schematic files changed through the plug-in host's checked writes, their log and backups, and
# the saved replacement schemes.
set(TERVANE_CORE_LAYER_worlds/schematic_ops . storage plugins)
set(TERVANE_CORE_LAYER_game_settings . instances storage)
set(TERVANE_CORE_LAYER_activity . instances java network settings storage)
set(TERVANE_CORE_LAYER_java/installations . platform storage context settings instances java network activity)
set(TERVANE_CORE_LAYER_minecraft . platform process instances network)
set(TERVANE_CORE_LAYER_library . context settings storage instances worlds network activity minecraft)
set(TERVANE_CORE_LAYER_launching . platform process storage accounts context settings instances java network plugins
    game_settings activity java/installations minecraft)
# Logs, problems, exports and disk use of games; the Java list and the activity view only for the
# support bundle.
set(TERVANE_CORE_LAYER_diagnostics . platform storage accounts settings instances java plugins activity
    java/installations minecraft content content/installed)
# The discovery model and the content client: catalogue records, version fitting, install
# requests and the plug-in host's content sources.
set(TERVANE_CORE_LAYER_content . instances plugins)
set(TERVANE_CORE_LAYER_content/translation . storage plugins content)
# A game's installed mods, resource packs and shader packs: files, metadata, recognition by hash.
set(TERVANE_CORE_LAYER_content/installed . storage instances settings network activity plugins content
    content/translation)
# The composition root reaches everything.
set(TERVANE_CORE_LAYER_launcher_service ${TERVANE_CORE_FOLDERS})
