#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed manual page, rendered by man as a reader sees it, describes every option that
# --help shows, under the program's name and version, and renders without a warning.
# Usage: man_page_test.sh MAN FOTAREL_CLI PAGE
set -euo pipefail
man=$1 cli=$2 page=$3

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
rendered=$(MANWIDTH=100 "$man" --warnings -l "$page" 2>"$warnings")
if [[ -s $warnings ]]; then
  echo "man reports:" >&2
  cat "$warnings" >&2
  exit 1
fi

fail=0
expect() {  # a line of the rendered page that matches the extended regular expression $1
  grep -Eq -- "$1" <<<"$rendered" || { echo "missing from the manual page: $1" >&2; fail=1; }
}
expect '^NAME$'
expect '^ +fotarel-cli - copy photos under names that carry their capture time$'
expect "^$("$cli" --version | head -n 1) .*FOTAREL-CLI\(1\)$"
expect '^ +Exit status:$'

options=$("$cli" --help | grep -Eo -- '^ +(-[a-zA-Z], )?--[a-z-]+' | sed -E 's/^ +//')
[[ -n $options ]] || { echo "--help shows no options" >&2; exit 1; }
while read -r option; do
  # The option heads its own paragraph, with its value's name if it has one.
  expect "^ +${option}(=[A-Z:]+)?$"
done <<<"$options"
exit $fail
