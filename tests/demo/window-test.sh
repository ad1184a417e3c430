#!/bin/sh
# The demo in a window, run inside xvfb-run. "frames": it draws the frames it was asked for
# and quits on its own. "keys": P freezes the picture and P again lets it move on, S lets the
# fountain die out, Q quits. Waits are polls with a generous limit, never fixed sleeps that
# would make the outcome depend on the machine's speed.
set -eu
demo=$1
what=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pid=
fail() {
    echo "window test: $*" >&2
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    exit 1
}

case $what in
frames)
    "$demo" --frames 30 >"$work/out"
    cat "$work/out"
    grep -q '^engine-demo: drew 30 frames in ' "$work/out" || fail "no report of 30 frames"
    ;;
keys)
    # A fixed step, so that a paused picture stays the same down to the frame rate text.
    "$demo" --fixed-step 1/30 --size 320x240 >"$work/out" &
    pid=$!
    window=$(xdotool search --sync --name '^Engine demo$' | head -n 1)
    # No window manager: the keyboard goes to the window under the pointer, and keys are
    # typed through the XTEST extension as a real keyboard would.
    xdotool mousemove --window "$window" 10 10
    # PPM: it carries its size and, unlike PNG, no time stamps that would tell shots apart.
    shot() { import -window "$window" -depth 8 "ppm:$work/$1"; }
    # Polls, up to 30 s, for two screenshots half a second apart that are the same ("still")
    # or differ ("moving"); fails with the message otherwise.
    expect() {
        i=0
        while [ $i -lt 60 ]; do
            shot a
            sleep 0.5
            shot b
            if cmp -s "$work/a" "$work/b"; then seen=still; else seen=moving; fi
            [ "$seen" = "$1" ] && return 0
            i=$((i + 1))
        done
        fail "$2"
    }
    # The brightest blue in the left half, from 45 % to 85 % of the height: between the boxes
    # and the help line, where only the fountain's particles shine.
    fountain_blue() {
        shot c
        set -- $(identify -format '%w %h' "$work/c")
        convert "$work/c" -crop "$(($1 / 2))x$(($2 * 2 / 5))+0+$(($2 * 9 / 20))" \
            -format '%[fx:maxima.b]' info:
    }

    expect moving "the scene does not move"
    xdotool key p
    expect still "P does not pause the scene"
    xdotool key p
    expect moving "P again does not resume the scene"

    [ "$(fountain_blue | awk '{ print ($1 > 0.5) }')" = 1 ] || fail "no fountain to switch off"
    xdotool key s
    i=0
    until [ "$(fountain_blue | awk '{ print ($1 < 0.2) }')" = 1 ]; do
        i=$((i + 1))
        [ $i -lt 60 ] || fail "S does not switch the fountain off"
        sleep 0.5
    done

    xdotool key q
    wait $pid || fail "the demo failed after Q"
    cat "$work/out"
    grep -q '^engine-demo: drew [0-9]* frames in ' "$work/out" || fail "no report after Q"
    ;;
*)
    fail "usage: window-test.sh DEMO frames|keys"
    ;;
esac
