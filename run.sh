#!/usr/bin/env bash
# Sets up, builds and starts the game. Arguments go to the game (./run.sh --help lists them).
#
# The game talks to the live-ops service (configurations, statistics, error logs). When this
# checkout's service does not answer on its port, run.sh starts it on 127.0.0.1 for the length of
# the game and stops it afterwards (starting it again should it die meanwhile); the game is pointed
# at it through its settings (BEXMOOR_* environment values). It builds only what it runs: the game
# and the service.
#
#   ./run.sh                 the game, with the live-ops service
#   ./run.sh --help          these modes and the game's options (starts nothing)
#   ./run.sh --offline       the game alone (it keeps its statistics queued and uses its cached
#                            or shipped configuration)
#   ./run.sh --liveops ...   the live-ops service alone, in the foreground; the rest of the
#                            arguments go to it (bexmoor-liveops --help lists them)
#   ./run.sh --web           the game in the browser: builds the WebAssembly build and serves it
#                            on http://127.0.0.1:8080/ (BEXMOOR_WEB_PORT) with the live-ops service,
#                            printing the address to open
#   ./run.sh --web --lan     the same, served on this machine's network address, for a phone on
#                            the same network (anyone on the network can reach both)
#
#   BEXMOOR_LIVEOPS_PORT     the service's port (default 8780)
#   BEXMOOR_LIVEOPS_DATA     its data folder (default ${XDG_DATA_HOME:-~/.local/share}/bexmoor-liveops)
#
# A service that answers on the port but keeps another data folder (another checkout's, another
# user's) is not used: run.sh starts this checkout's own on a free port instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

usage() {
  sed -n '/^#   \.\/run.sh /,/^#   BEXMOOR_LIVEOPS_DATA/p' "$0" | sed 's/^# \{0,1\}//'
}

# --web: the browser build (it sets itself up through scripts/setup-web.sh), served on 127.0.0.1
# with the live-ops service beside it, which lets the page's origin call the game's endpoints.
web=0
lan=0
web_port=${BEXMOOR_WEB_PORT:-8080}
web_host=127.0.0.1
if [ "${1:-}" = --web ]; then
  web=1
  shift
  if [ "${1:-}" = --lan ]; then
    lan=1
    shift
    # The address other machines reach this one at: the source of the default route, else the first.
    web_host=$(ip -4 route get 1.1.1.1 2>/dev/null | sed -n 's/.* src \([0-9.]*\).*/\1/p')
    [ -n "$web_host" ] || web_host=$(hostname -I 2>/dev/null | awk '{print $1}')
    if [ -z "$web_host" ]; then
      echo "run.sh: --lan: this machine has no network address" >&2
      exit 2
    fi
  fi
  JOBS=${JOBS:-$(nproc)} ./build-web.sh
fi
page_origin="http://$web_host:$web_port"

case "${1:-}" in
  --help|-h)
    echo "usage: ./run.sh [--offline | --liveops [service options] | --web [--lan]] [game options]"
    echo
    usage
    echo
    [ -x build/apps/bexmoor/bexmoor ] || echo "run.sh: building the game to list its options..." >&2
    BUILD_TARGETS=bexmoor scripts/setup.sh >/dev/null
    echo "The game's options:"
    exec build/apps/bexmoor/bexmoor --help ;;
esac

if [ "$web" = 1 ]; then
  BUILD_TARGETS=bexmoor-liveops scripts/setup.sh
else
  BUILD_TARGETS="bexmoor bexmoor-liveops" scripts/setup.sh
fi

port=${BEXMOOR_LIVEOPS_PORT:-8780}
data=${BEXMOOR_LIVEOPS_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/bexmoor-liveops}
service=build/apps/bexmoor-liveops/bexmoor-liveops

case "${1:-}" in
  --liveops)
    shift
    exec "$service" --data-dir "$data" --port "$port" "$@" ;;
  --offline)
    shift
    exec build/apps/bexmoor/bexmoor "$@" ;;
esac

