#!/bin/sh
# bench-arena-game: ten arena bots in one game through the lobby server of this build tree.
# Each bot's closing line gives the datagrams a second it received, the age of the remote
# states it drew (median and 99th percentile) and how many pictures a second it could draw.
# The server's ports are fixed: run it where no other server is listening.
set -eu
server="$<TARGET_FILE:server>"
arena="$<TARGET_FILE:arena>"
bots=${ARENA_BOTS:-10}
frames=${ARENA_FRAMES:-600}
test=bench-arena-game
. "@PROJECT_SOURCE_DIR@/scripts/background-programs.sh"
start_server "$server"

bot() { # name, then how it enters the game
    name=$1; shift
    "$arena" --bot --name "$name" --frames "$frames" --damage 1 --out "$work/$name.png" "$@" \
        >"$work/$name.out" 2>&1 &
    pids="$pids $!"
    bot_pids="$bot_pids $!"
}
bot_pids=
bot bot0 --create brawl dust "$bots"
await "$work/bot0.out" 'created game'
n=1
while [ $n -lt "$bots" ]; do bot "bot$n" --join 0; n=$((n + 1)); done

status=0
for pid in $bot_pids; do
    wait "$pid" || status=1
done
echo "$bots bots, $frames frames at 30 a second, 320x240:"
grep -h 'arena: played' "$work"/bot*.out | sed 's/^arena: /  /'
exit $status
