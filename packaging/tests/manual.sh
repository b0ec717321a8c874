#!/usr/bin/env bash
# The manual page renders without a warning, carries the program's
# version, and it and `surveyx --help` list the same commands, options and
# exit statuses; they, and the README, have the same synopsis, the same
# steps of the demo in the demo script's order, and the same -o.
#   manual.sh SURVEYX PAGE README DEMO_SCRIPT
set -uo pipefail
surveyx="$1" page="$2" readme="$3" demo_script="$4"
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
  local what="$1" from_help="$2" from_page="$3" legend="${4:-< surveyx --help, > the manual page}"
  if [ -z "$from_help" ]; then
    echo "FAIL found no $what in surveyx --help"
    status=1
  elif [ "$from_help" != "$from_page" ]; then
    echo "FAIL the $what differ ($legend):"
    diff <(echo "$from_help") <(echo "$from_page") | grep '^[<>]'
    status=1
  else
    echo "ok   $what: $(echo "$from_help" | tr '\n' ' ')"
  fi
}
compare options "$(options <<<"$help")" "$(options <<<"$text")"
compare commands "$(commands <<<"$help")" "$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$text" | commands)"
compare "exit statuses" "$(help_statuses <<<"$help")" "$(page_statuses <<<"$text")"

# The footer names the version the program gives.
version=$("$surveyx" --version)
tail -n 1 <<<"$text" | grep -qF "$version " || { echo "FAIL the page's footer has no '$version': $(tail -n 1 <<<"$text")"; status=1; }

# The synopsis: one line a form of the command, in lower case, blanks
# collapsed, continuation lines joined.
synopsis() { tr 'A-Z' 'a-z' | tr -s ' \n' ' ' | sed -E 's/ *surveyx /\nsurveyx /g; s/ +$//' | sed '/^$/d'; }
compare synopsis "$(sed -n '/^Usage:/,/^$/p' <<<"$help" | sed 's/^Usage://' | synopsis)" \
  "$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$text" | sed '1d;$d' | synopsis)"
compare "synopsis of the README" "$(sed -n '/^Usage:/,/^$/p' <<<"$help" | sed 's/^Usage://' | synopsis)" \
  "$(sed -n '/^## Commands/,/^###/p' "$readme" | grep -E '^    surveyx ' | synopsis)" "< surveyx --help, > the README"

# The demo's steps, in the order of the first time each is named: the demo
# script's own first lines are the order it runs them in.
steps() { tr -s ' \n' ' ' | grep -oE 'result chart|report|text screen' | awk '!seen[$0]++' | tr '\n' ' '; }
script_steps=$(sed -n '1,/^\*$/p' "$demo_script" | sed 's/^\* *//' | steps)
compare "demo steps in --help" "$script_steps" "$(sed -n '/^demo /,/^run /p' <<<"$help" | steps)" \
  "< the demo script, > surveyx --help"
compare "demo steps in the manual page" "$script_steps" "$(sed -n '/^ *demo *Runs/,/^ *run /p' <<<"$text" | steps)" \
  "< the demo script, > the manual page"
compare "demo steps in the README" "$script_steps" "$(sed -n '/^### `surveyx demo`/,/^###/p' "$readme" | steps)" \
  "< the demo script, > the README"

# -o of run names both things that write into it, in all three.
help_o=$(sed -n '/^  -o DIR/,/^  --/p' <<<"$help" | sed '$d')
page_o=$(sed -n '/^ *Options  *of  *run/,/^ *Options  *of  *preview/p' <<<"$text" | sed -n '/^ *-o dir/,/^ *--/p' | sed '$d')
readme_o=$(grep -E '^\| `-o DIR` \|' "$readme")
for where in help page readme; do
  o_text="${where}_o"
  for writer in SX_SNAPSHOT "SET PRINTER TO"; do
    tr -s ' \n' ' ' <<<"${!o_text}" | grep -qF "$writer" || { echo "FAIL -o in the $where does not name $writer: ${!o_text}"; status=1; }
  done
done
[ $status -ne 0 ] || echo "ok   version, synopsis, demo steps, -o"
exit $status
