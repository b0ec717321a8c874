# shellcheck shell=bash
# Shared steps of the project's scripts: install what is missing, build.
# Sourced, not run.

SURVEYX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Installs the Debian packages of scripts/packages.txt (and any given as
# arguments) that are not installed yet, through sudo when not root.
surveyx_install_packages() {
  local wanted missing=()
  wanted=$(grep -v -E '^\s*(#|$)' "$SURVEYX_ROOT/scripts/packages.txt")
  for pkg in $wanted "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "surveyx: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "surveyx: installing ${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The build kinds, each in a folder of its own, and every CMake setting of
# each. A kind's settings are passed on every run, not only when its folder
# is new: a setting a folder was once configured with by hand, or by
# another script, cannot linger in its cache and change what is built.
surveyx_build_dir() {
  case "$1" in
    normal) echo "$SURVEYX_ROOT/build" ;;
    asan) echo "$SURVEYX_ROOT/build-asan" ;;
    fuzz) echo "$SURVEYX_ROOT/build-fuzz" ;;
    package) echo "$SURVEYX_ROOT/build-package" ;;
    *) echo "surveyx: unknown build kind '$1'" >&2; return 1 ;;
  esac
}

surveyx_build_settings() {
  case "$1" in
    normal) echo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSURVEYX_WERROR=ON -DSURVEYX_SANITIZE=OFF \
              -DSURVEYX_TESTS=ON -DSURVEYX_BENCH=ON -DSURVEYX_WINDOW=ON -DSURVEYX_FUZZ=OFF ;;
    asan) echo -DCMAKE_BUILD_TYPE=Debug -DSURVEYX_WERROR=ON -DSURVEYX_SANITIZE=ON \
            -DSURVEYX_TESTS=ON -DSURVEYX_BENCH=OFF -DSURVEYX_WINDOW=ON -DSURVEYX_FUZZ=OFF ;;
    # libFuzzer comes with clang only.
    fuzz) echo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DSURVEYX_WERROR=OFF -DSURVEYX_SANITIZE=ON -DSURVEYX_TESTS=OFF -DSURVEYX_BENCH=OFF \
            -DSURVEYX_WINDOW=OFF -DSURVEYX_FUZZ=ON ;;
    # What the Debian package holds: the program as installed under /usr.
    package) echo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSURVEYX_WERROR=ON -DSURVEYX_SANITIZE=OFF \
               -DSURVEYX_TESTS=OFF -DSURVEYX_BENCH=OFF -DSURVEYX_WINDOW=ON -DSURVEYX_FUZZ=OFF \
               -DCMAKE_INSTALL_PREFIX=/usr ;;
    *) echo "surveyx: unknown build kind '$1'" >&2; return 1 ;;
  esac
}

