// The native presence service: the Discord activity each plug-in asks to show, published to the
// Discord desktop client over its local socket. One worker thread per plug-in (started with its
// first activity) keeps at most one connection; every new value goes out on a fresh connection
// with a fresh handshake, a cleared value sends an empty activity and closes the connection, and
// a failed publish is retried only when the value changes again. Publishing never reports back.
//
//   native.update("tervane.discord", &activity);   // validated here, published by the worker
//   native.update("tervane.discord", nullptr);     // clears
//
// The socket ("discord-ipc-0" to "-9" in XDG_RUNTIME_DIR, TMPDIR, TMP, TEMP and "/tmp", each
// also with "app/com.discordapp.Discord" and "snap.discord") is used only when it is a socket
// owned by the current user and its peer runs as the current user: a shared temporary folder
// must not let another account receive the presence or pose as the client.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tervane_json/value.hpp"
#include "tervane_plugin_api/launch.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::plugins {

namespace discord {

using tervane_plugin_api::launch::DiscordActivity;

inline constexpr std::size_t text_limit = 128;
inline constexpr std::size_t largest_payload = 65536;
inline constexpr std::chrono::seconds attempt_time{2};

enum Opcode : std::uint32_t { Handshake = 0, Frame = 1, Close = 2, Ping = 3, Pong = 4 };

// Reads an environment variable; none when unset (an empty value is a value).
using Environment = std::function<std::optional<std::string>(const char*)>;

// The folders searched, in order, repeats kept.
std::vector<std::filesystem::path> socket_folders(const Environment& environment);

// One SET_ACTIVITY request; none clears. Each call takes the next nonce of the process.
tervane_json::Value command(const DiscordActivity* activity);

// Nothing, or "invalid Discord application id" / "invalid Discord activity text".
std::optional<std::string> validate(const DiscordActivity& activity);

}  // namespace discord

class Native {
 public:
  explicit Native(discord::Environment environment = {});
  ~Native();
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  // Validates and hands the activity (none: clear) to the plug-in's worker.
  tervane_plugin_api::plugin::PluginResult<> update(std::string_view plugin,
                                                    const tervane_plugin_api::launch::DiscordActivity* activity);
  // Clears; the outcome is ignored.
  void clear(std::string_view plugin);

  // The activity the plug-in last asked for (none when cleared or never shown).
  std::optional<tervane_plugin_api::launch::DiscordActivity> activity(std::string_view plugin) const;

  struct Worker;

 private:
  discord::Environment environment_;
  mutable tervane_runtime::Mutex mutex_;
  std::map<std::string, std::shared_ptr<Worker>, std::less<>> workers_ TERVANE_GUARDED_BY(mutex_);
};

}  // namespace tervane_core::plugins
