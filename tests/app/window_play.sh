#!/usr/bin/env bash
# The sample project played in a real X window, the way a player does it:
# a virtual X server (xvfb-run) and synthetic pointer and key events (XTest,
# through xdotool), no --input script. Clicks read the arrival scene's line
# until the scene ends; Escape opens the in-game menu, whose save page writes
# slot 1; a click on the cellar door walks the party out of the hall into
# the battle; there, the menu's load page brings slot 1 back, and a save
# from the hall into slot 2 shows Mira standing where slot 1 had her. Every wait is on what the
# program logs (the `log = info` setting) or writes, with a cap; none paces
# the game.
# Usage: window_play.sh HALVREN SAMPLE_PROJECT SAMPLE_GAME
# Exits 77 (a skip for CTest) when xvfb-run, Xvfb or xdotool is missing or
# no X server can be started.
set -euo pipefail

skip() {
  echo "skipped: $*"
  exit 77
}

if [ "${1:-}" != --inside ]; then
  [ $# -eq 3 ] || { echo "usage: window_play.sh HALVREN SAMPLE_PROJECT SAMPLE_GAME" >&2; exit 2; }
  for tool in xvfb-run Xvfb xauth xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs xvfb, xauth and xdotool)"
  done
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  status=0
  xvfb-run -a -e "$scratch/xvfb.err" -s "-screen 0 800x600x24 -nolisten tcp" \
    bash "$0" --inside "$scratch" "$@" || status=$?
  if [ ! -f "$scratch/server-up" ]; then
    skip "no X server could be started: $(awk 'NF && !seen[$0]++' "$scratch/xvfb.err" | tail -3 | tr '\n' ' ')"
  fi
  exit "$status"
fi

scratch="$2"
halvren="$(realpath "$3")" project="$(realpath "$4")" game="$(realpath "$5")"
# xvfb-run runs the command even when every server it tried failed: the
# server must answer (within 30 s) for the test to count.
for ((i = 0; i < 300; i++)); do
  if xdotool getdisplaygeometry >/dev/null 2>&1; then
    touch "$scratch/server-up"
    break
  fi
  sleep 0.1
done
[ -f "$scratch/server-up" ] || { echo "the X server $DISPLAY does not answer" >>"$scratch/xvfb.err"; exit 1; }
home="$scratch/home"
mkdir -p "$home/Halvren" "$home/saves" "$home/mods"
printf 'log = info\n' >"$home/Halvren/halvren.cfg"
export APPDATA="$home" HALVREN_SAVES="$home/saves" HALVREN_MODS="$home/mods" HALVREN_GAME="$game"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
log="$scratch/program.log"

# At 640 × 480 a window point is a point of the UI area.
"$halvren" "$project" --start location:hall@entrance --mute --window 640,480 >"$log" 2>&1 &
pid=$!

fail() {
  echo "FAILED: $*"
  echo "--- the program's output:"
  cat "$log"
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Polls the condition every tenth of a second for at most $1 seconds; the
# program ending meanwhile is a failure.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
count_of() { grep -c -F -- "$1" "$log" || true; }
more_than() { [ "$(count_of "$1")" -gt "$2" ]; }
exists() { [ -s "$1" ]; }
saved_field() { awk -v obj="$2" -v key="$3" '$1 == "obj" { inside = $2 == obj } inside && $1 == "var" && $2 == key { print $3; exit }' "$1"; }

window=""
find_window() { window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)"; [ -n "$window" ]; }
wait_until 60 find_window || fail "no window appeared within 60 s"
xdotool windowfocus --sync "$window"

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# The arrival scene's line is read: a click on its box puts it away, and
# the scene ends. Below the play area, a click before the line shows or
# after the scene walks no one.
for try in $(seq 1 20); do
  click 600 460
  if wait_until 2 more_than "scene arrival ended" 0; then
    echo "the line was read and the scene ended (click $try, ${SECONDS} s)"
    break
  fi
done
more_than "scene arrival ended" 0 || fail "the arrival scene did not end"

# Escape, then the keys of the menu's save page: slot 1 is its first row,
# each further slot one row down. The pointer goes to a corner first: over
# an item it would choose that item. Tried again until the slot's file is
# written: should a scene hold the save row back, the page holds no save.
save_to_slot() {
  local slot="$1" file="$home/saves/slot$1.hvsave" try downs=()
  for ((i = 1; i < slot; i++)); do downs+=(Down); done
  for try in 1 2 3; do
    xdotool mousemove --window "$window" 630 10
    xdotool key Escape Down Down Down Return "${downs[@]}" Return Return
    # The slot's text is moved into place before its thumbnail is written.
    if wait_until 5 exists "$file" && wait_until 5 exists "$file.png"; then
      echo "slot $slot written through the menu (try $try, ${SECONDS} s)"
      return 0
    fi
  done
  fail "slot $slot was not written by the menu's save page"
}

save_to_slot 1
slot1="$home/saves/slot1.hvsave"
[ "$(sed -n 2p "$slot1")" = "current hall" ] || fail "slot 1 does not hold the hall: $(sed -n 2p "$slot1")"
start_x="$(saved_field "$slot1" mira x)" start_y="$(saved_field "$slot1" mira y)"
[ -n "$start_x" ] && [ -n "$start_y" ] || fail "slot 1 has no place for mira"

# The door: its walk ends in the level switch the log names. A click while
# the party walks there keeps it on the same way.
entered=0
for try in $(seq 1 20); do
  click 435 170
  if wait_until 4 more_than "level -> cellar" 0; then
    echo "the party walked into the cellar (click $try, ${SECONDS} s)"
    entered=1
    break
  fi
done
[ "$entered" = 1 ] || fail "a click on the door did not walk the party into the cellar"

# In the battle the in-game page has no save row: load is its third row,
# slot 1 the load page's first. The hall is back when a save is allowed
# again; that save must have Mira where slot 1 had her.
xdotool mousemove --window "$window" 630 10
xdotool key Escape Down Down Return Return
save_to_slot 2
slot2="$home/saves/slot2.hvsave"
[ "$(sed -n 2p "$slot2")" = "current hall" ] || fail "after the load, slot 2 does not hold the hall: $(sed -n 2p "$slot2")"
[ "$(saved_field "$slot2" mira x),$(saved_field "$slot2" mira y)" = "$start_x,$start_y" ] ||
  fail "after the load Mira stands at $(saved_field "$slot2" mira x),$(saved_field "$slot2" mira y), slot 1 had $start_x,$start_y"

# A close request ends the program as a window manager's would.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program exited with $status"
if grep -q '^error: ' "$log"; then fail "the program logged an error"; fi
echo "passed: the party walked into the cellar; slots 1 and 2 written through the menu, slot 1 loaded back"
