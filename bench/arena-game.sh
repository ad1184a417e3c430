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
work=$(mktemp -d)
pids=
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

"$server" >"$work/server.log" 2>&1 &
server_pid=$!
pids=$server_pid
i=0
until grep -q 'done\.' "$work/server.log"; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "the server did not start"; exit 1; }; sleep 0.1
done

bot() { # name, then how it enters the game
    name=$1; shift
    "$arena" --bot --name "$name" --frames "$frames" --damage 1 --out "$work/$name.png" "$@" \
        >"$work/$name.out" 2>&1 &
    pids="$pids $!"
}
bot bot0 --create brawl dust "$bots"
i=0
until grep -q 'created game' "$work/bot0.out"; do
    i=$((i + 1)); [ $i -lt 100 ] || { cat "$work/bot0.out"; exit 1; }; sleep 0.1
done
n=1
while [ $n -lt "$bots" ]; do bot "bot$n" --join 0; n=$((n + 1)); done

status=0
for pid in $pids; do
    [ "$pid" = "$server_pid" ] && continue
    wait "$pid" || status=1
done
echo "$bots bots, $frames frames at 30 a second, 320x240:"
grep -h 'arena: played' "$work"/bot*.out | sed 's/^arena: /  /'
exit $status
