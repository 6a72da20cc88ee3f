#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What fotarel-cli prints and returns for its own options, exactly: one message in its own
# form on standard error (nothing from getopt besides), nothing on standard output, status 2.
# Usage: usage_messages_test.sh FOTAREL_CLI VERSION
set -uo pipefail
cli=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/in" "$scratch/out"

fail=0
check() {  # name, expected status, expected stdout, expected stderr, arguments...
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  "$cli" "$@" >"$scratch/stdout" 2>"$scratch/stderr"
  local got=$?
  local gotOut gotErr
  gotOut=$(<"$scratch/stdout") gotErr=$(<"$scratch/stderr")
  if [[ $got != "$status" || $gotOut != "$out" || $gotErr != "$err" ]]; then
    printf '%s: status %s, stdout:\n%s\nstderr:\n%s\n' "$name" "$got" "$gotOut" "$gotErr" >&2
    fail=1
  fi
}
try=$'\nTry \'fotarel-cli --help\'.'

licence="fotarel-cli $version
Copyright (C) 2026 Brenlow
License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law."
check "version" 0 "$licence" "" --version
check "version, abbreviated" 0 "$licence" "" --vers
check "unknown option" 2 "" "fotarel-cli: --colour: unknown option$try" "$scratch/in" --colour
check "unknown letter" 2 "" "fotarel-cli: -x: unknown option$try" -x "$scratch/in" "$scratch/out"
check "ambiguous" 2 "" "fotarel-cli: --su: ambiguous, could be --suffix, --subtract$try" --su 1 a b
check "value missing" 2 "" "fotarel-cli: --pieces: a value is missing$try" a b --pieces
check "value for a flag" 2 "" "fotarel-cli: --fallback: takes no value$try" --fallback=1 a b
check "pieces out of order" 2 "" \
  "fotarel-cli: --pieces: 'dash1' after 'name'; the order is prefix,year,month,day,dash1,hour,minute,second,subsec,hundredths,dash2,name,number,model,event,suffix$try" \
  --pieces=year,name,dash1 a b
check "help first" 0 "$("$cli" --help)" "" -h
# The run itself, with a value after "=" and the folders after the options: nothing listed.
check "a run" 0 "" "You have selected a folder with no valid files. Change the file extension preference or change the folder." \
  -n --pieces=year,name "$scratch/in" "$scratch/out"
# Text that cannot be written is an error, said as coreutils' programs say it.
for option in --help --version; do
  "$cli" "$option" >/dev/full 2>"$scratch/stderr"
  got=$?
  if [[ $got != 1 || $(<"$scratch/stderr") != "fotarel-cli: write error: No space left on device" ]]; then
    printf '%s into a full device: status %s, stderr:\n%s\n' "$option" "$got" "$(<"$scratch/stderr")" >&2
    fail=1
  fi
done
exit $fail
