#!/usr/bin/env bash
# The live-ops service as a cluster on this machine: one PostgreSQL (on a Unix socket in the
# cluster's folder), N service nodes on 127.0.0.1 and Debian's haproxy in front of them, which
# spreads requests round-robin, checks /healthz every half second and passes the client's
# address on (X-Forwarded-For, trusted by the nodes from 127.0.0.1 only).
#
#   scripts/liveops-cluster.sh start DIR [NODES] [PORT]   # NODES=3, PORT=8790 (0: a free one)
#   scripts/liveops-cluster.sh stop DIR
#   scripts/liveops-cluster.sh kill-node DIR N             # SIGKILL, as a crash
#   scripts/liveops-cluster.sh start-node DIR N
#   scripts/liveops-cluster.sh restart-db DIR              # PostgreSQL stopped at once and started
#
# DIR/cluster.env then holds BALANCER_PORT, NODE_PORTS, STORE (the libpq location the nodes
# use), PGDIR (the database's folder, in /tmp) and haproxy's id; DIR/node-N.log and
# DIR/haproxy.log hold the output. Each node keeps
# its data folder (the dashboard token) in DIR/node-N; the token printed by node 1 is good on
# every node (they share the token file through DIR/token).
# BEXMOOR_LIVEOPS_ARGS adds options to every node, BEXMOOR_CLUSTER_DB_OPTIONS to PostgreSQL
# (such as "-c synchronous_commit=off" for a measurement). Needs: postgresql, haproxy (scripts/setup.sh
# installs both) and a built service.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
service=${BEXMOOR_LIVEOPS_BIN:-$here/build/apps/bexmoor-liveops/bexmoor-liveops}

