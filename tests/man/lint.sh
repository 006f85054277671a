#!/usr/bin/env bash
# Checks the manual page with mandoc's linter: any message at warning
# level or above fails the test. The page defaults to man/partcodec.8 of
# this checkout; another page may be given as the argument.
set -euo pipefail

page=${1:-"$(dirname "$0")/../../man/partcodec.8"}

if ! command -v mandoc >/dev/null 2>&1; then
  echo "lint.sh: mandoc is not installed (apt-get install mandoc)" >&2
  exit 1
fi
if [ ! -f "$page" ]; then
  echo "lint.sh: no manual page at $page" >&2
  exit 1
fi

status=0
messages=$(mandoc -Tlint -W warning "$page" 2>&1) || status=$?
if [ -n "$messages" ] || [ "$status" -ne 0 ]; then
  printf '%s\n' "$messages" >&2
  echo "lint.sh: mandoc -Tlint -W warning $page: status $status" >&2
  exit 1
fi
