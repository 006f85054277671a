#!/usr/bin/env bash
# The Debian package in a fresh Debian 12 root with Apache, nginx with
# fcgiwrap (started as on a system without systemd) and lighttpd, each set
# up as doc/deploy.md says: installed with apt, it serves the usage page, ?E+, ?d+
# and ?e+a%26b.txt through each server, and the bad queries give what
# doc/deploy.md's table says; a client on another address is refused under every
# URL form that reaches the program; after apt remove and after apt purge
# every server passes its configuration test and starts; purge leaves
# nothing of the package behind.
#   deb_test.sh DEB CACHE_DIR
# The root is made once by mmdebstrap from Debian's packages and kept as a
# tarball in CACHE_DIR; each run unpacks a fresh copy. The servers run in
# a network namespace of the test's own, on their default port 80; the
# other client sits in a second one, joined to it by a veth pair. Needs
# root.
set -euo pipefail
deb=$(readlink -f "$1")
cache=$(mkdir -p "$2" && readlink -f "$2")
[ -f "$deb" ] || { echo "no package $deb (tools/package makes it)"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "the package test needs root"; exit 1; }

tarball=$cache/bookworm-servers.tar
if [ ! -s "$tarball" ]; then
  # Services must not start inside: the test starts each server itself.
  mmdebstrap --variant=apt --include=apache2,nginx,fcgiwrap,spawn-fcgi,lighttpd \
    --customize-hook='printf "#!/bin/sh\nexit 101\n" > "$1/usr/sbin/policy-rc.d"; chmod 755 "$1/usr/sbin/policy-rc.d"' \
    --format=tar bookworm "$tarball.part"
  mv "$tarball.part" "$tarball"
fi

root=$(mktemp -d "$cache/root-XXXXXX")
srv=partcodec-srv-$$
cli=partcodec-cli-$$
srv_if=pcs$$
cli_if=pcc$$
srv_ip=198.18.7.1
cli_ip=198.18.7.2

# Every process in the servers' namespace is one this test started.
stop_servers() {
  local pids
  ip netns list | grep -q "^$srv\b" || return 0
  for _ in $(seq 50); do
    pids=$(ip netns pids "$srv")
    [ -z "$pids" ] && return 0
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
    sleep 0.1
  done
  pids=$(ip netns pids "$srv")
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
}
cleanup() {
  stop_servers
  ip netns del "$srv" 2>/dev/null || true
  ip netns del "$cli" 2>/dev/null || true
  for m in proc dev/pts dev; do
    mountpoint -q "$root/$m" && umount -l "$root/$m"
  done
  rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$tarball"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"

ip netns add "$srv"
ip netns add "$cli"
ip link add "$srv_if" type veth peer name "$cli_if"
ip link set "$srv_if" netns "$srv"
ip link set "$cli_if" netns "$cli"
ip -n "$srv" addr add "$srv_ip/30" dev "$srv_if"
ip -n "$cli" addr add "$cli_ip/30" dev "$cli_if"
ip -n "$srv" link set lo up
ip -n "$srv" link set "$srv_if" up
ip -n "$cli" link set lo up
ip -n "$cli" link set "$cli_if" up

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
in_servers() { ip netns exec "$srv" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

fail() { echo "FAIL: $*"; exit 1; }
snapshot() {   # every path of the root but the test's own, the logs and the servers' state
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/log \
     -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./run \
     -o -path ./var/lib/nginx \) -prune -o -print | sort)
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

# The other two servers as doc/deploy.md sets them up: the include line in the
# default site's server block, and lighty-enable-mod.
sed -i 's|^\(\s*server_name _;\)$|\1\n\tinclude snippets/partcodec.con[f];|' \
  "$root/etc/nginx/sites-available/default"
grep -q 'include snippets/partcodec.con\[f\];' "$root/etc/nginx/sites-available/default" \
  || fail "no place for the include line in nginx's default site"
in_root lighty-enable-mod partcodec >>"$cache/install.log" 2>&1 || fail "lighty-enable-mod partcodec"

# Each server: its configuration test, then started in the namespace.
configtest() {
  case $1 in
    apache) in_servers apache2ctl configtest ;;
    nginx) in_servers nginx -t ;;
    lighttpd) in_servers lighttpd -tt -f /etc/lighttpd/lighttpd.conf ;;
  esac >>"$cache/servers.log" 2>&1 || { cat "$cache/servers.log"; fail "$1: configuration test ($2)"; }
}
start_server() {   # server, when
  configtest "$1" "$2"
  case $1 in
    apache) in_servers apache2ctl start ;;
    nginx) in_servers /etc/init.d/fcgiwrap start && in_servers nginx ;;
    lighttpd) in_servers lighttpd -f /etc/lighttpd/lighttpd.conf ;;
  esac >>"$cache/servers.log" 2>&1 || { cat "$cache/servers.log"; fail "$1 does not start ($2)"; }
  for _ in $(seq 100); do
    ip netns exec "$srv" curl -s -o /dev/null http://127.0.0.1/ && return 0
    sleep 0.1
  done
  fail "$1 does not answer ($2)"
}

work=$root/var/lib/partcodec/work
printf 'hello' > "$work/order.dbf"
printf 'a and b' > "$work/a&b.txt"
printf 'Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename="x.txt"\n\nSGVsbG8sIHdvcmxk\n\n' \
  > "$work/mail.eml"
chown 33:33 "$work/order.dbf" "$work/a&b.txt" "$work/mail.eml"
url=http://127.0.0.1/cgi-bin/partcodec
usage_line='Syntax: http://domain/path/partcodec?[mode+]source[+target]'

