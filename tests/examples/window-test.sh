#!/bin/sh
# The examples in their windows, run inside xvfb-run: each draws the pictures it was asked for
# and quits on its own; the first one also quits on Q. Waits are polls with a generous limit.
set -eu
bin=$1
shift
fail() {
    echo "window test: $*" >&2
    exit 1
}

for example in "$@"; do
    "$bin/$example" --frames 20 || fail "$example did not draw 20 pictures in a window"
done

"$bin/first-window" &
pid=$!
window=$(xdotool search --sync --name '^first-window$' | head -n 1)
# No window manager: the keyboard goes to the window under the pointer.
xdotool mousemove --window "$window" 10 10
xdotool key q
i=0
while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    if [ $i -ge 300 ]; then
        kill "$pid"
        fail "Q does not end first-window"
    fi
    sleep 0.1
done
wait "$pid" || fail "first-window failed after Q"
