#!/bin/sh
# The game guide's program, as a reader builds it, in two windows under xvfb-run against a real
# server: alice creates a game for two, bob joins; they start facing each other, so a shot from
# the window on top hits the other and the server hears of it; Q ends both. Every wait is
# bounded.
set -eu
server=$1
duel=$2
assets=$3 # the default font and sprite, which the guide's program loads from where it runs
test="guide window test"
. "$(dirname "$0")/../../scripts/background-programs.sh"
# Holds a key down for a moment in the window on top: both open at the same place, and with no
# window manager the keyboard goes to the window under the pointer.
press() {
    xdotool mousemove 20 20
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
}

cp "$assets/font.tga" "$assets/spark.tga" "$work"
start_server "$server"
cd "$work"

timeout 60 "$duel" alice 127.0.0.1 2 >alice.out 2>&1 &
alice=$!
pids="$pids $alice"
await server.out 'creating game: 0'
timeout 60 "$duel" bob 127.0.0.1 >bob.out 2>&1 &
bob=$!
pids="$pids $bob"
await server.out 'sitting on UDP port: 5568'

# They start facing each other, so whoever is on top hits the other when it fires.
i=0
until grep -q 'recieved -10 points of damage' server.out; do
    i=$((i + 1))
    [ $i -lt 30 ] || fail "no shot ever hit"
    press space
    sleep 0.3
done
# Q closes the window on top, then the other.
press q
i=0
while kill -0 $alice 2>/dev/null && kill -0 $bob 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 100 ] || fail "Q closed no window"; sleep 0.1
done
press q
wait $alice || fail "alice's window did not end well (status $?)"
wait $bob || fail "bob's window did not end well (status $?)"
[ "$(grep -c ' quit!' server.out)" = 2 ] || fail "the players did not both quit through the lobby"
