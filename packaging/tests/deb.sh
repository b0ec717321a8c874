#!/usr/bin/env bash
# The Debian package of the build: its name and control fields, its files,
# and the program run from where dpkg-deb -x unpacked it.
#   deb.sh --build DIR --surveyx BIN --work DIR [--cups]
#   --cups: the build has the CUPS filter, which goes where CUPS looks
set -uo pipefail
build="" surveyx="" work="" cups=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --surveyx) surveyx="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --cups) cups=1; shift ;;
    *) echo "deb.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: no $tool (Debian packages cmake, dpkg, dpkg-dev)"
    exit 77
  fi
done
status=0
fail() { echo "FAIL $*"; status=1; }

rm -rf "$work"
mkdir -p "$work/out" "$work/elsewhere"
if ! (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >cpack.log 2>&1); then
  fail "cpack:"
  sed 's/^/  /' "$work/cpack.log"
  exit 1
fi
version=$("$surveyx" --version | awk '{ print $2 }')
arch=$(dpkg --print-architecture)
deb="$work/out/surveyx_${version}-1_${arch}.deb"
if [ ! -f "$deb" ]; then
  fail "no $(basename "$deb"); cpack wrote: $(cd "$work/out" && ls ./*.deb 2>/dev/null)"
  exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = surveyx ] || fail "Package: $(field Package)"
[ "$(field Version)" = "${version}-1" ] || fail "Version: $(field Version), the program says $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
# From the program's libraries (dpkg-shlibdeps) and what it needs at run time.
for need in libc6 libstdc++6 libpng16-16 zlib1g libcairo2 console-setup-linux fonts-dejavu-core libsdl2-2.0-0; do
  echo "$depends" | tr ',' '\n' | awk '{ print $1 }' | grep -qxF "$need" || fail "Depends has no $need: $depends"
done
field Recommends | grep -qw cups || fail "Recommends has no cups: $(field Recommends)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -ge 3 ] || fail "Description has no long description: $(field Description)"
echo "ok   control: $(field Package) $(field Version) $(field Architecture); Depends: $depends"

listing=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for f in ./usr/bin/surveyx ./usr/share/man/man1/surveyx.1.gz ./usr/share/doc/surveyx/copyright \
         ./usr/share/doc/surveyx/changelog.Debian.gz ./usr/share/doc/surveyx/README.md \
         ./usr/share/lintian/overrides/surveyx; do
  echo "$listing" | grep -qx "$f" || fail "the package has no $f"
done
# The print preview module, in a private folder of the library folder.
echo "$listing" | grep -qE '^\./usr/lib/(.*/)?surveyx/preview/surveyx-preview\.so$' ||
  fail "the package has no surveyx/preview/surveyx-preview.so under /usr/lib"
# No public shared library: no maintainer scripts (ldconfig) at all.
scripts=$(dpkg-deb -I "$deb" | grep -oE '\b(preinst|postinst|prerm|postrm|triggers)\b' | sort -u | tr '\n' ' ')
[ -z "$scripts" ] || fail "the package has maintainer scripts or triggers: $scripts"
if [ "$cups" -eq 1 ]; then
  for f in ./usr/lib/cups/filter/surveyxtopdf ./usr/share/cups/mime/surveyx.types ./usr/share/cups/mime/surveyx.convs; do
    echo "$listing" | grep -qx "$f" || fail "the package has no $f"
  done
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
[ "$("$root/usr/bin/surveyx" --version)" = "surveyx $version" ] || fail "unpacked --version: $("$root/usr/bin/surveyx" --version)"
if (cd "$work/elsewhere" && env -u SURVEYX_FONT_DIR -u SURVEYX_BINARY "$root/usr/bin/surveyx" demo -o out \
    >"$work/demo.log" 2>&1) && [ -s "$work/elsewhere/out/chart.png" ] &&
    [ -s "$work/elsewhere/out/print-preview.png" ]; then
  echo "ok   unpacked demo"
else
  fail "the unpacked program's demo:"
  sed 's/^/  /' "$work/demo.log"
fi

# Debian's own check of the package: no errors (they would keep it from an
# office's machines: apt refuses nothing lintian finds, but a package with
# errors is broken in a way Debian's tools know of) and no warnings. No tag
# is accepted here; the one the package overrides (initial-upload-closes-
# no-bugs, packaging/lintian-overrides) lintian leaves out by itself.
if command -v lintian >/dev/null 2>&1; then
  # Its note that it runs as root is about the machine, not the package.
  lintian_out=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -vx 'running with root privileges is not recommended!')
  if echo "$lintian_out" | grep -qE '^[EW]: '; then
    fail "lintian reports errors or warnings:"
    echo "$lintian_out" | sed 's/^/  /'
  else
    echo "ok   lintian: no errors, no warnings"
  fi
else
  echo "note lintian is not installed (Debian package lintian): the package was not checked by it"
fi
exit $status
