#!/usr/bin/env bash
# Usage: tests/host/ardour-window-stress.sh PATH/TO/Lexameter.vst3 [CYCLES]
#
# Run by hand, not by CI. Starts Ardour 7 (Debian's `ardour`) on its own Xvfb display with
# openbox, in a temporary HOME, on a new session with Lexameter on the master bus and the loop
# rolling on the Dummy backend. Then, CYCLES times (default 300): opens the plug-in's window by a
# double-click on it in the master strip, sometimes clicks inside it, closes it with the X on
# openbox's title bar and reopens it 0-300 ms later. Ardour is started again whenever it ends.
# Counts Ardour's exits and the X errors on its standard error; the last line is the summary.
# Nothing is exported: Ardour 7.3 can abort on its own during exports.
#
# Needs: ardour, Xvfb, openbox, xdotool, xwininfo and xprop (x11-utils), ss (iproute2), python3.
# STRESS_SEED=N repeats a run's timings; STRESS_KEEP=1 keeps the work folder.
set -uo pipefail

usage() { echo "usage: $0 PATH/TO/Lexameter.vst3 [CYCLES]" >&2; exit 2; }
{ [ $# -ge 1 ] && [ $# -le 2 ]; } || usage
bundle="$(cd "$1" 2>/dev/null && pwd)" || { echo "$0: no bundle at $1" >&2; exit 2; }
[ -d "$bundle/Contents" ] || { echo "$0: $1 is not a VST3 bundle" >&2; exit 2; }
cycles="${2:-300}"
[[ "$cycles" =~ ^[1-9][0-9]*$ ]] || usage

for tool in ardour ardour7-lua Xvfb openbox xdotool xwininfo xprop ss python3; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 2; }
done
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "$0: $scanner is missing" >&2; exit 2; }

RANDOM="${STRESS_SEED:-$$}"
echo "seed ${STRESS_SEED:-$$}, bundle $bundle, $cycles cycles"

work="$(mktemp -d /tmp/ardour-window-stress.XXXXXX)"
logs="$work/logs"
mkdir -p "$logs" "$work/home"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
session="$work/stress"
xvfb_pid="" openbox_pid="" ardour_pid="" ardour_runs=0

