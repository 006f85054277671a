#!/usr/bin/env bash
# The Windows and DOS archives, unpacked as a user would: names, CR LF line
# ends and the example .ini as shipped; then each program, with its .ini
# pointed at a folder of the test's own, encodes a file exactly as the
# Linux program does (text-stream line ends aside).
#   archives_test.sh DIST_DIR LINUX_PROGRAM WINEPREFIX
set -euo pipefail
dist=$(readlink -f "$1")
linux=$(readlink -f "$2")
export WINEPREFIX=$3 WINEDEBUG=-all
version=$(ls "$dist" | sed -n 's/^partcodec-\(.*\)-win32\.zip$/\1/p')
[ -n "$version" ] || { echo "no Windows archive in $dist (tools/package makes it)"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
names() { unzip -Z1 "$1" | sort | tr '\n' ' '; }
# Every line of a text file ends in CR LF, the last one too.
crlf_only() { [ "$(tr -cd '\n' < "$1" | wc -c)" = "$(grep -c $'\r$' "$1")" ] && [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ]; }

# What the Linux program prints for "E hello.txt", with CR LF for LF.
mkdir -p "$tmp/linux/work"
cp "$linux" "$tmp/linux/partcodec"
echo "$tmp/linux/work/" > "$tmp/linux/partcodec.ini"
printf 'hello from the archive test\n' > "$tmp/linux/work/hello.txt"
"$tmp/linux/partcodec" E hello.txt > "$tmp/linux.out" || [ $? -eq 1 ]
sed 's/$/\r/' "$tmp/linux.out" > "$tmp/expected.out"

# Windows.
win=$dist/partcodec-$version-win32.zip
[ "$(names "$win")" = "README.txt partcodec.exe partcodec.ini " ] || fail "Windows archive holds: $(names "$win")"
mkdir -p "$tmp/win/work"
unzip -q "$win" -d "$tmp/win"
crlf_only "$tmp/win/partcodec.ini" || fail "partcodec.ini has lines without CR LF"
crlf_only "$tmp/win/README.txt" || fail "README.txt has lines without CR LF"
[ "$(cat "$tmp/win/partcodec.ini")" = $'C:\\partcodec\\work\\\r' ] || fail "partcodec.ini: $(cat -A "$tmp/win/partcodec.ini")"
grep -q "$version" "$tmp/win/README.txt" || fail "README.txt does not name version $version"
printf 'Z:%s\\work\\\r\n' "$(echo "$tmp/win" | tr / '\\')" > "$tmp/win/partcodec.ini"
cp "$tmp/linux/work/hello.txt" "$tmp/win/work/"
(cd "$tmp/win/work" && wine "$tmp/win/partcodec.exe" E hello.txt > "$tmp/win.out") || [ $? -eq 1 ]
cmp "$tmp/expected.out" "$tmp/win.out" || fail "partcodec.exe printed: $(cat -A "$tmp/win.out")"

# DOS.
dos=$dist/PCODEC16.ZIP
[ "$(names "$dos")" = "PCODEC16.COM PCODEC16.INI README.TXT " ] || fail "DOS archive holds: $(names "$dos")"
mkdir -p "$tmp/dos/WORK" "$tmp/home"
unzip -q "$dos" -d "$tmp/dos"
crlf_only "$tmp/dos/PCODEC16.INI" || fail "PCODEC16.INI has lines without CR LF"
crlf_only "$tmp/dos/README.TXT" || fail "README.TXT has lines without CR LF"
[ "$(cat "$tmp/dos/PCODEC16.INI")" = $'C:\\PCODEC\\WORK\\\r' ] || fail "PCODEC16.INI: $(cat -A "$tmp/dos/PCODEC16.INI")"
printf 'C:\\WORK\\\r\n' > "$tmp/dos/PCODEC16.INI"
cp "$tmp/linux/work/hello.txt" "$tmp/dos/WORK/HELLO.TXT"
sed 's/hello\.txt/HELLO.TXT/' "$tmp/expected.out" > "$tmp/expected-dos.out"
printf 'PCODEC16.COM E HELLO.TXT > OUT.TXT\r\n' > "$tmp/dos/RUN.BAT"
printf '[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[cpu]\ncycles=max\n' > "$tmp/dosbox.conf"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$tmp/home timeout 60 \
  dosbox -conf "$tmp/dosbox.conf" -c "mount c $tmp/dos" -c c: -c "call RUN.BAT" -c exit \
  > "$tmp/dosbox.log" 2>&1 || fail "DOSBox: $(tail -5 "$tmp/dosbox.log")"
cmp "$tmp/expected-dos.out" "$tmp/dos/OUT.TXT" || fail "PCODEC16.COM printed: $(cat -A "$tmp/dos/OUT.TXT")"
echo "archives test passed"
