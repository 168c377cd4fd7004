#!/usr/bin/env bash
# Runs a host-level test program the way a DAW session runs a plug-in, with nothing else
# needed on the machine: on a virtual X display of its own (Xvfb, stopped afterwards) and
# with every HTTP(S) request sent to a closed loopback port, so the plug-in's update check
# fails at once instead of reaching the network.
#
#   run-in-session.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "$0: Xvfb not found; run scripts/bootstrap.sh" >&2; exit 2; }

workdir=$(mktemp -d "${TMPDIR:-/tmp}/tidewell-session.XXXXXX")
xvfb_pid=""

cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Xvfb picks a free display number itself and writes it to descriptor 3 once it accepts
# connections, so parallel tests never race for a number and nothing waits on a sleep.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1600x1200x24 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!

for _ in $(seq 1 200); do
  [ -s "$workdir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log" >&2; echo "$0: Xvfb failed to start" >&2; exit 2; }
  sleep 0.05
done
[ -s "$workdir/display" ] || { echo "$0: Xvfb did not report a display within 10 s" >&2; exit 2; }

export DISPLAY=":$(head -n 1 "$workdir/display")"
unset WAYLAND_DISPLAY XAUTHORITY
export http_proxy="http://127.0.0.1:9" https_proxy="http://127.0.0.1:9" all_proxy="http://127.0.0.1:9"
export HTTP_PROXY="$http_proxy" HTTPS_PROXY="$https_proxy" ALL_PROXY="$all_proxy"
unset no_proxy NO_PROXY

status=0
"$@" || status=$?
exit "$status"
