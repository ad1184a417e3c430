# Steps for shell scripts that run the server and games in the background (the window tests,
# the game benchmark), sourced after setting `test` to the script's name: a scratch folder
# $work whose *.out files a failure shows, the programs started in the background ($pids,
# ended on exit), a bounded wait for a line, and the server started and awaited.
work=$(mktemp -d)
pids=
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$test: $*" >&2
    for f in "$work"/*.out; do echo "--- $f"; cat "$f"; done >&2
    exit 1
}
# Polls a file for a text, up to 30 s.
await() {
    i=0
    until grep -q "$2" "$1" 2>/dev/null; do
        i=$((i + 1))
        [ $i -lt 300 ] || fail "no '$2' in $1"
        sleep 0.1
    done
}
# Starts the server program given, its log in $work/server.out, and waits until it listens.
start_server() {
    "$1" >"$work/server.out" 2>&1 &
    pids="$pids $!"
    await "$work/server.out" 'done\.'
}
