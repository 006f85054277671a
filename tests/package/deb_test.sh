#!/usr/bin/env bash
# The Debian package in a fresh Debian 12 root with Apache: installed with
# apt, it serves the usage page, ?e+, ?E+ and ?d+ at once, the files land
# in /var/lib/partcodec/work/, and apt-get purge leaves nothing of it.
#   deb_test.sh DEB CACHE_DIR
# The root is made once by mmdebstrap from Debian's packages and kept as a
# tarball in CACHE_DIR; each run unpacks a fresh copy. Needs root.
set -euo pipefail
deb=$(readlink -f "$1")
cache=$(mkdir -p "$2" && readlink -f "$2")
[ -f "$deb" ] || { echo "no package $deb (tools/package makes it)"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "the package test needs root"; exit 1; }

tarball=$cache/bookworm-apache2.tar
if [ ! -s "$tarball" ]; then
  # Services must not start inside: the test starts Apache itself.
  mmdebstrap --variant=apt --include=apache2 \
    --customize-hook='printf "#!/bin/sh\nexit 101\n" > "$1/usr/sbin/policy-rc.d"; chmod 755 "$1/usr/sbin/policy-rc.d"' \
    --format=tar bookworm "$tarball.part"
  mv "$tarball.part" "$tarball"
fi

root=$(mktemp -d "$cache/root-XXXXXX")
port=
cleanup() {
  if [ -f "$root/run/apache2/apache2.pid" ]; then
    kill "$(cat "$root/run/apache2/apache2.pid")" 2>/dev/null || true
    sleep 1
  fi
  for m in proc dev/pts dev; do
    mountpoint -q "$root/$m" && umount -l "$root/$m"
  done
  rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$tarball"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

fail() { echo "FAIL: $*"; exit 1; }
snapshot() {   # every path of the root but the test's own and the logs
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/log \
     -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./run \) -prune \
     -o -print | sort)
}
before=$(snapshot)

cp "$deb" "$root/tmp/"
in_root apt-get install -y -q "/tmp/$(basename "$deb")" >"$cache/install.log" 2>&1 \
  || { cat "$cache/install.log"; fail "apt-get install"; }

# What the package put in place.
[ -x "$root/usr/lib/cgi-bin/partcodec" ] || fail "no /usr/lib/cgi-bin/partcodec"
[ "$(readlink "$root/usr/lib/cgi-bin/partcodec.ini")" = /etc/partcodec/partcodec.ini ] \
  || fail "partcodec.ini beside the program is no link to /etc/partcodec/partcodec.ini"
grep -qx /etc/partcodec/partcodec.ini "$root/var/lib/dpkg/info/partcodec.conffiles" \
  || fail "the configuration is no conffile"
[ "$(stat -c '%U:%G %a' "$root/var/lib/partcodec/work")" = "www-data:www-data 750" ] \
  || fail "working directory: $(stat -c '%U:%G %a' "$root/var/lib/partcodec/work")"
[ -e "$root/etc/apache2/conf-enabled/partcodec.conf" ] || fail "the Apache snippet is not enabled"
ls "$root/etc/apache2/mods-enabled/" | grep -q '^cgid\?\.load$' || fail "no CGI module enabled"
[ -f "$root/usr/share/man/man8/partcodec.8.gz" ] || fail "no manual page"
[ -x "$root/usr/lib/partcodec/partcodec-launcher" ] || fail "no launcher"
[ -f "$root/etc/nginx/snippets/partcodec.conf" ] || fail "no nginx snippet"
[ -f "$root/etc/lighttpd/conf-available/50-partcodec.conf" ] || fail "no lighttpd snippet"
# The launcher starts the packaged program with the query's arguments.
printf 'hi' > "$root/var/lib/partcodec/work/q.txt"
[ "$(in_root env QUERY_STRING=e+q.txt /usr/lib/partcodec/partcodec-launcher | tail -n +3)" = aGk= ] \
  || fail "the launcher does not start /usr/lib/cgi-bin/partcodec"
rm "$root/var/lib/partcodec/work/q.txt"

# Apache as the package leaves it, on a free port of 127.0.0.1.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'Listen 127.0.0.1:%s\n' "$port" > "$root/etc/apache2/ports.conf"
in_root apache2ctl start || fail "Apache does not start"
url=http://127.0.0.1:$port/cgi-bin/partcodec
for _ in $(seq 50); do curl -s -o /dev/null "$url" && break; sleep 0.2; done

work=$root/var/lib/partcodec/work
printf 'hello' > "$work/order.dbf"
printf 'Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename="x.txt"\n\nSGVsbG8sIHdvcmxk\n\n' \
  > "$work/mail.eml"
chown 33:33 "$work/order.dbf" "$work/mail.eml"

check() {   # query, the exact body expected
  local status
  status=$(curl -s -o "$root/tmp/body" -w '%{http_code}' "$url$1")
  [ "$status" = 200 ] || fail "GET $1 answered $status"
  printf '%s' "$2" | cmp -s - "$root/tmp/body" || fail "GET $1 gave: $(cat -A "$root/tmp/body")"
}
curl -s "$url" | grep -q '^Syntax: http://domain/path/partcodec?\[mode+\]source\[+target\]$' \
  || fail "no usage page"
check '?e+order.dbf' $'aGVsbG8=\n'
check '?E+order.dbf' $'Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\n\tfilename="order.dbf"\r\n\naGVsbG8=\n'
check '?e+order.dbf+out.txt' ''
[ "$(cat "$work/out.txt")" = aGVsbG8= ] || fail "the target out.txt holds: $(cat "$work/out.txt")"
check '?d+mail.eml' $'x.txt\n'
[ "$(cat "$work/x.txt")" = 'Hello, world' ] || fail "the attachment x.txt holds: $(cat "$work/x.txt")"
[ "$(stat -c %U "$work/x.txt")" = www-data ] || fail "x.txt is not the web server's"

in_root apache2ctl stop
sleep 1

# remove keeps the configuration; purge leaves nothing.
in_root apt-get remove -y -q partcodec >>"$cache/install.log" 2>&1 || fail "apt-get remove"
[ -f "$root/etc/partcodec/partcodec.ini" ] || fail "remove took the configuration"
[ ! -e "$root/usr/lib/cgi-bin/partcodec" ] || fail "remove left the program"
in_root apt-get purge -y -q partcodec >>"$cache/install.log" 2>&1 || fail "apt-get purge"
after=$(snapshot)
left=$(comm -13 <(echo "$before") <(echo "$after") | grep -v '^\./etc/apache2/mods-enabled/cgid\?\.\(load\|conf\)$' \
       | grep -v '^\./var/lib/apache2' || true)
[ -z "$left" ] || fail "purge left: $left"
echo "package test passed on port $port"
