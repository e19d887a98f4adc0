#!/usr/bin/env bash
# ThreadSanitizer round for the folder run: builds the core tests whose searches run on
# worker threads (the folder run, the searches with and without options, the walk, the
# hostile folder) in build-tsan/ with clang and -fsanitize=thread, and runs them. Kept out of ./test, whose
# rounds already take most of its ten minutes. Arguments go to ctest (e.g. -R folder_run).
# Exits non-zero on any finding or failure.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
. scripts/deps.sh
. scripts/fuzz.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"
TESTS=(tst_folder_run tst_search tst_folded_search tst_paced_search tst_folder_walk tst_text_formats tst_hostile_core)
DIR="$ROOT/build-tsan"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
configure "$DIR" -DPROJECT_THREAD_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}"
cmake --build "$DIR" --target "${TESTS[@]}" >&2
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/scripts/tsan.supp"
regex=$(IFS='|'; echo "^(${TESTS[*]})\$")
cd "$DIR" && exec ctest --output-on-failure -j "$(nproc)" -R "$regex" "$@"