die() { echo "liveops-cluster: $*" >&2; exit 1; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
pg_bin() {
  local d
  for d in /usr/lib/postgresql/*/bin; do [ -x "$d/pg_ctl" ] && { echo "$d"; return; }; done
  die "PostgreSQL is not installed (apt-get install postgresql)"
}
# PostgreSQL refuses to run as root: it runs as nobody then.
as_db() { if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { sed -n '2,20p' "${BASH_SOURCE[0]}"; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
env_file=$dir/cluster.env
# shellcheck disable=SC1090
[ -f "$env_file" ] && . "$env_file"

save_env() {
  {
    echo "BALANCER_PORT=$BALANCER_PORT"
    echo "NODE_PORTS=\"$NODE_PORTS\""
    echo "STORE=\"$STORE\""
    echo "HAPROXY_PID=${HAPROXY_PID:-}"
    echo "PGDIR=$PGDIR"
  } >"$env_file"
}

node_port() { echo "$NODE_PORTS" | cut -d' ' -f"$1"; }

# The database lives in a folder of its own in /tmp (the server's user must reach it, and the
# path of its socket must stay short).
start_db() {
  local bin
  bin=$(pg_bin)
  if [ ! -d "$PGDIR/data" ]; then
    [ "$(id -u)" = 0 ] && chown nobody "$PGDIR"
    as_db "$bin/initdb" -D "$PGDIR/data" -A trust -U postgres -E UTF8 >"$dir/initdb.log" 2>&1 ||
      die "initdb failed: $(tail -3 "$dir/initdb.log")"
  fi
  as_db "$bin/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/server.log" -w -t 30 \
    -o "-c listen_addresses='' -k $PGDIR -c max_connections=200 ${BEXMOOR_CLUSTER_DB_OPTIONS:-}" start >/dev/null ||
    die "PostgreSQL did not start: $(tail -3 "$PGDIR/server.log")"
  as_db "$bin/createdb" -h "$PGDIR" -U postgres liveops 2>/dev/null || true
}

stop_db() {
  local bin
  bin=$(pg_bin)
  if [ -f "$PGDIR/data/postmaster.pid" ]; then
    as_db "$bin/pg_ctl" -D "$PGDIR/data" -m "${1:-fast}" -w stop >/dev/null || true
  fi
}

start_node() {
  local n=$1 port
  port=$(node_port "$n")
  mkdir -p "$dir/node-$n"
  chmod 700 "$dir/node-$n"
  # One dashboard token for the cluster: every node reads the hash node 1 made.
  [ -f "$dir/token.sha256" ] && cp "$dir/token.sha256" "$dir/node-$n/dashboard-token.sha256"
  # shellcheck disable=SC2086
  "$service" --data-dir "$dir/node-$n" --port "$port" --store "$STORE" --trusted-proxy 127.0.0.1 \
    ${BEXMOOR_LIVEOPS_ARGS:-} >>"$dir/node-$n.log" 2>&1 &
  echo $! >"$dir/node-$n.pid"
  for _ in $(seq 100); do
    grep -q "liveops: serving" "$dir/node-$n.log" 2>/dev/null && break
    kill -0 "$(cat "$dir/node-$n.pid")" 2>/dev/null || die "node $n did not start: $(tail -3 "$dir/node-$n.log")"
    sleep 0.1
  done
  [ -f "$dir/token.sha256" ] || cp "$dir/node-$n/dashboard-token.sha256" "$dir/token.sha256"
}

start_balancer() {
  command -v haproxy >/dev/null || die "haproxy is not installed (apt-get install haproxy)"
  {
    cat <<EOF
global
  maxconn 4096
defaults
  mode http
  option forwardfor
  timeout connect 2s
  timeout client 30s
  timeout server 30s
  timeout http-request 10s
  timeout http-keep-alive 5s
  retries 2
  option redispatch
frontend liveops
  bind 127.0.0.1:$BALANCER_PORT
  default_backend nodes
backend nodes
  balance roundrobin
  option httpchk GET /healthz
  http-check expect status 200
  default-server inter 500ms fall 2 rise 1
EOF
    local n=1 port
    for port in $NODE_PORTS; do
      echo "  server node$n 127.0.0.1:$port check"
      n=$((n + 1))
    done
  } >"$dir/haproxy.cfg"
  haproxy -f "$dir/haproxy.cfg" -c -q || die "haproxy refuses $dir/haproxy.cfg"
  haproxy -f "$dir/haproxy.cfg" -db >"$dir/haproxy.log" 2>&1 &
  HAPROXY_PID=$!
  for _ in $(seq 100); do
    curl -fsS --max-time 1 "http://127.0.0.1:$BALANCER_PORT/healthz" >/dev/null 2>&1 && return
    kill -0 "$HAPROXY_PID" 2>/dev/null || die "haproxy ended: $(tail -3 "$dir/haproxy.log")"
    sleep 0.1
  done
  die "nothing answers through the balancer on 127.0.0.1:$BALANCER_PORT"
}

case "$cmd" in
  start)
    nodes=${3:-3}
    BALANCER_PORT=${4:-8790}
    [ "$BALANCER_PORT" = 0 ] && BALANCER_PORT=$(free_port)
    NODE_PORTS=""
    for _ in $(seq "$nodes"); do NODE_PORTS="$NODE_PORTS${NODE_PORTS:+ }$(free_port)"; done
    PGDIR=$(mktemp -d /tmp/bexmoor-cluster-pg-XXXXXX)
    STORE="pg:host=$PGDIR user=postgres dbname=liveops"
    start_db
    save_env
    for n in $(seq "$nodes"); do start_node "$n"; done
    start_balancer
    save_env
    echo "liveops-cluster: $nodes nodes ($NODE_PORTS) behind http://127.0.0.1:$BALANCER_PORT/"
    grep -h "dashboard token" "$dir"/node-*.log | head -1 || true
    ;;
  stop)
    [ -n "${HAPROXY_PID:-}" ] && kill "$HAPROXY_PID" 2>/dev/null || true
    for f in "$dir"/node-*.pid; do
      [ -f "$f" ] && kill -TERM "$(cat "$f")" 2>/dev/null || true
      rm -f "$f"
    done
    sleep 0.3
    stop_db fast
    case "${PGDIR:-}" in /tmp/bexmoor-cluster-pg-*) rm -rf "$PGDIR" ;; esac
    ;;
  kill-node)
    kill -KILL "$(cat "$dir/node-$3.pid")"
    ;;
  start-node)
    start_node "$3"
    ;;
  restart-db)
    stop_db immediate
    start_db
    ;;
  *) die "unknown command '$cmd'" ;;
esac
