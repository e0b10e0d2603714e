#!/usr/bin/env bash
# Runs the chromatogram, method, ANDI/AIA and peak-table fuzzers for SECONDS each, on a starting
# corpus written by the test writer. Builds them first (in build-fuzz, with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer) when needed.
# Exits non-zero on any crash, sanitizer report, leak, or an allocation or
# resident size above 256 MB.
#   bash fuzz/run-fuzz.sh 60
set -euo pipefail

seconds=${1:-}
if [[ ! $seconds =~ ^[0-9]+$ ]] || (( seconds < 1 )); then
    echo "usage: fuzz/run-fuzz.sh SECONDS" >&2
    exit 1
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMAR_FUZZ_BUILD:-$root/build-fuzz}

# clang and its libFuzzer runtime come from Debian's packages.
if ! command -v clang++ >/dev/null 2>&1 || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
    echo "run-fuzz: installing clang and its fuzzer runtime" >&2
    apt-get update -qq && apt-get install -y -qq clang libclang-rt-dev >/dev/null
fi

# Configured on every run: the options below reach the cache even when the
# folder was configured before with others (CMake keeps a cached value until
# it is given again). The compiler of a folder cannot change, so a folder
# made with another one is started afresh.
if [[ -f $build/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
    rm -rf "$build"
fi
env CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMAR_CORE_ONLY=ON -DVELMAR_FUZZ=ON -DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j2 --target fuzz_chrom fuzz_method fuzz_andi fuzz_peaktable fuzz_corpus

work=$build/fuzz-work
rm -rf "$work"
mkdir -p "$work/seed" "$work/artifacts"
"$build/bin/fuzz_corpus" "$work/seed"

# The quarantine of freed blocks is kept small so it does not count against
# the resident-size limit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in chrom method andi peaktable; do
    corpus=$work/corpus-$target
    mkdir -p "$corpus"
    echo "run-fuzz: fuzz_$target for ${seconds}s" >&2
    if ! "$build/bin/fuzz_$target" "$corpus" "$work/seed/$target" \
        -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=256 -malloc_limit_mb=256 \
        -artifact_prefix="$work/artifacts/$target-" -print_final_stats=1 \
        >"$work/fuzz_$target.log" 2>&1; then
        echo "run-fuzz: fuzz_$target FAILED; last lines of $work/fuzz_$target.log:" >&2
        tail -n 60 "$work/fuzz_$target.log" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/fuzz_$target.log" | sed "s/^/run-fuzz: $target /" >&2 || true
    fi
done
if (( status == 0 )); then
    echo "run-fuzz: every fuzzer ran ${seconds}s each without a finding" >&2
fi
exit $status
