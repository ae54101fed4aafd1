#!/usr/bin/env bash
# Configures and builds into build/ (or $KELBRY_BUILD). Arguments name the targets to build;
# without any, everything is built.
#   KELBRY_BUILD_TYPE  build type (default RelWithDebInfo)
#   KELBRY_SANITIZE=1  AddressSanitizer and UndefinedBehaviorSanitizer; any finding ends the
#                      program that made it
#   KELBRY_CXXFLAGS    further compiler flags (for example -O1)
#   KELBRY_WERROR      ON (default): warnings are errors; OFF: they are only reported
#   KELBRY_JOBS        parallel compile jobs (default: the processor count)
set -euo pipefail
cd "$(dirname "$0")/.."
b=${KELBRY_BUILD:-build}
flags=${KELBRY_CXXFLAGS:-}
if [ "${KELBRY_SANITIZE:-0}" = 1 ]; then
  flags="$flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
fi
cmake -S . -B "$b" -G Ninja -DCMAKE_BUILD_TYPE="${KELBRY_BUILD_TYPE:-RelWithDebInfo}" \
  -DKELBRY_WERROR="${KELBRY_WERROR:-ON}" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$b" -j "${KELBRY_JOBS:-$(nproc)}" "${targets[@]}"