stop_pid() {    # pid, seconds to wait after SIGTERM before SIGKILL
    local pid="$1" tries=$(($2 * 10))
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    while [ "$tries" -gt 0 ] && kill -0 "$pid" 2>/dev/null && ! is_zombie "$pid"; do
        sleep 0.1
        tries=$((tries - 1))
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

is_zombie() { [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" = Z ]; }
ardour_alive() { [ -n "$ardour_pid" ] && kill -0 "$ardour_pid" 2>/dev/null && ! is_zombie "$ardour_pid"; }

cleanup() {
    stop_pid "$ardour_pid" 10
    stop_pid "$openbox_pid" 5
    stop_pid "$xvfb_pid" 5
    if [ "${STRESS_KEEP:-0}" = 1 ] || [ "${keep_logs:-0}" = 1 ]; then
        [ "${STRESS_KEEP:-0}" = 1 ] || rm -rf "${work:?}/home" "${session:?}"
        echo "logs kept in $logs"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "$0: $*" >&2; keep_logs=1; exit 1; }

now_ms() { date +%s%3N; }
sleep_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

# --- OSC, Ardour's remote control: loop range, loop play, transport speed, menu actions.
cat > "$work/osc.py" <<'PY'
import socket, struct, sys

def pad(b):
    return b + b"\0" * (4 - len(b) % 4)

port, path, wait = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
types, data = ",", b""
for arg in sys.argv[4:]:
    kind, value = arg.split(":", 1)
    types += kind
    data += struct.pack(">i", int(value)) if kind == "i" else pad(value.encode())
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", 0))
sock.sendto(pad(path.encode()) + pad(types.encode()) + data, ("127.0.0.1", port))
if wait > 0:
    sock.settimeout(wait)
    try:
        reply, _ = sock.recvfrom(65536)
    except socket.timeout:
        sys.exit(1)
    end = reply.index(b"\0")
    at = (end // 4 + 1) * 4
    tags = reply[at:reply.index(b"\0", at)].decode()
    at += (len(tags) // 4 + 1) * 4
    if tags[1:2] == "d":
        print(struct.unpack(">d", reply[at:at + 8])[0])
    elif tags[1:2] == "f":
        print(struct.unpack(">f", reply[at:at + 4])[0])
PY
osc_port=""
osc() { python3 "$work/osc.py" "$osc_port" "$@"; }

# --- Display and window manager.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >"$logs/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
    grep -q '^[0-9]' "$work/display" && break
    sleep 0.1
done
grep -q '^[0-9]' "$work/display" || fail "Xvfb gave no display number (see $logs/xvfb.log)"
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY
openbox --sm-disable >"$logs/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"
echo "display $DISPLAY"

# --- Ardour's settings: no first-run wizard, the Dummy backend, the engine started without its dialog.
config="$HOME/.config/ardour7"
mkdir -p "$config" "$HOME/.vst3"
touch "$config/.a7"
cat > "$config/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="periodic-safety-backup" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="$(date +%s)"><MIDIDevices/></State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML

# --- The plug-in, indexed the way Ardour does before it can load it.
cp -r "$bundle" "$HOME/.vst3/Lexameter.vst3"
# Ardour takes an index written in the plug-in's own second as older than the plug-in.
find "$HOME/.vst3" -exec touch -d "@$(($(date +%s) - 60))" {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
    ARDOUR_DLL_PATH=/usr/lib/ardour7 timeout 120 "$scanner" -f "$HOME/.vst3/Lexameter.vst3" \
    >"$logs/scan.log" 2>&1 || fail "the VST3 scanner failed (see $logs/scan.log)"

# --- The session: Lexameter first on the master bus; OSC on, answering the port that asks.
cat > "$work/session.lua" <<LUA
assert(create_session("$session", "stress", 48000), "cannot create the session")
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "Lexameter", ARDOUR.PluginType.VST3, "")
assert(not plugin:isnil(), "Ardour does not know Lexameter")
assert(Session:master_out():add_processor_by_index(plugin, 0, nil, true) == 0, "cannot add Lexameter")
Session:save_state("", false, false, false, false, false)
close_session()
print("session made")
LUA
timeout 300 ardour7-lua "$work/session.lua" >"$logs/session.log" 2>&1
grep -q '^session made' "$logs/session.log" || fail "no session (see $logs/session.log)"
sed -i 's|<Protocol name="Open Sound Control (OSC)" active="0"/>|<Protocol name="Open Sound Control (OSC)" active="1" address-only="0"/>|' \
    "$session/stress.ardour"
grep -q 'OSC)" active="1"' "$session/stress.ardour" || fail "cannot turn OSC on in $session/stress.ardour"

main_window() { xdotool search --onlyvisible --name '^\*?stress - Ardour$' 2>/dev/null | head -1; }
plugin_window() { xdotool search --onlyvisible --name '^Master: Lexameter' 2>/dev/null | head -1; }

# Sets cx cy cw ch: the window's inside, in screen pixels.
client_geometry() {
    eval "$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {print "cx=" $4}
        /Absolute upper-left Y/ {print "cy=" $4} /  Width:/ {print "cw=" $2} /  Height:/ {print "ch=" $2}')"
    [ -n "${cx:-}" ] && [ -n "${ch:-}" ]
}

start_ardour() {
    ardour_runs=$((ardour_runs + 1))
    local err="$logs/ardour-$ardour_runs.err"
    # A snapshot left by an Ardour that died makes the next one ask about crash recovery.
    rm -f "$session"/*.pending
    ARDOUR_TRY_AUTOSTART_ENGINE=1 ardour -n -a "$session/stress.ardour" \
        >"$logs/ardour-$ardour_runs.out" 2>"$err" &
    ardour_pid=$!
    local deadline=$(($(now_ms) + 180000))
    while [ -z "$(main_window)" ]; do
        ardour_alive || fail "Ardour ended while starting (see $err)"
        [ "$(now_ms)" -lt "$deadline" ] || fail "Ardour's window did not appear in 180 s (see $err); on screen:
$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null)"
        sleep 0.2
    done
    osc_port=""
    deadline=$(($(now_ms) + 30000))
    while [ -z "$osc_port" ]; do
        osc_port=$(ss -Hulpn 2>/dev/null | grep "pid=$ardour_pid," | awk '{print $4}' | sed 's/.*://' | sort -n | head -1)
        [ -n "$osc_port" ] || [ "$(now_ms)" -lt "$deadline" ] || fail "Ardour opened no OSC port in 30 s"
        [ -n "$osc_port" ] || sleep 0.2
    done
    osc /loop_location 0 i:0 i:192000
    osc /loop_toggle 0
    deadline=$(($(now_ms) + 15000))
    until [ "$(osc /transport_speed 1)" = "1.0" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "the loop is not rolling after 15 s"
        sleep 0.2
    done
    osc /access_action 0 s:Common/show-mixer
    echo "Ardour run $ardour_runs: pid $ardour_pid, OSC port $osc_port, loop rolling"
}

# Double-clicks Lexameter in the master strip, the rightmost in the mixer, first in its processor box.
open_plugin_window() {
    local main cx cy cw ch
    main=$(main_window)
    [ -n "$main" ] && client_geometry "$main" || return 1
    xdotool mousemove $((cx + cw - 54)) $((cy + 189)) click --repeat 2 --delay 60 1
    wait_for_window shown 10000
}

# Clicks the X at the right end of openbox's title bar, the frame around the window's inside.
close_plugin_window() {
    local window="$1" cx cy cw ch extents
    client_geometry "$window" || return 1
    read -r -a extents < <(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //; s/,//g')
    [ "${#extents[@]}" -eq 4 ] || return 1
    xdotool mousemove $((cx + cw + extents[1] - extents[2] / 2)) $((cy - extents[2] / 2)) click 1
    wait_for_window hidden 10000
}

wait_for_window() {    # shown|hidden, milliseconds
    local deadline=$(($(now_ms) + $2))
    while true; do
        ardour_alive || return 1
        if [ "$1" = shown ]; then [ -n "$(plugin_window)" ] && return 0
        else [ -z "$(plugin_window)" ] && return 0
        fi
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

exits=0 done_cycles=0 attempts=0 exit_codes="" phase=""
ardour_ended() {    # cycle, then "restart" to go on
    wait "$ardour_pid" 2>/dev/null
    local rc=$?
    exits=$((exits + 1))
    exit_codes="$exit_codes $rc"
    keep_logs=1
    echo "cycle $1 ($phase): Ardour ended with status $rc; its last X error:"
    grep -h -E "The error was|Details: serial|X Error of failed request" "$logs/ardour-$ardour_runs.err" | tail -2 | sed 's/^/    /'
    ardour_pid=""
    [ "${2:-}" != restart ] || start_ardour
}

# After a window that would not open or close: is Ardour on its way out? GTK's X error handler
# prints the error and then exits, which can take seconds, or never end, with the plug-in loaded.
ardour_gone() {
    local err="$logs/ardour-$ardour_runs.err" deadline=$(($(now_ms) + 3000))
    grep -q 'received an X Window System error' "$err" && deadline=$(($(now_ms) + 15000))
    while ardour_alive && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.1; done
    if ardour_alive && grep -q 'received an X Window System error' "$err"; then
        echo "Ardour still running 15 s after its X error handler: killed"
        kill -9 "$ardour_pid" 2>/dev/null
        deadline=$(($(now_ms) + 5000))
        while ardour_alive && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.1; done
    fi
    ! ardour_alive
}

start_ardour
cycle=1
while [ "$cycle" -le "$cycles" ]; do
    attempts=$((attempts + 1))
    phase="opening"
    if ! open_plugin_window; then
        if ardour_gone; then ardour_ended "$cycle" restart; continue; fi
        # A double-click can land while the mixer is still being drawn: once more, then give up.
        osc /access_action 0 s:Common/show-mixer
        sleep 1
        open_plugin_window || {
            ardour_gone && { ardour_ended "$cycle" restart; continue; }
            fail "cycle $cycle: the plug-in's window did not open"
        }
    fi
    phase="open"
    window=$(plugin_window)
    sleep_ms $((RANDOM % 301))
    if ardour_alive && [ $((RANDOM % 2)) -eq 0 ] && client_geometry "$window"; then
        # Gives the plug-in the keyboard focus: a click on its footer line, which does nothing.
        xdotool mousemove $((cx + 30)) $((cy + ch - 10)) click 1
        sleep_ms $((RANDOM % 101))
    fi
    phase="closing"
    if ! close_plugin_window "$window"; then
        ardour_gone && { ardour_ended "$cycle" restart; continue; }
        fail "cycle $cycle: the plug-in's window did not close"
    fi
    phase="closed"
    sleep_ms $((RANDOM % 301))
    done_cycles=$cycle
    [ $((cycle % 25)) -eq 0 ] && echo "cycle $cycle: exits so far $exits, transport speed $(osc /transport_speed 1)"
    cycle=$((cycle + 1))
done
phase="after the last cycle"
sleep 1
ardour_gone && ardour_ended "$cycles"

errs=("$logs"/ardour-*.err)
bad_window=$(cat "${errs[@]}" | grep -c 'BadWindow')
other_x=$(cat "${errs[@]}" | grep -E "The error was '|X Error of failed request:" | grep -vc 'BadWindow')
failed=$(cat "${errs[@]}" | grep -o 'request_code [0-9]*' | sort | uniq -c | sed 's/^ */    /')
echo "X requests that failed (count, request): ${failed:+$'\n'}${failed:-none}"
[ "$exits" -gt 0 ] && echo "exit statuses:$exit_codes"
[ "$bad_window" -gt 0 ] || [ "$other_x" -gt 0 ] && keep_logs=1
echo "summary: cycles $done_cycles (attempted $attempts), Ardour runs $ardour_runs, exits $exits, BadWindow lines $bad_window, other X error lines $other_x"
[ "$exits" -eq 0 ]
