#!/usr/bin/env bash
# Builds the libFuzzer target of the turnstile frame codec with clang-14 in its
# own build folder and runs it for a short, bounded time. Exits non-zero when
# the fuzzer finds a crash, a hang or a sanitizer report.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
build=${PAVIK_FUZZ_BUILD:-$raiz/build-fuzz}
tempo=${PAVIK_FUZZ_TEMPO:-20}

CC=clang-14 CXX=clang++-14 cmake -S "$raiz/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_quadros

trabalho=$(mktemp -d /tmp/pavik-fuzz.XXXXXX)
trap 'rm -rf "$trabalho"' EXIT
mkdir -p "$trabalho/corpus"
# Seeds: a request, two frames back to back, noise before a frame.
printf '\x40\x02\x14\x0001+REON+00+0]000123]\x57\x03' >"$trabalho/corpus/requisicao"
printf '\x40\x02\x01\x00a\x60\x03\x02\x01\x00b\x63\x03' >"$trabalho/corpus/dois"
printf '\x40xyz\x02\xff\xff\x02\x01\x00a\x60\x03' >"$trabalho/corpus/ruido"

echo "fuzz: fuzz_quadros por ${tempo}s"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz_quadros" -max_total_time="$tempo" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$trabalho/" "$trabalho/corpus" 2>"$trabalho/log" || {
  tail -n 60 "$trabalho/log" >&2
  mkdir -p "$build/artefatos"
  cp "$trabalho"/crash-* "$trabalho"/timeout-* "$trabalho"/oom-* "$build/artefatos/" 2>/dev/null || true
  echo "fuzz: falhou (artefatos em $build/artefatos)" >&2
  exit 1
}
grep -E '^stat::number_of_executed_units|^Done' "$trabalho/log" || true
echo "fuzz: ok"
