#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under a virtual display,
# with ALSA's null device as sound card): first in a Release build, then the JUCE-free
# configuration (built, its SDK tests run), then the whole suite again with address and
# undefined-behaviour sanitizers (leak checks on), then the threaded suites (parameter
# notification, analysis thread, playback read-ahead) with the thread sanitizer. Exits
# non-zero on any failure.
# SDKDEMO_SANITIZERS=0 ./test.sh runs the Release builds only.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)
test_home=$(./scripts/null-audio-home.sh)
trap 'rm -rf "$test_home"' EXIT

run_tests() {
  HOME="$test_home" xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 900 "${@:2}"
}

# Warnings in our own code fail every build here (a plain developer build only reports them).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DSDKDEMO_WERROR=ON
cmake --build build -j "$jobs"
run_tests build

# The JUCE-free configuration (engines, core, Vamp plugin, SDK without the file decoder) must
# build on its own. Its engine tests are the Release build's, compiled alike: only the tests
# that differ without JUCE run again (the SDK installed and used, the tree as a subfolder).
cmake -S . -B build-nojuce -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DSDKDEMO_WERROR=ON \
  -DSDKDEMO_BUILD_APP=OFF
cmake --build build-nojuce -j "$jobs"
ctest --test-dir build-nojuce --output-on-failure -j "$jobs" -R '^sdk_'

if [ "${SDKDEMO_SANITIZERS:-1}" = 0 ]; then
  exit 0
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DSDKDEMO_WERROR=ON -DSDKDEMO_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests build-asan

threaded_suites=(controllable_tests analysis_tests core_concurrency_tests playback_tests)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DSDKDEMO_WERROR=ON -DSDKDEMO_SANITIZE=thread
cmake --build build-tsan -j "$jobs" --target "${threaded_suites[@]}"
for suite in "${threaded_suites[@]}"; do
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    HOME="$test_home" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$(find build-tsan/tests -name "$suite" -type f -perm -u+x | head -n 1)"
done
