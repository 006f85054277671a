#!/bin/sh
# From a shell, as a site's script does it: the Windows program (the
# argument), installed with its .ini in a folder whose name lies outside
# the ANSI code page, decodes a mail whose attachments carry such names;
# each name it prints, given back to mode e and to mode E with a target of
# that name, must encode the file it wrote.
set -eu
program=$1
export WINEDEBUG=-all LC_ALL=C.UTF-8
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# No blank: one would end the working directory in the .ini.
site="$root/Отчёт-日本"
mkdir -p "$site/cgi-bin" "$site/work"
cp "$program" "$site/cgi-bin/partcodec.exe"
printf '%s\\work\\\n' "$(winepath -w "$site")" > "$site/cgi-bin/partcodec.ini"

names='Отчёт.pdf
résumé.pdf
日本語.txt
smile 😀.txt'
{
    printf 'Content-Type: multipart/mixed; boundary="b"\n\n'
    printf '%s\n' "$names" | while IFS= read -r name; do
        printf -- '--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n'
        printf 'Content-Disposition: attachment; filename="%s"\n\n' "$name"
        printf 'bytes of %s' "$name" | base64 -w 76
    done
    printf -- '--b--\n'
} > "$site/work/mail.eml"

cd "$site/work"
run() { wine ../cgi-bin/partcodec.exe "$@" | tr -d '\r'; }
status=0
fail() { echo "$*"; status=1; }

run d mail.eml | tail -n +3 > printed.txt
[ "$(cat printed.txt)" = "$names" ] || fail "mode d printed: $(cat printed.txt)"
while IFS= read -r name; do
    wanted=$(printf 'bytes of %s' "$name" | base64 -w 76)
    [ "$(cat "$name")" = "bytes of $name" ] || fail "no file [$name] as written"
    got=$(run e "$name" | tail -n +3)
    [ "$got" = "$wanted" ] || fail "mode e [$name]: $got"
    run E "$name" "$name.b64" > /dev/null
    [ "$(tr -d '\r' < "$name.b64" | tail -n +5)" = "$wanted" ] \
        || fail "mode E into [$name.b64]: $(cat "$name.b64")"
done < printed.txt
exit $status
