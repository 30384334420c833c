#!/usr/bin/env bash
# Makes docs/screenshot.png: the program under a virtual X server with one generated chapter
# checked. Needs a build (./scripts/build.sh), sox, xvfb, xdotool, xwd (x11-apps) and
# ImageMagick's convert.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$top/build/app/Lexameter"
for tool in sox xvfb-run xdotool xwd convert; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$program" ] || { echo "screenshot.sh: build first (./scripts/build.sh)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/home"

# A chapter of spoken-like bursts over room tone, a little quiet and with a noisy room.
sox -n -r 44100 -c 1 -b 16 "$work/head.wav" synth 0.8 pinknoise vol 0.0012
sox -n -r 44100 -c 1 -b 16 "$work/voice.wav" synth 95 pinknoise tremolo 2.7 95 lowpass 3500 vol 0.16
sox -n -r 44100 -c 1 -b 16 "$work/tail.wav" synth 2.5 pinknoise vol 0.0012
sox "$work/head.wav" "$work/voice.wav" "$work/tail.wav" "$work/Chapter 01.wav"

cat > "$work/shoot.sh" <<SHOOT
set -euo pipefail
XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" "$program" "$work/Chapter 01.wav" &
pid=\$!
for i in \$(seq 1 100); do
    window=\$(xdotool search --onlyvisible --name '^Lexameter\$' 2>/dev/null | head -1 || true)
    [ -n "\$window" ] && break
    sleep 0.1
done
sleep 3   # the check and the first refresh
xwd -id "\$window" -silent | convert xwd:- "$top/docs/screenshot.png"
kill \$pid
SHOOT
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/shoot.sh"
echo "wrote docs/screenshot.png"
