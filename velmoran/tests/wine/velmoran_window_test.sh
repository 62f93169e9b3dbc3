#!/usr/bin/env bash
# VELMORAN.EXE as a person uses it: under Wine on an X server of its own (Xvfb), driven by
# real key events (xdotool), against the daemon of a network where `velmoran run` made
# accounts before. Start: the caption names the server; View > Users Created shows
# CREATED.RPT of that run; Next and Prev page through it; a second start brings the
# first window forward and ends; File > Exit writes the window's placement to
# VELMORAN.INI.
# Usage: velmoran_window_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR WINE_PREFIX
# Exits 77 (skipped) when the Windows program, Wine, Xvfb or xdotool is missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$2
export WINEPREFIX=$3 WINEDEBUG=-all
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/VELMORAN.EXE" wine Xvfb xdotool
wte_workdir /tmp/velmwinXXXXXX
fail() { echo "FAIL: $*" >&2; exit 1; }

# The network, its daemon, and a run of `velmoran run` through it.
wte_network 'Window-1' "$work/net"
wte_serve "$work/net" || fail "no daemon"
wte_login
export VELMORAN_WINDIR="$work/windows"
mkdir "$work/run"
cd "$work/run"
"$bin/velmoran" template new STAFF.TMP >/dev/null
"$bin/velmoran" template set STAFF.TMP STAFF >/dev/null
for k in $(seq 40); do printf 'Person%02d\tAnn\t\tSTAFF\n' "$k"; done > people.txt
"$bin/velmoran" run "a1 0 people.txt 0 1 0 STAFF.TMP 1203712 -1" > run.out 2>&1 ||
  fail "the adding run failed: $(cat run.out)"
[ "$(grep -c $'\tSTAFF' CREATED.RPT)" = 40 ] || fail "CREATED.RPT: $(cat CREATED.RPT)"
cp CREATED.RPT created.before

# An X server of our own, and the Wine prefix of this test.
wte_xvfb || fail "no X server"
wte_prefix fonts
ini="$WINEPREFIX/drive_c/windows/VELMORAN.INI"
rm -f "$ini"

wine "$winbin/VELMORAN.EXE" > "$work/first.out" 2>&1 &
winpid=$!
caption="Velmoran v1.3 - FS1"
waitfor "xdotool search --name '^Velmoran v1.3' >/dev/null" 300 ||
  fail "no main window: $(cat "$work/first.out")"
main=$(xdotool search --name '^Velmoran v1.3' | head -1)
[ "$(xdotool getwindowname "$main")" = "$caption" ] ||
  fail "caption: $(xdotool getwindowname "$main")"
probe() { wine "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }

# View > Users Created, through the menu's keys.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --delay 150 alt+v c
waitfor "xdotool search --name '^View:  CREATED.RPT$' >/dev/null" 100 || fail "no viewer"
viewer=$(xdotool search --name '^View:  CREATED.RPT$' | head -1)
[ "$(probe 'View:  CREATED.RPT' 5606)" = "1/3" ] || fail "indicator: $(probe 'View:  CREATED.RPT' 5606)"
page1=$(probe 'View:  CREATED.RPT' 103)
echo "$page1" | head -1 | grep -q '^USERNAME ' || fail "page 1 has no heading: $page1"
echo "$page1" | grep -q 'PERSON17\|Person17' || fail "page 1: $page1"
xdotool key --window "$viewer" --delay 150 alt+n
waitfor "[ \"\$(probe 'View:  CREATED.RPT' 5606)\" = 2/3 ]" 50 || fail "Next: $(probe 'View:  CREATED.RPT' 5606)"
page2=$(probe 'View:  CREATED.RPT' 103)
echo "$page2" | head -1 | grep -q '^USERNAME ' || fail "page 2 has no heading: $page2"
xdotool key --window "$viewer" --delay 150 alt+p
waitfor "[ \"\$(probe 'View:  CREATED.RPT' 5606)\" = 1/3 ]" 50 || fail "Prev"
# OK with the mouse: the button's centre, from the template's dialog units (OK at 241,183
# size 43x14 in a dialog of 291x210) scaled to the window below its caption bar.
eval "$(xdotool getwindowgeometry --shell "$viewer")"
xdotool mousemove --sync $((X + WIDTH * 2625 / 2910)) $((Y + 22 + (HEIGHT - 25) * 1900 / 2100)) click 1
waitfor "! xdotool search --name '^View:  CREATED.RPT$' >/dev/null" 50 || fail "the viewer stayed"
cmp -s CREATED.RPT created.before || fail "the viewer changed CREATED.RPT"

# A second start brings the first window forward and ends.
timeout 60 wine "$winbin/VELMORAN.EXE" > "$work/second.out" 2>&1 || fail "second start: $?"
[ "$(xdotool search --name "^$caption\$" | wc -l)" = 1 ] || fail "two main windows"

# The placement: moved, then File > Exit writes it.
xdotool windowmove --sync "$main" 120 90 2>/dev/null || xdotool windowmove "$main" 120 90
sleep 0.5
read -r left top width height < <(probe "$caption" rect)
[ -n "$height" ] || fail "no window rectangle"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --delay 150 alt+f x
waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "File > Exit did not end the program"
winpid=
[ -f "$ini" ] || fail "no VELMORAN.INI in the Windows directory"
tr -d '\r' < "$ini" | grep -q '^\[SIZE\]$' || fail "VELMORAN.INI: $(cat "$ini")"
for key in "LEFT=$left" "TOP=$top" "WIDTH=$width" "HEIGHT=$height"; do
  tr -d '\r' < "$ini" | grep -qx "$key" || fail "$key not kept: $(tr -d '\r' < "$ini" | tr '\n' ' ')"
done
echo ok