get() {   # url: the status, the body into $root/tmp/body
  ip netns exec "$srv" curl -s -g -o "$root/tmp/body" -w '%{http_code}' "$1"
}
check() {   # server, query, status, the exact body expected (or "usage")
  local status shown=${2:0:60}
  status=$(get "$url$2")
  [ "$status" = "$3" ] || fail "$1: GET $shown answered $status, not $3"
  if [ "$4" = usage ]; then
    grep -qxF "$usage_line" "$root/tmp/body" || fail "$1: GET $shown gave no usage page"
  elif [ "$3" = 200 ]; then
    printf '%s' "$4" | cmp -s - "$root/tmp/body" || fail "$1: GET $shown gave: $(cat -A "$root/tmp/body")"
  fi
}
long_query=?e+$(head -c 9000 /dev/zero | tr '\0' a)

# The URL forms that reach the program, or would without the snippets;
# from another address every one is refused.
forms=(
  /cgi-bin/partcodec '/cgi-bin/partcodec?e+order.dbf' /cgi-bin/partcodec/ /cgi-bin/partcodec/x
  '/cgi-bin/partcodec/x?e+order.dbf' '/cgi-bin/partcodec%2F' '/cgi-bin/partcodec%2fx' '/cgi-bin//partcodec'
  '/cgi-bin/./partcodec' '/cgi-bin/%2e/partcodec' '/cgi-bin/x/../partcodec' '/cgi-bin/x/%2e%2e/partcodec/'
  '/cgi-bin/%70artcodec' '/cgi-bin%2Fpartcodec' '/cgi-bin/partcodec/.' '/cgi-bin/partcodec.ini'
)
check_other_address() {   # server
  local form status
  for form in "${forms[@]}"; do
    status=$(ip netns exec "$cli" curl -s --path-as-is -o "$root/tmp/body" -w '%{http_code}' \
             "http://$srv_ip$form")
    [ "$status" != 200 ] && ! grep -qF "$usage_line" "$root/tmp/body" \
      || fail "$1: $form from $cli_ip answered $status"
  done
}

for server in apache nginx lighttpd; do
  start_server "$server" "installed"
  check "$server" '' 200 usage
  check "$server" '?E+order.dbf' 200 $'Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\n\tfilename="order.dbf"\r\n\naGVsbG8=\n'
  check "$server" '?e+order.dbf+out.txt' 200 ''
  [ "$(cat "$work/out.txt")" = aGVsbG8= ] || fail "$server: the target out.txt holds: $(cat "$work/out.txt")"
  rm "$work/out.txt"
  check "$server" '?d+mail.eml' 200 $'x.txt\n'
  [ "$(cat "$work/x.txt")" = 'Hello, world' ] || fail "$server: the attachment x.txt holds: $(cat "$work/x.txt")"
  [ "$(stat -c %U "$work/x.txt")" = www-data ] || fail "$server: x.txt is not the web server's"
  rm "$work/x.txt"
  # Bad queries, as doc/deploy.md's table gives them. Apache puts a backslash in
  # front of "&" and cuts an argument at %00; the launcher passes no
  # arguments for a bad escape or %00; lighttpd refuses %00 itself and
  # turns a bad escape into %25, so the program gets the name as written.
  case $server in
    apache)
      check "$server" '?e+a%26b.txt' 200 ''
      check "$server" '?e+order.dbf%00x' 200 $'aGVsbG8=\n'
      check "$server" '?e+%zz' 200 '' ;;
    nginx)
      check "$server" '?e+a%26b.txt' 200 $'YSBhbmQgYg==\n'
      check "$server" '?e+order.dbf%00x' 200 usage
      check "$server" '?e+%zz' 200 usage ;;
    lighttpd)
      check "$server" '?e+a%26b.txt' 200 $'YSBhbmQgYg==\n'
      check "$server" '?e+order.dbf%00x' 400 -
      check "$server" '?e+%zz' 200 '' ;;
  esac
  check "$server" '?e+order.dbf=x' 200 usage
  case $server in
    apache|nginx) check "$server" "$long_query" 414 - ;;
    lighttpd) check "$server" "$long_query" 431 - ;;
  esac
  check_other_address "$server"
  stop_servers
done

# After remove and after purge, with doc/deploy.md's lines still in place, every
# server passes its configuration test and starts.
in_root apt-get remove -y -q partcodec >>"$cache/install.log" 2>&1 || fail "apt-get remove"
[ -f "$root/etc/partcodec/partcodec.ini" ] || fail "remove took the configuration"
[ ! -e "$root/usr/lib/cgi-bin/partcodec" ] || fail "remove left the program"
for server in apache nginx lighttpd; do
  start_server "$server" "removed"
  stop_servers
done
in_root apt-get purge -y -q partcodec >>"$cache/install.log" 2>&1 || fail "apt-get purge"
for server in apache nginx lighttpd; do
  start_server "$server" "purged"
  stop_servers
done

after=$(snapshot)
# What the test's own set-up made stays: lighttpd's cgi module, enabled
# with the snippet, and Apache's.
left=$(comm -13 <(echo "$before") <(echo "$after") \
       | grep -v '^\./etc/apache2/mods-enabled/cgid\?\.\(load\|conf\)$' \
       | grep -v '^\./var/lib/apache2' \
       | grep -v '^\./etc/lighttpd/conf-enabled/10-cgi\.conf$' || true)
[ -z "$left" ] || fail "purge left: $left"
echo "package test passed: Apache, nginx and lighttpd"
