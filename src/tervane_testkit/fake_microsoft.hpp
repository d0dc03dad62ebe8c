// A scripted Microsoft sign-in on a loopback `HttpServer`: the identity platform's device-code
// and refresh-token grants, Xbox Live user and XSTS tokens (with scripted error codes), and the
// game services' login and player profile. Point every sign-in address of the launcher's
// endpoints at `server.base_url()`.
//
//   HttpServer server;
//   FakeMicrosoft ms(server);
//   ms.script_polls({"authorization_pending", "slow_down"});   // then the sign-in succeeds
//   ms.set_xsts_error(2148916238);                              // a child account
//
// Every token and code it hands out contains "ms-secret-", so a test can search texts for them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_testkit/http_server.hpp"

namespace tervane_testkit {

class FakeMicrosoft {
 public:
  explicit FakeMicrosoft(HttpServer& server);

  // OAuth error codes answered to the device-code polls, in order, before success.
  void script_polls(std::vector<std::string> errors);
  // The "interval" of the device-code answer; none leaves the member out.
  void set_interval(std::optional<std::uint64_t> seconds);
  void set_expires_in(std::uint64_t seconds);
  void set_user_error(std::optional<std::uint64_t> xerr);
  void set_xsts_error(std::optional<std::uint64_t> xerr);
  void set_profile(std::string id, std::string name);

  // The refresh token of the latest grant (valid for one refresh).
  std::string refresh_token() const;
  // Every secret value it has handed out or expects, for searching texts.
  std::vector<std::string> secrets() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tervane_testkit
