#!/usr/bin/env bash
# Builds the core library, the command-line tool and their tests with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs those tests; any
# sanitizer report fails the run. It builds without the precompiled Qt headers,
# so CI also sees that each core source includes what it uses.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMAR_ASAN_DIR:-$top/build-asan}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMAR_SANITIZE=ON -DVELMAR_CORE_ONLY=ON \
    -DVELMAR_PCH=OFF >/dev/null
cmake --build "$build" -j2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j2
