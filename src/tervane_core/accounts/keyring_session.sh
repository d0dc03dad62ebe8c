#!/usr/bin/env bash
# Runs a test program against the real Secret Service, isolated from the user's own keyring:
#
#   keyring_session.sh session <program> [arguments...]   # private session bus, unlocked keyring
#   keyring_session.sh absent  <program> [arguments...]   # no session bus at all
#
# Both run in a temporary home with their own XDG folders, removed afterwards. CI runs as root
# without a session bus, so the script starts its own.
set -euo pipefail

mode="$1"
shift
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Nothing may lead the program to the user's bus, or let D-Bus autolaunch one on a display.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL
export TERVANE_KEYRING_TEST="$mode"

case "$mode" in
  absent)
    "$@"
    ;;
  session)
    dbus-run-session -- bash -c '
      set -euo pipefail
      # The daemon creates the "login" keyring with this password and unlocks it.
      printf "%s" "test-keyring-$$" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
      "$@"
    ' keyring "$@"
    ;;
  *)
    echo "keyring_session.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
