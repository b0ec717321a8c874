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
