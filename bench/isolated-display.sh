# Sourced by the whole-program benchmarks: a work folder removed at exit, the processes
# started (ended at exit), a private Xvfb of 1920x1080 and a private session bus, and
# `isolated`, the command prefix that runs a program with nothing of this machine's user
# or system reachable (as the whole-saver tests build it): no system bus, settings in
# memory, temporary XDG folders, the fakesink audio sink and the private display.
# Expects `bench_name` (the prefix of its messages).

work="$(mktemp -d "${TMPDIR:-/tmp}/$bench_name.XXXXXX")"
# The processes this script started and has not yet waited for, by id.
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
forget() { # PID: waited for, so that its id is never signalled again
  local kept=() pid
  for pid in "${started[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  started=("${kept[@]}")
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# --- A private X server (its own display number, no TCP) and a private session bus.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>"$work/dbus.log" &
started+=($!)
for _ in $(seq 100); do
  if grep -q . "$work/display" 2>/dev/null && grep -q . "$work/bus" 2>/dev/null; then break; fi
  sleep 0.1
done
display=":$(head -n1 "$work/display")"
bus="$(head -n1 "$work/bus")"
[ "$display" != ":" ] || { echo "$bench_name: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
[ -n "$bus" ] || { echo "$bench_name: dbus-daemon did not start: $(cat "$work/dbus.log")" >&2; exit 1; }

# --- The environment: nothing of this machine's user or system is reachable.
home="$work/home"
runtime="$work/runtime"
mkdir -p "$home/config" "$home/data" "$home/shared" "$home/cache" "$runtime"
chmod 700 "$runtime"
no_bus="unix:path=/nonexistent"
environment=(
  "DBUS_SYSTEM_BUS_ADDRESS=$no_bus"
  "DBUS_SESSION_BUS_ADDRESS=$bus"
  "GSETTINGS_BACKEND=memory"
  "XDG_CONFIG_HOME=$home/config"
  "XDG_DATA_HOME=$home/data"
  "XDG_DATA_DIRS=$home/shared"
  "XDG_CACHE_HOME=$home/cache"
  "XDG_RUNTIME_DIR=$runtime"
  "LUMO_BRIVANE_AUDIO_SINK=fakesink"
  "DISPLAY=$display"
)
for variable in "${environment[@]}"; do
  name="${variable%%=*}" value="${variable#*=}"
  problem=""
  if [ -z "$value" ]; then problem="$name is not set"; fi
  case "$name" in
    XDG_*) [[ "$value" == "$home"* || "$value" == "$runtime" ]] || problem="$variable is no folder of the bench" ;;
    DBUS_*) [[ "$value" == "$no_bus" || "$value" == "$bus" ]] || problem="$variable is no bus of the bench" ;;
  esac
  [ -z "$problem" ] || { echo "$bench_name: $problem" >&2; exit 1; }
done
# A command, not a function: started in the background, the process is then the program
# itself (env execs it), so that its id is the one SIGTERM goes to.
isolated=(env -u SDL_VIDEODRIVER "${environment[@]}")

