#!/usr/bin/env bash
# Builds the libFuzzer targets (the turnstile frame codec and the JSON reader)
# with clang-14 in their own build folder and runs each for a short, bounded
# time. Exits non-zero when a fuzzer finds a crash, a hang or a sanitizer
# report.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
build=${PAVIK_FUZZ_BUILD:-$raiz/build-fuzz}
tempo=${PAVIK_FUZZ_TEMPO:-20}

CC=clang-14 CXX=clang++-14 cmake -S "$raiz/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_quadros fuzz_json

trabalho=$(mktemp -d /tmp/pavik-fuzz.XXXXXX)
trap 'rm -rf "$trabalho"' EXIT
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Seeds of the frame codec: a request, two frames back to back, noise before a frame.
mkdir -p "$trabalho/fuzz_quadros"
printf '\x40\x02\x14\x0001+REON+00+0]000123]\x57\x03' >"$trabalho/fuzz_quadros/requisicao"
printf '\x40\x02\x01\x00a\x60\x03\x02\x01\x00b\x63\x03' >"$trabalho/fuzz_quadros/dois"
printf '\x40xyz\x02\xff\xff\x02\x01\x00a\x60\x03' >"$trabalho/fuzz_quadros/ruido"
# Seeds of the JSON reader: an entity, an envelope page, the peers' liberties.
mkdir -p "$trabalho/fuzz_json"
printf '{"codmesa":12,"nome":"10","status":"LIVRE","fecharmesa":false,"pedido":null,"valortotalgeral":12.5,"dataultimoitem":"2024-01-01 10:00:00"}' >"$trabalho/fuzz_json/mesa"
printf '{"datainicio":null,"pagina":1,"dados":[{"codmesa":1, "nome":"1"}, {"codmesa":2, "nome":"2"}],"qtdpagina":1}' >"$trabalho/fuzz_json/envelope"
printf '{a=1, b:[true, false, null, -0.5e-3, 9223372036854775807], "c\\u00e7\\ud83d\\ude00\\n":{}}' >"$trabalho/fuzz_json/liberdades"

status=0
for alvo in fuzz_quadros fuzz_json; do
  echo "fuzz: $alvo por ${tempo}s"
  "$build/$alvo" -max_total_time="$tempo" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$trabalho/$alvo-" "$trabalho/$alvo" 2>"$trabalho/$alvo.log" || {
    tail -n 60 "$trabalho/$alvo.log" >&2
    mkdir -p "$build/artefatos"
    cp "$trabalho/$alvo"-crash-* "$trabalho/$alvo"-timeout-* "$trabalho/$alvo"-oom-* "$build/artefatos/" 2>/dev/null || true
    echo "fuzz: $alvo falhou (artefatos em $build/artefatos)" >&2
    status=1
    continue
  }
  grep -E '^stat::number_of_executed_units|^Done' "$trabalho/$alvo.log" || true
done
[ $status = 0 ] && echo "fuzz: ok"
exit $status
