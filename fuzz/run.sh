#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) and runs each for SECONDS (default 60), starting from its seed
# corpus in fuzz/corpus/<target without fuzz_>. New inputs go to fuzz/out/.
# usage: fuzz/run.sh [SECONDS] [TARGET...]
#        fuzz/run.sh --seeds    (rewrites the generated seeds: audio files, data chunks)
set -euo pipefail
cd "$(dirname "$0")/.."
make_seeds=false
if [ "${1:-}" = "--seeds" ]; then
  make_seeds=true
  shift
fi
seconds=${1:-60}
shift || true

./scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSDKDEMO_SANITIZE=address,undefined -DSDKDEMO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
if $make_seeds; then
  cmake --build build-fuzz -j "$(nproc)" --target make_chunk_seeds make_audio_seeds
  mkdir -p fuzz/corpus/lumo_data_chunk fuzz/corpus/audio_file
  build-fuzz/fuzz/make_chunk_seeds fuzz/corpus/lumo_data_chunk
  exec build-fuzz/fuzz/make_audio_seeds fuzz/corpus/audio_file
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^sdkdemo_add_fuzzer(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt)
fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  seeds="fuzz/corpus/${target#fuzz_}"
  out="fuzz/out/${target#fuzz_}"
  mkdir -p "$out" "$seeds"
  echo "== $target for ${seconds}s"
  if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$out/" \
       -max_len=65536 -rss_limit_mb=2048 "$out" "$seeds"; then
    status=1
  fi
done
exit $status
