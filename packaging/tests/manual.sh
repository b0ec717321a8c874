#!/usr/bin/env bash
# The manual page renders without a warning, and it and `surveyx --help`
# list the same commands, options and exit statuses.
#   manual.sh SURVEYX PAGE
set -uo pipefail
surveyx="$1" page="$2"
if ! command -v man >/dev/null 2>&1; then
  echo "skipped: no man command (Debian package man-db)"
  exit 77
fi
status=0

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "FAIL the manual page renders with warnings:"
  echo "$warnings"
  status=1
fi

help=$("$surveyx" --help) || { echo "FAIL surveyx --help exited with $?"; exit 1; }
text=$(MANWIDTH=80 LC_ALL=C man -l "$page" 2>/dev/null)
if [ -z "$text" ]; then
  echo "FAIL man -l rendered nothing"
  exit 1
fi

# An option is a word that starts with one or two dashes and a letter, where
# no letter, digit or dash stands right before it ("dot-matrix" is none).
options() { grep -oE '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | sed -E 's/^[^-]+//' | sort -u; }
# The commands are the words after "surveyx " at the start of a usage line.
commands() { grep -oE '^ *(Usage: )?surveyx [a-z]+' | awk '{ print $NF }' | sort -u; }
# The exit statuses: the numbers of the help's "Exit status:" sentence, and
# the entries of the page's EXIT STATUS section.
help_statuses() { sed -n '/^Exit status:/,$p' | grep -oE '(^|[ ,:])[0-9]+ ' | grep -oE '[0-9]+' | sort -u; }
page_statuses() { sed -n '/^EXIT STATUS/,/^[A-Z]/p' | grep -oE '^ {7}[0-9]+( |$)' | grep -oE '[0-9]+' | sort -u; }

compare() {
  local what="$1" from_help="$2" from_page="$3"
  if [ -z "$from_help" ]; then
    echo "FAIL found no $what in surveyx --help"
    status=1
  elif [ "$from_help" != "$from_page" ]; then
    echo "FAIL the $what differ (< surveyx --help, > the manual page):"
    diff <(echo "$from_help") <(echo "$from_page") | grep '^[<>]'
    status=1
  else
    echo "ok   $what: $(echo "$from_help" | tr '\n' ' ')"
  fi
}
compare options "$(options <<<"$help")" "$(options <<<"$text")"
compare commands "$(commands <<<"$help")" "$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$text" | commands)"
compare "exit statuses" "$(help_statuses <<<"$help")" "$(page_statuses <<<"$text")"
exit $status
