#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of fotarel-cli, loaded the way bash-completion loads it, completing one
# command line after another.
# Usage: completion_test.sh COMPLETION_FILE FOTAREL_CLI
set -uo pipefail
completion=$1 cli=$2
source /usr/share/bash-completion/bash_completion || exit 1
source "$completion" || exit 1
# Outside readline's completion compopt refuses to run; what it sets (no space after a
# value's "=", "/" after a folder) is readline's display, not the words offered.
compopt() { :; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/card/DCIM" "$scratch/cards"
touch "$scratch/card/photo.jpg"
cd "$scratch" || exit 1

# Prints what the completion offers for a command line that ends where the cursor is.
offers() {
  COMP_LINE="$cli $1"
  COMP_POINT=${#COMP_LINE}
  # bash splits --name=value at "=" into three words, as COMP_WORDBREAKS says.
  read -ra COMP_WORDS <<<"$(sed -E 's/=/ = /g' <<<"$COMP_LINE")"
  [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
  [[ $COMP_LINE == *= ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _fotarel_cli "$cli" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

fail=0
check() {  # name, command line, what it should offer
  local got
  got=$(offers "$2")
  if [[ $got != "$3" ]]; then
    echo "$1: '$2' offers '$got', expected '$3'" >&2
    fail=1
  fi
}

check "long options" "--dr" "--dry-run"
check "every option starting so, = for a value" "--p" "--pieces= --prefix="
check "options from --help" "--ver" "--verify --version"
# Every option that --help shows, with "=" after those that take a value.
check "every option" "-" "$("$cli" --help | grep -Eo -- '^ +(-[a-z0-9], )?--[a-z-]+=?' |
  sed -E 's/^ +(-[a-z0-9], )?//' | sort | paste -sd ' ')"
check "an option added later" "--on" "--on-clash="
check "the first piece" "--pieces " "dash1 dash2 day hour minute month name none prefix second subsec suffix year"
check "pieces after the last one only" "--pieces year,m" "year,minute year,month"
check "pieces after the last one, given with =" "--pieces=year,month,d" "year,month,dash1 year,month,dash2 year,month,day"
check "nothing after the last piece" "--pieces suffix," ""
check "clash rule" "--on-clash c" "counter"
check "date folders" "--folders year/" "year/day year/month year/year"
check "date folders with a dash" "--folders year/year-m" "year/year-month"
check "free text after a value option" "--prefix " ""
check "free text after a shift" "--add " ""
check "folders, not files" "ca" "card cards"
check "folders after an option" "--dry-run card/" "card/DCIM"
check "a backup folder" "--backup ca" "card cards"
exit $fail
