# Sourced: start_private_xvfb starts an Xvfb server on the first free display
# number from :90, sets `display` (":N") and `xvfb` (its process), and waits
# until it takes connections. The caller stops it (kill "$xvfb").
start_private_xvfb() {
  display=""
  local number
  for number in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || { display=":$number"; break; }
  done
  [ -n "$display" ] || { echo "no free X display number" >&2; return 1; }
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
}
