#!/usr/bin/env bash
# The installed program makes a key with a self-signed certificate as a user does: open the
# page from the menu, type a common name, press the PEM button, name the file in the save
# dialog; the files it writes must satisfy certtool and openssl.
set -euo pipefail
source "$(dirname "$0")/../support/installed_program.sh"
install_program "$1"
export out="$work/out"
mkdir -p "$out"
export driver="$(cd "$(dirname "$0")" && pwd)/installed_pages_driver.py"
# A session bus of its own: no file manager of this machine is asked to show anything.
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -euo pipefail -c '
  # The accessibility bus runs before the program starts, so the program shows itself on it.
  /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0)"
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" & pid=$!
  trap "kill $pid 2>/dev/null && wait $pid 2>/dev/null; true" EXIT
  /usr/bin/python3 "$driver" "$out/e2e"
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
