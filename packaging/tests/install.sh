#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, then the installed program's demo
# run from another directory, the README's commands run by the test suite's
# Readme tests on the installed program, its README and its examples; with
# a Harbour install, a Harbour program built against the installed
# surveyx.hbc, from another directory again.
#   install.sh --build DIR --work DIR [--tests SURVEYX_TESTS]
#              [--hbmk2 PATH --harbour-test PRG [--ldflags FLAGS]]
set -uo pipefail
build="" work="" tests="" hbmk2="" harbour_test="" ldflags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --tests) tests="$2"; shift 2 ;;
    --hbmk2) hbmk2="$2"; shift 2 ;;
    --harbour-test) harbour_test="$2"; shift 2 ;;
    # Flags the libraries need at link time (a sanitizer build's runtime).
    --ldflags) for f in $2; do ldflags+=("-ldflag=$f"); done; shift 2 ;;
    *) echo "install.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
status=0
fail() { echo "FAIL $*"; status=1; }

rm -rf "$work"
mkdir -p "$work/elsewhere"
prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  fail "cmake --install:"
  sed 's/^/  /' "$work/install.log"
  exit 1
fi

# Nothing goes outside the prefix.
outside=$(grep -v "^$prefix/" "$build/install_manifest.txt")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

for f in bin/surveyx share/man/man1/surveyx.1.gz share/doc/surveyx/README.md share/doc/surveyx/copyright \
         share/doc/surveyx/docs/preview.md share/doc/surveyx/examples/demo.prg; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# What only the Debian package has: its changelog and lintian's overrides.
debian_only=$(cd "$prefix" && find . -name 'changelog.Debian*' -o -path '*/lintian*' | sort)
[ -z "$debian_only" ] || fail "Debian-only files installed: $debian_only"
[ -x "$prefix/bin/surveyx" ] || fail "bin/surveyx is not executable"
man_warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/surveyx.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the installed manual page: $man_warnings"

# The demo from a directory that is neither the build nor the source, with
# no variable pointing at either.
if (cd "$work/elsewhere" && env -u SURVEYX_FONT_DIR -u SURVEYX_BINARY "$prefix/bin/surveyx" demo -o out \
    >"$work/demo.log" 2>&1); then
  for f in chart.png screen.png printer.prn print-preview.png; do
    [ -s "$work/elsewhere/out/$f" ] || fail "the installed demo wrote no $f"
  done
  echo "ok   installed demo"
else
  fail "the installed demo:"
  sed 's/^/  /' "$work/demo.log"
fi

if [ -n "$tests" ]; then
  if (cd "$work/elsewhere" && env -u SURVEYX_FONT_DIR SURVEYX_BINARY="$prefix/bin/surveyx" \
      SURVEYX_DOC_DIR="$prefix/share/doc/surveyx" "$tests" --gtest_filter='Readme.*' >"$work/readme.log" 2>&1); then
    echo "ok   the README's commands on the installed program"
  else
    fail "the README's commands on the installed program:"
    sed 's/^/  /' "$work/readme.log"
  fi
fi

if [ -n "$hbmk2" ]; then
  hbc=$(find "$prefix" -name surveyx.hbc)
  if [ "$(echo "$hbc" | wc -l)" -ne 1 ] || [ -z "$hbc" ]; then
    fail "installed surveyx.hbc: '$hbc'"
  else
    grep -qx "libpaths=$(dirname "$hbc")" "$hbc" || fail "surveyx.hbc does not name its own directory: $(grep libpaths "$hbc")"
    dir="$work/harbour"
    mkdir -p "$dir"
    cp "$harbour_test" "$dir/"
    name=$(basename "$harbour_test" .prg)
    if ! (cd "$dir" && env -u SURVEYX_LIBDIR "$hbmk2" -q0 -gtnul "${ldflags[@]}" "$name.prg" "$hbc" >build.log 2>&1); then
      fail "the Harbour program did not build against $hbc:"
      sed 's/^/  /' "$dir/build.log"
    elif ! (cd "$dir" && timeout 120 "./$name" NOWAIT >run.log 2>&1); then
      fail "the Harbour program built against the installed package:"
      sed 's/^/  /' "$dir/run.log"
    elif [ ! -s "$dir/chart.png" ]; then
      fail "the Harbour program wrote no chart.png"
    else
      echo "ok   Harbour program against the installed surveyx.hbc"
    fi
  fi
else
  echo "(no Harbour install: the Harbour package is not installed nor checked)"
fi
exit $status
