# Starts and stops a private PulseAudio server with a null sink (sourced by test.sh).
start_null_sink() {
  command -v pulseaudio >/dev/null || return 0
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/zarnok-pulse.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  if pulseaudio --daemonize --exit-idle-time=-1 -n --disallow-exit \
      --load=module-null-sink --load=module-native-protocol-unix \
      --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" 2>/dev/null; then
    export ZARNOK_NULL_SINK=1
    echo "PulseAudio null sink running for the sound tests"
  else
    echo "note: no PulseAudio null sink; the real-sink sound test is skipped" >&2
  fi
}

stop_null_sink() {
  if [ -n "${XDG_RUNTIME_DIR:-}" ] && command -v pulseaudio >/dev/null; then
    pulseaudio --kill 2>/dev/null || true
    rm -rf "$XDG_RUNTIME_DIR"
  fi
}
