#!/bin/sh
# Runs the Windows naming probe (the argument) under Wine in a fresh
# folder and checks that each UTF-8 name it opened appears under that name
# on this side, holding that name, and nothing else.
set -e
probe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/sub"
# Latin, CJK, Greek and a character beyond the BMP (a UTF-16 pair).
printf 'na\303\257ve r\303\251sum\303\251.txt\n\346\227\245\346\234\254\350\252\236.txt\n\316\225\316\273\316\273\316\267\316\275\316\271\316\272\316\254\nsmile \360\237\230\200.txt\n' \
    > "$dir/names.txt"
(cd "$dir" && wine "$probe")
status=0
while IFS= read -r name; do
    if [ ! -f "$dir/sub/$name" ] || [ "$(cat "$dir/sub/$name")" != "$name" ]; then
        echo "no file [$name] holding its name"
        status=1
    fi
done < "$dir/names.txt"
if [ "$(ls "$dir/sub" | wc -l)" -ne "$(wc -l < "$dir/names.txt")" ]; then
    echo "other files written"
    status=1
fi
[ $status -eq 0 ] || ls "$dir/sub"
exit $status
