# Sourced by the screenshot scripts: a private Xvfb display unless DISPLAY is set already, and
# software GL, so that the pictures are the same on every machine. Xvfb picks a free display number
# itself (-displayfd), so that two of these scripts can run at once. The caller's EXIT trap calls
# stop_private_display.
xvfb_pid=""
stop_private_display() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
if [ -z "${DISPLAY:-}" ]; then
  display_fifo="$(mktemp -u)"
  mkfifo "$display_fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r display_number <"$display_fifo"
  rm -f "$display_fifo"
  export DISPLAY=":$display_number"
fi
export LIBGL_ALWAYS_SOFTWARE=1
