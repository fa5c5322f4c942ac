#!/usr/bin/env bash
# The fixed cost of one unattended run, as a whole process: tavo-reinf in mode 14 stopped at the
# signed R-2010 of a two-invoice period (--gerar-xml: start-up checks, settings, certificate,
# tables, event, signature, schema validation, file) against reinfctl sample R-2010 (certificate,
# event, signature, validation), with the same certificate, measured by hyperfine in one run (three
# warm-up runs each, then one command's runs after the other's). Prints the medians side by side and
# their ratio.
#   bench/custo_execucao.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$raiz/build/release}"
for p in "$build/src/tavo-reinf" "$build/tools/reinfctl"; do
  [ -x "$p" ] || { echo "falta $p: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "falta hyperfine: scripts/install-deps" >&2; exit 1; }

trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT
"$raiz/scripts/make-test-certs" "$trabalho/certs" >/dev/null
# The password make-test-certs gave the PFX files, as it wrote it.
senha="$(cat "$trabalho/certs/pfx-password.txt")"
"$build/tools/reinfctl" sample-company "$trabalho/FIRMA1" --pfx "$trabalho/certs/empresa.pfx" --senha "$senha" >/dev/null

tavo="'$build/src/tavo-reinf' --headless --schemas '$build/schemas' 2 '$trabalho/FIRMA1' usuario 14 08/2021 98765432000198 --gerar-xml"
amostra="'$build/tools/reinfctl' sample R-2010 --pfx '$trabalho/certs/empresa.pfx' --senha '$senha' --schemas '$build/schemas' --out '$trabalho/amostra.xml'"
hyperfine --style basic --warmup 3 --runs "${RODADAS:-30}" --export-json "$trabalho/custo.json" \
  --prepare "rm -f '$trabalho'/FIRMA1/DocREINF/*.xml" \
  -n "tavo-reinf 14 --gerar-xml" "$tavo" -n "reinfctl sample R-2010" "$amostra" >&2

/usr/bin/python3 - "$trabalho/custo.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
med = {x["command"]: x["median"] for x in r}
for nome, m in med.items():
    print(f"{nome:32s} mediana {m * 1000:8.1f} ms")
a, b = med["tavo-reinf 14 --gerar-xml"], med["reinfctl sample R-2010"]
print(f"{'razão tavo-reinf / reinfctl':32s} {a / b:8.2f}")
PY
