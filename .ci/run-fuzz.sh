#!/usr/bin/env bash
# Coverage-guided fuzzing of the code that reads untrusted bytes:
#
#   bash .ci/run-fuzz.sh [SECONDS]
#
# Builds the libFuzzer targets with clang-14 (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/ and runs each for SECONDS
# (default 60), one after the other in a single process each. Every target
# starts from seeds of its format, written here by the corpus writer of the
# ordinary build (and the decoder, for the results it hands the viewer), and
# from what earlier runs found, kept in build-fuzz/corpus/. An input that
# crashes a target is kept in build-fuzz/crashes/<target>/; the script exits
# non-zero if any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
main_build=${CORVANE_BUILD_DIR:-build}
fuzz_build=${CORVANE_FUZZ_BUILD_DIR:-build-fuzz}
targets=(bmp_reader tga_reader radiance_mend half_conversion adoption picture_size)

CORVANE_BUILD_DIR=$main_build bash .ci/setup.sh make_corpus corvane-decode
cmake -S fuzz -B "$fuzz_build" -DCMAKE_CXX_COMPILER=clang++-14 ${CORVANE_FUZZ_CMAKE_ARGS:-} >/dev/null
cmake --build "$fuzz_build" -j"$(nproc)"

# Seeds: the corpus writer's valid and damaged files of each format; the
# decoder's results for the valid ones (but the large Photo CD picture, which
# would make every input the fuzzer tries megabytes long); every pixel layout
# over the bytes of a Radiance picture.
seeds=$fuzz_build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/images"
for target in "${targets[@]}"; do mkdir -p "$seeds/$target"; done
"$main_build/bin/make_corpus" "$seeds/images" 20240611 1036 >/dev/null
cp "$seeds"/images/*.bmp "$seeds/bmp_reader/"
cp "$seeds"/images/*.tga "$seeds/tga_reader/"
cp "$seeds"/images/*.hdr "$seeds/radiance_mend/"
cp "$seeds"/images/*.png "$seeds"/images/*.jpg "$seeds/picture_size/"
for image in "$seeds"/images/seed-*; do
  result=$seeds/adoption/$(basename "$image").result
  printf %s "$image" | "$main_build/bin/corvane-decode" 3>"$result" >/dev/null 2>&1 || rm -f "$result"
done
find "$seeds/adoption" -size +64k -delete
pixels=$(ls "$seeds"/images/seed-hdr-* | head -n 1)
for format in 0 1 2 3 4 5 6 7; do
  for type in 0 1 2 3 4 5 6 7 8; do
    { printf '%b' "\\x0$format\\x0$type\\x07\\x0$((type % 6))"; head -c 2048 "$pixels"; } \
      >"$seeds/half_conversion/layout-$format-$type"
  done
done

export LSAN_OPTIONS=suppressions=$PWD/.ci/lsan.supp:print_suppressions=0
# The decoder's own operator new and delete, which the targets that decode
# link as the decoder does, meet libFuzzer's nothrow new in its own buffers.
export ASAN_OPTIONS=alloc_dealloc_mismatch=0
export UBSAN_OPTIONS=print_stacktrace=1
crashes=$fuzz_build/crashes
crashed=()
for target in "${targets[@]}"; do
  corpus=$fuzz_build/corpus/$target
  log=$fuzz_build/fuzz_$target.log
  mkdir -p "$corpus" "$crashes/$target"
  echo "fuzz_$target: $seconds s from $(ls "$seeds/$target" | wc -l) seeds and $(ls "$corpus" | wc -l) inputs kept"
  # Pictures of many megapixels from a few bytes are legitimate (run-length
  # coding, a large blank canvas): the limits leave room for them.
  if "$fuzz_build/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=6144 \
      -malloc_limit_mb=6144 -print_final_stats=1 -artifact_prefix="$crashes/$target/" \
      "$corpus" "$seeds/$target" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|new_units_added)|^Done' "$log" | sed 's/^/  /' || true
  else
    crashed+=("$target")
    tail -n 60 "$log"
  fi
done
echo "Inputs that crashed a target are kept in $crashes/<target>/"
if ((${#crashed[@]})); then
  echo "Crashed: ${crashed[*]}" >&2
  exit 1
fi
