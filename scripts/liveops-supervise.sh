# Sourced by run.sh (and its test): keeps the live-ops service running.
#
#   supervise_service PROGRAM ARGS... &   # starts it, and again whenever it dies
#   kill -TERM $!                         # stops the service and the supervision
#
# A service that dies is started again after half a second and run.sh says so on its error
# output. One that fails within two seconds of its start three times running (a port in use,
# a database another service holds) is given up, and the supervisor ends with its status.

supervise_service() {
  local child="" status=0 began fails=0
  trap '[ -n "$child" ] && kill -TERM "$child" 2>/dev/null; [ -n "$child" ] && wait "$child" 2>/dev/null; exit 0' TERM INT
  while :; do
    began=$SECONDS
    "$@" &
    child=$!
    status=0
    wait "$child" || status=$?
    child=""
    if [ $((SECONDS - began)) -lt 2 ]; then fails=$((fails + 1)); else fails=0; fi
    if [ "$fails" -ge 3 ]; then
      echo "run.sh: the live-ops service keeps ending at its start (status $status); not starting it again" >&2
      exit "$status"
    fi
    echo "run.sh: the live-ops service ended (status $status); starting it again" >&2
    sleep 0.5
  done
}
