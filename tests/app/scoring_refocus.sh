# The scorer's keys and clicks in 考评数据输入 (see test_program_process.cpp):
# $1 the program, $2 a session of 1012, $3 the score typed for item 03.
set -u
program=$1 session=$2 score=$3
A11Y() { gdbus call --address "$A" --dest "$APP" --object-path "$@" 2>/dev/null; }
# The extents of a node on the screen: x y width height.
extents() { A11Y "$1" --method org.a11y.atspi.Component.GetExtents 0 | tr -d '(),' ; }
# walk PATH: lines "role|name|path" of the showing nodes under PATH (tables
# not entered; with frames=no, nor the windows inside it).
frames=yes
walk() {
  local role name k
  set -- "$1" "$(extents "$1")"
  case "$2" in *" 0 0"|"") return 0;; esac
  role=$(A11Y "$1" --method org.a11y.atspi.Accessible.GetRoleName | sed "s/^('\(.*\)',)$/\1/")
  name=$(A11Y "$1" --method org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name | sed "s/^(<'\(.*\)'>,)$/\1/")
  echo "$role|$name|$1"
  case "$role" in table|"menu bar") return 0;; esac
  [ "$role" = frame ] && [ $frames = no ] && [ "$1" != "$root" ] && return 0
  for k in $(A11Y "$1" --method org.a11y.atspi.Accessible.GetChildren | grep -o "/org/a11y/atspi/accessible/[0-9]*"); do
    walk "$k"
  done
}
# The middle of a node on the screen: x y.
center() { extents "$1" | awk '{ print int($1 + $3 / 2), int($2 + $4 / 2) }'; }
# The node of a table's cell (row, column; row 0 is the grid's fixed row).
cell() { A11Y "$1" --method org.a11y.atspi.Table.GetAccessibleAt "$2" "$3" | grep -o "/org/a11y/atspi/accessible/[0-9]*"; }
cellname() { A11Y "$1" --method org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name | sed "s/^(<'\(.*\)'>,)$/\1/"; }
# Whether the main window is the active window (the state's bit 1).
active() { [ $(( $(A11Y "$root" --method org.a11y.atspi.Accessible.GetState | sed 's/uint32//' | grep -o '[0-9][0-9]*' | head -1) & 2 )) -ne 0 ]; }
# Waits until the program sees the main window active (yes) or not (no).
await() {
  for i in $(seq 100); do
    if active; then [ $1 = yes ] && return 0; else [ $1 = no ] && return 0; fi
    sleep 0.1
  done
  fail "the main window's active state did not become $1"
}
click() { xdotool mousemove --sync $(center "$1") click 1; }
fail() { echo "drive: $*"; kill $pid 2>/dev/null; exit 1; }

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" --choose frm考评数据输入 -- "$session" &
pid=$!
main=$(timeout 60 xdotool search --sync --onlyvisible --name '考评数据输入' | head -1)
[ -n "$main" ] || fail "the scoring window did not open"
xdotool windowfocus --sync "$main"
A=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress | sed "s/^('\(.*\)',)$/\1/")
APP=
for i in $(seq 100); do
  APP=$(gdbus call --address "$A" --dest org.a11y.atspi.Registry --object-path /org/a11y/atspi/accessible/root --method org.a11y.atspi.Accessible.GetChildren 2>/dev/null | grep -o "':1\.[0-9]*'" | head -1 | tr -d "'")
  [ -n "$APP" ] && break; sleep 0.2
done
[ -n "$APP" ] || fail "the program is not on the accessibility bus"
root=$(A11Y /org/a11y/atspi/accessible/root --method org.a11y.atspi.Accessible.GetChildren | grep -o "/org/a11y/atspi/accessible/[0-9]*" | head -1)
frames=no
frame=$(walk "$root" | grep "^frame|考评数据输入|" | head -1 | cut -d'|' -f3)
[ -n "$frame" ] || fail "no 考评数据输入 frame"
frames=yes
walk "$frame" > tree
ms1=$(grep '^table|' tree | head -1 | cut -d'|' -f3)
row=
for r in $(seq 1 50); do
  c=$(cell "$ms1" $r 4); [ -n "$c" ] || break
  [ "$(cellname "$c")" = 100802 ] && { row=$r; break; }
done
[ -n "$row" ] || fail "no sheet of 100802"
click "$(cell "$ms1" $row 2)"
# The sheet's typed items show in the score grid, the second grid in view.
ms3=$(grep '^table|' tree | sed -n 2p | cut -d'|' -f3)
for i in $(seq 50); do
  [ -n "$ms3" ] && [ -n "$(cell "$ms3" 1 4)" ] && break; sleep 0.2
done
[ -n "$(cell "$ms3" 1 4)" ] || fail "the sheet did not load"
click "$(cell "$ms3" 1 4)"
xdotool type --delay 20 "$score"; xdotool key Return
# Another application's window takes the focus, then the program gets it back.
xmessage -geometry -0-0 another application &
xpid=$!
other=$(timeout 30 xdotool search --sync --onlyvisible --name '^xmessage$' | head -1)
[ -n "$other" ] || fail "no other window"
await yes
xdotool windowfocus --sync "$other"
await no
xdotool windowfocus --sync "$main"
await yes
click "$(grep '^push button|确定|' tree | head -1 | cut -d'|' -f3)"
click "$(grep '^push button|退出|' tree | head -1 | cut -d'|' -f3)"
for i in $(seq 100); do
  xdotool search --name '考评数据输入' >/dev/null || break; sleep 0.2
done
kill $pid $xpid; wait $pid
