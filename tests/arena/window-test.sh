#!/bin/sh
# Two players of the arena in two windows, run inside xvfb-run against a real server: alice
# creates a game for two, bob joins it; alice's window draws its frames of play and quits on
# its own, bob sees her leave and quits with Q. Every wait is bounded.
set -eu
server=$1
arena=$2
test="window test"
. "$(dirname "$0")/../../scripts/background-programs.sh"

start_server "$server"

timeout 60 "$arena" --name alice --create duel dust 2 --frames 90 --size 320x240 \
    >"$work/alice.out" 2>&1 &
alice=$!
pids="$pids $alice"
await "$work/alice.out" '^arena: created game duel'
timeout 60 "$arena" --name bob --join 0 --size 320x240 >"$work/bob.out" 2>&1 &
bob=$!
pids="$pids $bob"

wait $alice || fail "alice's window did not end well (status $?)"
grep -q '^arena: the game starts on map dust' "$work/alice.out" || fail "no game start"
grep -q '^arena: drew 90 frames of play' "$work/alice.out" || fail "no report of 90 frames"

await "$work/bob.out" '^arena: alice left the game'
window=$(xdotool search --sync --name '^Arena: bob$' | head -n 1)
# No window manager: the keyboard goes to the window under the pointer.
xdotool mousemove --window "$window" 10 10
xdotool key q
wait $bob || fail "bob's window did not end well after Q (status $?)"
cat "$work/alice.out" "$work/bob.out"
