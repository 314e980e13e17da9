#!/usr/bin/env bash
# What a new player sees from scripts/bootstrap and ./play, with apt, dpkg, id and sudo faked on PATH,
# so nothing is installed: the group lines, root or sudo or neither, the silence when all is there,
# and ./play's word when there is no display.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $case_name: $*"
  echo "--- output:"
  cat "$work/out"
  echo "--- calls:"
  cat "$work/calls" 2> /dev/null
  failures=$((failures + 1))
}
expect_in() { grep -qF -- "$1" "$work/out" || fail "no '$1' in the output"; }
expect_not_in() { ! grep -qF -- "$1" "$work/out" || fail "'$1' in the output"; }
expect_call() { grep -qF -- "$1" "$work/calls" 2> /dev/null || fail "no call '$1'"; }
expect_no_calls() { [ ! -s "$work/calls" ] || fail "calls made"; }

# The fakes: dpkg-query knows the packages in $FAKE_INSTALLED ("all" for every one), id says
# $FAKE_UID, apt-get, sudo and make only note how they were called.
bin="$work/bin"
mkdir -p "$bin"
for tool in bash env; do ln -s "$(command -v $tool)" "$bin/$tool"; done
cat > "$bin/dpkg-query" << 'FAKE'
#!/bin/bash
for p in "$@"; do
  case "$p" in -*) continue ;; esac
  if [ "$FAKE_INSTALLED" = all ] || [[ " $FAKE_INSTALLED " == *" $p "* ]]; then printf 'ii %s ' "$p"; fi
done
FAKE
cat > "$bin/id" << 'FAKE'
#!/bin/bash
echo "$FAKE_UID"
FAKE
cat > "$bin/apt-get" << 'FAKE'
#!/bin/bash
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >> "$FAKE_CALLS"
echo "fake apt progress"
FAKE
cat > "$bin/make" << 'FAKE'
#!/bin/bash
echo "make $*" >> "$FAKE_CALLS"
FAKE
cat > "$work/sudo" << 'FAKE'
#!/bin/bash
if [ "$1" = -n ]; then exit 1; fi  # a password is needed
echo "sudo $*" >> "$FAKE_CALLS"
exec "$@"
FAKE
chmod +x "$bin"/* "$work/sudo"

# run NAME UID INSTALLED SUDO COMMAND...: runs COMMAND in the faked world, with a sudo if SUDO is "sudo".
run() {
  case_name="$1"
  local uid="$2" installed="$3"
  shift 3
  rm -f "$work/calls"
  if [ "$1" = sudo ]; then ln -sf "$work/sudo" "$bin/sudo"; else rm -f "$bin/sudo"; fi
  shift
  env -i PATH="$bin" FAKE_UID="$uid" FAKE_INSTALLED="$installed" FAKE_CALLS="$work/calls" BUILD="$work/build" \
    ${EXTRA_ENV:-} "$@" > "$work/out" 2>&1
  code=$?
}

bootstrap="$repo/scripts/bootstrap"

run "everything there" 1000 all none "$bootstrap"
[ $code -eq 0 ] || fail "exit $code"
[ ! -s "$work/out" ] || fail "not silent"
expect_no_calls

run "as root, fonts and the virtual display missing" 0 "make build-essential cmake ninja-build pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libbullet-dev librecast-dev libglm-dev libcli11-dev \
  libcurl4-openssl-dev libstb-dev libwebp-dev libavformat-dev libavcodec-dev libswscale-dev libsdl2-dev \
  libimgui-dev libopenal-dev fonts-dejavu-core libgl1-mesa-dri libglx-mesa0 libegl-mesa0 clang-14 libclang-rt-14-dev \
  llvm-14" none "$bootstrap"
[ $code -eq 0 ] || fail "exit $code"
expect_in "bootstrap: fonts (Latin, Turkish and Chinese text on screen): fonts-wqy-microhei"
expect_in "bootstrap: virtual display (the desktop tests, and playing where there is no screen): xvfb xauth"
expect_not_in "build tools"
expect_not_in "libraries"
expect_not_in "password"
expect_in "fake apt progress"
expect_call "apt-get update"
expect_call "apt-get install -y --no-install-recommends fonts-wqy-microhei xvfb xauth (DEBIAN_FRONTEND=noninteractive)"

run "a bare machine, with sudo" 1000 "" sudo "$bootstrap"
[ $code -eq 0 ] || fail "exit $code"
expect_in "bootstrap: build tools (to compile the game): make build-essential cmake ninja-build pkg-config"
expect_in "bootstrap: libraries ("
expect_in "bootstrap: installing needs root; sudo will ask for your password"
expect_call "sudo env apt-get update"
expect_call "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends make build-essential"

run "not root, no sudo" 1000 "" none "$bootstrap"
[ $code -ne 0 ] || fail "exit 0"
expect_in "bootstrap: installing them needs root, and there is no sudo; as root, run:"
expect_in "bootstrap: fonts (Latin, Turkish and Chinese text on screen): fonts-dejavu-core fonts-wqy-microhei"
expect_in "  apt-get update && apt-get install -y --no-install-recommends make build-essential cmake"
expect_in " xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0"
expect_no_calls

# ./play: a display check before the build, flags through to the game.
mkdir -p "$work/build"
printf '#!/bin/bash\necho "citybus $*"\n' > "$work/build/citybus"
chmod +x "$work/build/citybus"

run "play with no display" 1000 all none "$repo/play" --seconds 5
[ $code -eq 1 ] || fail "exit $code"
expect_in "play: no display (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open; to play anyway:"
expect_in "'xvfb-run -a ./play --screenshot shot.png --frames 120' to look"
expect_in "'./play --headless' to run with no window"
[ "$(wc -l < "$work/out")" -eq 1 ] || fail "not one line"
expect_no_calls

run "play headless with no display" 1000 all none "$repo/play" --headless --seconds 5
[ $code -eq 0 ] || fail "exit $code"
expect_in "citybus --headless --seconds 5"
expect_call "make --no-print-directory build"

EXTRA_ENV="DISPLAY=:5" run "play on a display" 1000 all none "$repo/play" --seconds 5
[ $code -eq 0 ] || fail "exit $code"
expect_in "citybus --seconds 5"

[ $failures -eq 0 ] && echo "first contact: all cases pass"
exit $((failures > 0))
