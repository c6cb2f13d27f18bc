#!/bin/sh
# Runs a test program under a fresh Xvfb display. Starting Xvfb can lose a race for a display number
# against another X server starting at the same moment: when the program never ran, try again.
for attempt in 1 2 3; do
  output=$(xvfb-run -a -s "-screen 0 1024x768x24" "$@" 2>&1)
  status=$?
  case "$output" in
    *"Running main()"*) printf '%s\n' "$output"; exit $status ;;
  esac
  printf 'Xvfb did not start (attempt %s): %s\n' "$attempt" "$output" >&2
  sleep 1
done
exit 1