# Configures the build of kind $1 with all its settings and builds the
# targets that follow (all of them when none is named).
surveyx_build() {
  local kind="$1" dir settings targets=()
  shift
  dir=$(surveyx_build_dir "$kind")
  settings=$(surveyx_build_settings "$kind")
  [ $# -gt 0 ] && targets=(--target "$@")
  # shellcheck disable=SC2086  # the settings are words without spaces
  cmake -S "$SURVEYX_ROOT" -B "$dir" -G Ninja $settings >/dev/null
  cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}

# What Harbour's own build needs (its core; the X11 terminal driver GTXWC
# wants libx11-dev, the curses one libncurses-dev). Installed only when a
# Harbour is built from its source: a machine with a Harbour install needs
# none of them.
SURVEYX_HARBOUR_BUILD_PACKAGES=(build-essential make xz-utils libx11-dev libncurses-dev)

# Builds the Harbour source archive $1 (a tar.xz of GitHub harbour/core
# with its harbour-core/ folder) once, into a cache outside the checkout
# keyed by the archive's SHA-256, and exports SURVEYX_HARBOUR naming the
# install. A later call with the same archive uses the cache. The install
# is built in a temporary folder beside the cache and renamed into place
# only when it is whole, so an interrupted or failed build leaves nothing a
# later run takes for an install.
surveyx_harbour_from_source() {
  local archive="$1" root sha dir tmp log
  if [ ! -f "$archive" ]; then
    echo "surveyx: SURVEYX_HARBOUR_SOURCE=$archive: no such file" >&2
    return 1
  fi
  archive=$(realpath "$archive") || return 1
  sha=$(sha256sum "$archive" | cut -d ' ' -f 1) || return 1
  root="${XDG_CACHE_HOME:-$HOME/.cache}/surveyx"
  dir="$root/harbour-$sha"
  if [ -d "$dir" ]; then
    echo "surveyx: Harbour from $(basename "$archive"), built before: $dir" >&2
    export SURVEYX_HARBOUR="$dir"
    return 0
  fi
  surveyx_install_packages "${SURVEYX_HARBOUR_BUILD_PACKAGES[@]}" || return 1
  mkdir -p "$root" || return 1
  # What a build killed outright (no trap ran) left behind, long since.
  find "$root" -maxdepth 1 -name '.harbour-*.partial.*' -mmin +720 -exec rm -rf {} + 2>/dev/null || true
  tmp=$(mktemp -d "$root/.harbour-$sha.partial.XXXXXX") || return 1
  log="$tmp/build.log"
  # shellcheck disable=SC2064  # the folder is fixed now, not when the trap runs
  trap "rm -rf '$tmp'" EXIT
  # shellcheck disable=SC2064
  trap "rm -rf '$tmp'; exit 130" INT
  # shellcheck disable=SC2064
  trap "rm -rf '$tmp'; exit 143" TERM
  echo "surveyx: building Harbour from $archive into $dir (some minutes; log $log)" >&2
  local start=$SECONDS status=0
  # Chained with &&: set -e does not hold in a command whose status is
  # tested.
  # HB_INSTALL_LIB and HB_INSTALL_DYN put the libraries in lib/ itself,
  # where hbmk2 and surveyx.hbc look, not in lib/harbour/.
  (cd "$tmp" && tar -xJf "$archive" && cd harbour-core &&
    HB_BUILD_CONTRIBS=no HB_INSTALL_PREFIX="$tmp/install" HB_INSTALL_LIB="$tmp/install/lib" \
      HB_INSTALL_DYN="$tmp/install/lib" make -j"$(nproc)" install) >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ] && { [ ! -x "$tmp/install/bin/hbmk2" ] ||
      { [ ! -f "$tmp/install/include/harbour/hbapi.h" ] && [ ! -f "$tmp/install/include/hbapi.h" ]; }; }; then
    echo "the build ended without bin/hbmk2 and include/hbapi.h in $tmp/install" >>"$log"
    status=1
  fi
  if [ "$status" -ne 0 ]; then
    cp "$log" "$dir.failed.log" 2>/dev/null || true
    echo "surveyx: building Harbour from $archive failed (exit status $status); the end of its log, whole in $dir.failed.log:" >&2
    tail -n 40 "$log" | sed 's/^/  /' >&2
    rm -rf "$tmp"
    trap - EXIT INT TERM
    return 1
  fi
  mv "$log" "$tmp/install/build.log"
  # rename(2) of a folder onto a non-empty one fails: a build that ran
  # beside this one and finished first keeps its install.
  if ! mv -T "$tmp/install" "$dir" 2>/dev/null && [ ! -d "$dir" ]; then
    echo "surveyx: could not move the Harbour install into $dir" >&2
    rm -rf "$tmp"
    trap - EXIT INT TERM
    return 1
  fi
  rm -rf "$tmp" "$dir.failed.log"
  trap - EXIT INT TERM
  echo "surveyx: Harbour built in $((SECONDS - start))s: $dir" >&2
  export SURVEYX_HARBOUR="$dir"
}
