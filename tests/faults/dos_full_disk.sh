#!/usr/bin/env bash
# The DOS program on a full floppy under DOSBox: a target or an attachment
# that no longer fits ends the run (status 5, 4), with the file's message,
# and the attachment's name is not printed; the file written before stays.
# Usage: dos_full_disk.sh PCODEC16.COM
set -euo pipefail
program=$1
for tool in dosbox mformat mcopy; do
  command -v "$tool" >/dev/null || { echo "dos_full_disk.sh: $tool is not installed" >&2; exit 1; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/c"
cp "$program" "$root/c/PCODEC16.COM"
printf 'D:\\\r\n' > "$root/c/PCODEC16.INI"
printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[cpu]\ncycles=max\n' > "$root/dosbox.conf"

# A 360 KB floppy holding the files of a run, run.bat's runs on it, each
# writing its status to STATUS.TXT.
run() {
  rm -f "$root/floppy.img"
  mformat -C -f 360 -i "$root/floppy.img" ::
  local file
  for file in "$root"/files/*; do
    mcopy -i "$root/floppy.img" "$file" "::$(basename "$file")"
  done
  {
    printf 'PCODEC16.COM %s > OUT.TXT\r\n' "$1"
    for status in 6 5 4 2 1; do
      printf 'IF ERRORLEVEL %s GOTO s%s\r\n' "$status" "$status"
    done
    printf 'ECHO 0 > STATUS.TXT\r\nGOTO end\r\n'
    for status in 6 5 4 2 1; do
      printf ':s%s\r\nECHO %s > STATUS.TXT\r\nGOTO end\r\n' "$status" "$status"
    done
    printf ':end\r\n'
  } > "$root/c/RUN.BAT"
  rm -f "$root/c/OUT.TXT" "$root/c/STATUS.TXT"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$root timeout 120 \
    dosbox -conf "$root/dosbox.conf" -c "mount c $root/c" \
           -c "imgmount d $root/floppy.img -t floppy" -c "c:" -c "call RUN.BAT" -c "exit" \
           >/dev/null 2>&1
  status=$(tr -d ' \r\n' < "$root/c/STATUS.TXT")
  out=$(tr -d '\r' < "$root/c/OUT.TXT")
}

failures=0
expect() {   # what, status, text the output must hold, text it must not
  if [ "$status" != "$2" ] || [[ "$out" != *"$3"* ]] || { [ -n "$4" ] && [[ "$out" == *"$4"* ]]; }; then
    echo "FAILED: $1: status $status, output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

mkdir -p "$root/files"
# 200,000 bytes leave 161,792 free: their 270,000 characters of base64 don't fit.
head -c 200000 /dev/urandom > "$root/files/BIG.BIN"
run "e BIG.BIN OUT.B64"
expect "encoding into a target on a full disk" 5 "Can't write file [OUT.B64]" ""

# A mail of a small attachment, then one that doesn't fit beside the mail
# itself, then another.
rm -f "$root/files/"*
{
  printf 'Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=a.txt\r\n\r\nQUJD\r\n\r\n'
  printf 'Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=big.bin\r\n\r\n'
  head -c 170000 /dev/zero | base64 -w 76 | sed 's/$/\r/'
  printf '\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=c.txt\r\n\r\nREVG\r\n\r\n'
} > "$root/files/MAIL.EML"
run "d MAIL.EML"
expect "an attachment on a full disk" 4 "Can't write [D:\\big.bin]" "c.txt"
# The name of the file that failed is not printed as written.
if ! grep -qx 'a.txt' <<<"$out" || grep -qx 'big.bin' <<<"$out"; then
  echo "FAILED: the names printed around the failed attachment:"; echo "$out"
  failures=$((failures + 1))
fi
[ "$(mtype -i "$root/floppy.img" ::A.TXT)" = "ABC" ] || { echo "FAILED: a.txt not kept"; failures=$((failures + 1)); }
exit $((failures > 0))