# Whether this checkout's service answers on $port: its /healthz names the instance id kept in
# its data folder.
answers() {
  local id theirs
  id=$(cat "$data/instance-id" 2>/dev/null || true)
  theirs=$(curl -fsS --max-time 1 -o /dev/null -D - "http://127.0.0.1:$port/healthz" 2>/dev/null |
    tr -d '\r' | sed -n 's/^[Xx]-[Ll]iveops-[Ii]nstance: //p')
  [ -n "$id" ] && [ "$theirs" = "$id" ]
}
# Whether anything at all holds $port.
taken() {
  ! python3 -c 'import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", int(sys.argv[1])))' \
    "$port" 2>/dev/null
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Whether the service on $port lets a page of origin $1 call the game's endpoints (a preflight).
allows_origin() {
  curl -fsS --max-time 1 -o /dev/null -D - -X OPTIONS -H "Origin: $1" -H "Access-Control-Request-Method: GET" \
    "http://127.0.0.1:$port/configapi/get/Bexmoor" 2>/dev/null | tr -d '\r' | grep -qix "access-control-allow-origin: $1"
}

started=""
stop_service() {
  if [ -n "$started" ] && kill -0 "$started" 2>/dev/null; then
    kill -TERM "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
  fi
}
trap stop_service EXIT

if answers && { [ "$web" = 0 ] || { [ "$lan" = 0 ] && allows_origin "$page_origin"; }; }; then
  echo "run.sh: this checkout's live-ops service already answers on 127.0.0.1:$port; the game uses it"
else
  if answers; then
    # Ours, but started for the desktop game (the browser would refuse the page every answer) or
    # bound to 127.0.0.1 only: the page gets one of its own (the running one holds its data folder).
    echo "run.sh: this checkout's live-ops service on $port does not serve $page_origin; starting one for the page"
    data=$data-web
    port=$(free_port)
  elif taken; then
    other=$port
    port=$(free_port)
    echo "run.sh: 127.0.0.1:$other is held by something other than the service of $data; starting ours on $port"
  fi
  origins=()
  [ "$web" = 1 ] && origins=(--allow-origin "http://127.0.0.1:$web_port" --allow-origin "http://localhost:$web_port")
  [ "$lan" = 1 ] && origins+=(--allow-origin "$page_origin" --bind 0.0.0.0)
  # shellcheck source=scripts/liveops-supervise.sh
  . scripts/liveops-supervise.sh
  supervise_service "$service" --data-dir "$data" --port "$port" "${origins[@]}" &
  started=$!
  for _ in $(seq 50); do
    answers && break
    if ! kill -0 "$started" 2>/dev/null; then
      started=""
      echo "run.sh: the live-ops service did not start; the game runs offline" >&2
      break
    fi
    sleep 0.1
  done
fi

base="http://$web_host:$port"
export BEXMOOR_CONFIG_DEVELOPMENT_URL=${BEXMOOR_CONFIG_DEVELOPMENT_URL:-$base/configapi/get/Bexmoor}
export BEXMOOR_CONFIG_PRODUCTION_URL=${BEXMOOR_CONFIG_PRODUCTION_URL:-$base/prodconfig/download/?projectIdent=Bexmoor}
export BEXMOOR_STATISTICS_URL=${BEXMOOR_STATISTICS_URL:-$base}
export BEXMOOR_REMOTE_LOG_URL=${BEXMOOR_REMOTE_LOG_URL:-$base}
if [ "$web" = 1 ]; then
  # The page takes the service's addresses as settings in its query (only when served from this
  # machine: a link from elsewhere cannot point a player's game at another server).
  query=""
  for pair in "ConfigDevelopmentUrl=$BEXMOOR_CONFIG_DEVELOPMENT_URL" "ConfigProductionUrl=$BEXMOOR_CONFIG_PRODUCTION_URL" \
    "StatisticsUrl=$BEXMOOR_STATISTICS_URL" "RemoteLogUrl=$BEXMOOR_REMOTE_LOG_URL"; do
    query+="${query:+&}setting=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$pair")"
  done
  echo "run.sh: play Bexmoor at $page_origin/?$query"
  echo "run.sh: (or at $page_origin/ without the live-ops service)"
  bind=127.0.0.1
  if [ "$lan" = 1 ]; then
    bind=0.0.0.0
    echo "run.sh: WARNING: --lan serves the game and the live-ops service to every machine on this network," >&2
    echo "run.sh: over plain HTTP (no offline copy, no tab lock: browsers keep those for HTTPS and localhost)." >&2
    echo "run.sh: Use it only on a network you trust, and stop it (Ctrl-C) when the phone is done." >&2
  fi
  status=0
  python3 tests/web/serve.py --dir build-web/game/site --port "$web_port" --host "$bind" || status=$?
  exit "$status"
fi
status=0
build/apps/bexmoor/bexmoor "$@" || status=$?
exit "$status"
