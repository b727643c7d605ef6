#!/usr/bin/env bash
# The installed program makes a key with a self-signed certificate as a user does: open the
# page from the menu, type a common name, press the PEM button, name the file in the save
# dialog; the files it writes must satisfy certtool and openssl.
set -euo pipefail
source "$(dirname "$0")/../support/installed_program.sh"
install_program "$1"
export out="$work/out"
mkdir -p "$out"
# No session bus, so no file manager of this machine is asked to show anything.
unset DBUS_SESSION_BUS_ADDRESS

xvfb-run -a -s "-screen 0 1600x1000x24" bash -euo pipefail -c '
  pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o "#[0-9A-F]*"; }
  # Waits, at most 30 seconds, for the screen to change at a point.
  wait_change() {
    local before=$3
    for _ in $(seq 300); do
      [ "$(pixel "$1" "$2")" != "$before" ] && return 0
      sleep 0.1
    done
    echo "nothing changed at $1,$2"; exit 1
  }
  wait_file() {
    for _ in $(seq 600); do [ -e "$1" ] && return 0; sleep 0.1; done
    echo "$1 was not written"; exit 1
  }

  "$program" & pid=$!
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "^Varnholt Zintrel$" | head -1)
  xdotool windowmove --sync "$id" 0 0
  xdotool windowsize --sync "$id" 1500 950
  # The generate button of the page, once it is there; it changes as it is enabled.
  button_x=300 button_y=540
  before=$(pixel $button_x $button_y)
  xdotool mousemove --window "$id" 100 200 click 1
  wait_change $button_x $button_y "$before"

  # The page puts the focus on the common name.
  before=$(pixel $button_x $button_y)
  xdotool type --delay 30 "e2e.example"
  wait_change $button_x $button_y "$before"
  xdotool mousemove --window "$id" $button_x $button_y click 1

  dialog=$(timeout 30 xdotool search --sync --onlyvisible --name "^Save As$" | head -1)
  xdotool windowactivate --sync "$dialog" 2> /dev/null || true
  xdotool type --delay 20 "$out/e2e"
  xdotool key Return
  wait_file "$out/e2e.crt"
  wait_file "$out/e2e.key"

  width=$(xdotool getwindowgeometry --shell "$id" | sed -n "s/^WIDTH=//p")
  xdotool mousemove --window "$id" $((width - 20)) 16 click 1
  wait "$pid"
'

info=$(certtool -i --infile "$out/e2e.crt")
grep -q "Subject: CN=e2e.example" <<< "$info" || { echo "$info"; echo "the common name is not the subject"; exit 1; }
grep -q "DNSname: e2e.example" <<< "$info" || { echo "$info"; echo "the common name is no alternative name"; exit 1; }
! grep -qi "illegal" <<< "$info" || { echo "$info"; exit 1; }
openssl verify -x509_strict -CAfile "$out/e2e.crt" "$out/e2e.crt" > /dev/null
head -1 "$out/e2e.key" | grep -q "^-----BEGIN PRIVATE KEY-----$" || { echo "not an unencrypted PKCS#8 key"; exit 1; }
[ "$(stat -c %a "$out/e2e.key")" = 600 ] || { echo "the key is readable by others"; exit 1; }
[ "$(openssl x509 -in "$out/e2e.crt" -noout -pubkey)" = "$(openssl pkey -in "$out/e2e.key" -pubout)" ] ||
  { echo "the key is not the certificate's"; exit 1; }
echo "the installed program wrote a certificate and its key that certtool and openssl accept"
