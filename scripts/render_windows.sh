#!/usr/bin/env bash
# Renders VELMORAN.EXE's main window and every dialog it shows today to PNG pictures, for
# review by eye: the program runs under Wine on an X server of its own against a
# daemon, is driven by key events, and each window is captured from the screen with xwd.
# Wine draws the frames itself (no window manager runs), so each picture has its caption.
# Known: some dialogs stay unpainted (black) on this X server although they work (the
# tests drive them): Goto Page, the File Open dialog, the help window. Their X windows are
# mapped at the right place with the screen's depth, the program then waits idle for
# messages, and neither time (16 s), a remap, the pointer nor a key gets them painted; the
# script names every picture that stayed black.
# Usage: scripts/render_windows.sh [OUT_DIR]   (default build/pictures; needs both builds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$(mkdir -p "${1:-$build/pictures}" && cd "${1:-$build/pictures}" && pwd)
bin=$build/bin winbin=$build/win/bin
export WINEPREFIX=$build/win/e2e-wineprefix WINEDEBUG=-all
convert=/usr/bin/convert   # ImageMagick's
for tool in wine Xvfb xdotool xwd "$convert"; do
  command -v "$tool" >/dev/null || { echo "render_windows: $tool is missing" >&2; exit 1; }
done
# shellcheck source=scripts/lib/wine_test_env.sh
. "$root/scripts/lib/wine_test_env.sh"
wte_workdir /tmp/velmpicXXXXXX
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1; }
# shot NAME TITLE-REGEX: waits for the window and saves it as NAME.png.
shot() {
  if ! waitfor "[ -n \"\$(window '$2')\" ]" 100; then
    xwd -silent -root | "$convert" xwd:- "$out/failed_$1.png"
    echo "render_windows: no window $2 (the screen: $out/failed_$1.png)" >&2
    exit 1
  fi
  # Let it paint: a picture still all black is taken again.
  for _ in 1 2 3 4 5; do
    sleep 0.4
    # What the screen shows where the window lies (its own picture can be stale).
    eval "$(xdotool getwindowgeometry --shell "$(window "$2")")"
    xwd -silent -root | "$convert" xwd:- -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"
    if [ "$("$convert" "$out/$1.png" -format '%[fx:mean>0.02]' info:)" = 1 ]; then
      echo "$out/$1.png"
      return 0
    fi
  done
  echo "render_windows: $out/$1.png stayed unpainted (black)" >&2
  unpainted="$unpainted $1"
}
unpainted=
# gone WINDOW-ID: waits until the window has left the screen (Wine takes a while without a
# window manager), so the next window of the same caption is not taken for it.
gone() { waitfor "! xwininfo -id $1 2>/dev/null | grep -q IsViewable" 50 || true; }

wte_network 'Pictures-1' "$work/net"
wte_serve "$work/net"
wte_login
mkdir "$work/run" && cd "$work/run"
{
  printf 'USERNAME       \tLAST NAME      \tFIRST          \tMIDDLE         \tDEPARTMENT     \tPASSWORD            \tSERVER NAME    \tEXTRA\r\n'
  printf -- '---------------\t---------------\t---------------\t---------------\t---------------\t--------------------\t---------------\t-----\r\n'
  for k in $(seq 40); do
    printf '%-15s\t%-15s\t%-15s\t%-15s\t%-15s\t%-20s\t%-15s\t\r\n' "PERSONA$k" "Person$k" Ann "" STAFF "PW$k" FS1
  done
} > CREATED.RPT

wte_xvfb
wte_prefix fonts
# Windows Wine places and frames itself: the caption bars are in the pictures.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true

wine "$winbin/VELMORAN.EXE" >/dev/null 2>&1 &
shot main_window '^Velmoran v1.3'
main=$(window '^Velmoran v1.3')
key() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key --delay 150 "${@:2}"
}

key "$main" F3
shot viewer_page1 '^View:  CREATED.RPT$'
key "$(window '^View:  CREATED.RPT$')" alt+n
shot viewer_page2 '^View:  CREATED.RPT$'
# Goto with the mouse: the button's centre from the template (149,183 size 32x14 of 291x210).
eval "$(xdotool getwindowgeometry --shell "$(window '^View:  CREATED.RPT$')")"
xdotool mousemove --sync $((X + WIDTH * 1650 / 2910)) $((Y + 22 + (HEIGHT - 25) * 1900 / 2100)) click 1
shot goto_page '^Goto Page$'
key "$(window '^Goto Page$')" Escape
key "$(window '^View:  CREATED.RPT$')" Escape

key "$main" alt+v a
shot file_open '^Select File$'
key "$(window '^Select File$')" Escape

key "$main" F1
shot help '^Velmoran Help'
key "$(window '^Velmoran Help')" alt+F4
waitfor "[ -z \"\$(window '^Velmoran Help')\" ]" 50 || true

key "$main" alt+h a
shot about '^About$'
box=$(window '^About$')
key "$box" Return
gone "$box"

key "$main" alt+v l   # Modify/List Report: PASSIT.FIL does not exist
shot viewer_missing '^Error$'
box=$(window '^Error$')
key "$box" Return
gone "$box"

key "$main" alt+f x
waitfor "[ -z \"\$(window '^Velmoran v1.3')\" ]" 50 || true
[ -z "$unpainted" ] || { echo "render_windows: unpainted:$unpainted" >&2; exit 2; }
