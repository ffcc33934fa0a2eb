#!/usr/bin/env bash
# Starts the screen saver in saver mode from a build folder. With a display it runs until the
# mouse moves; without one it runs on a virtual display for a few seconds, leaves a screen
# shot, ends the way a user ends it (a mouse movement) and says where the log is.
set -uo pipefail
build=${1:-build/release}
bin="$build/bin/tarnwick"
base="$build"   # the build's base folder holds data/ and tksaver.dat
[ -x "$bin" ] || { echo "run-saver: $bin is missing; build first" >&2; exit 2; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
base=$(cd "$base" && pwd)

if [ -n "${DISPLAY:-}" ] && [ "${TW_FORCE_VIRTUAL:-0}" != 1 ]; then
  "$bin" /s
  code=$?
  echo "run-saver: the saver ended with code $code; its log is $base/log.txt"
  exit 0
fi

seconds=${TW_RUN_SECONDS:-8}
# Nobody can answer a box on the virtual display: messages go to standard error there.
export TW_MESSAGE_BOX=stderr
shot="$base/run-shot.png"
rm -f "$shot"
echo "run-saver: no display here; running the saver on a virtual display for ${seconds}s"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$1" /s & pid=$!
  sleep "$2"
  import -window root "$3" 2>/dev/null
  # A mouse movement ends the walkthrough, and with it the saver.
  if command -v xdotool >/dev/null; then
    xdotool mousemove 20 20; sleep 0.3; xdotool mousemove 400 300
    for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
  fi
  if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; echo "run-saver: the saver was still running and was stopped"; else wait $pid; echo "run-saver: the saver ended with code $?"; fi
' _ "$bin" "$seconds" "$shot"
echo "run-saver: log: $base/log.txt"
[ -f "$shot" ] && echo "run-saver: screen shot: $shot"
exit 0
