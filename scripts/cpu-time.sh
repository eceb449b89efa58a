#!/usr/bin/env bash
# Prints the processor time (user + system) of a clean build and test run, made as the README's
# command makes it: scripts/test.sh in a fresh build folder, with the compiler cache off. With
# --sanitizers, the same for the instrumented pass (scripts/test.sh --sanitizers). The build is
# measured first (scripts/test.sh with ctest only listing the tests), then the test run on the
# built folder; the folder is removed at the end. JOBS is passed on (JOBS=2 with
# `taskset -c 0,1` stands for a 2-core machine), and so is UNITY (UNITY=OFF: file by file).
#
# Compare processor time between runs, not wall time: the wall time depends on the cores and on
# whatever else the machine runs, so the load average is printed beside it. The local Firebird
# server's own time (tests labelled "servidor") is not counted: it is not a child of the run.
set -euo pipefail
cd "$(dirname "$0")/.."

pasta=$(mktemp -d "${TMPDIR:-/tmp}/balcora-tempo-XXXXXX")
trap 'rm -rf "$pasta"' EXIT
export CCACHE_DISABLE=1
export BUILD_DIR="$pasta/build"
log="${TMPDIR:-/tmp}/balcora-tempo.log"
: > "$log"

# mede <name> <command...>: runs the command (output to the log) and writes
# "<user s> <system s> <wall s>" of it and its children to $pasta/<name>.
mede() {
  local nome=$1
  shift
  local inicio
  inicio=$(date +%s.%N)
  # (times run in this subshell itself, not in a pipe: its second line is the children's time.)
  if ! ( "$@" >>"$log" 2>&1 && times > "$pasta/$nome.times" ); then
    tail -40 "$log"
    echo "Falhou: $* (saída completa em $log)" >&2
    exit 1
  fi
  # times prints the children's "user system" as e.g. "12m3.456s 1m2.345s".
  awk -v fim="$(date +%s.%N)" -v inicio="$inicio" '
    function seg(t,  m) { m = t; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", t); sub(/s$/, "", t); return m * 60 + t }
    END { printf "%.0f %.0f %.0f\n", seg($1), seg($2), fim - inicio }' "$pasta/$nome.times" > "$pasta/$nome"
}

carga_inicio=$(cut -d' ' -f1-3 /proc/loadavg)
mede compilacao scripts/test.sh "$@" -N
mede testes scripts/test.sh "$@"
carga_fim=$(cut -d' ' -f1-3 /proc/loadavg)

linha() {
  awk -v rotulo="$1" '{ s += $1 + $2; u += $1; y += $2; p += $3 }
    END { printf "%-22s %7.1f min de processador (usuário %.1f + sistema %.1f), %.1f min de relógio\n",
          rotulo, s / 60, u / 60, y / 60, p / 60 }' "${@:2}"
}
passo="normal"
[ "${1:-}" = "--sanitizers" ] && passo="com sanitizers"
echo "Passo $passo, ${JOBS:-$(nproc)} tarefas, unity ${UNITY:-ON}, $(nproc) núcleos, $(git rev-parse --short HEAD):"
linha "Compilação limpa:" "$pasta/compilacao"
linha "Testes:" "$pasta/testes"
linha "Total:" "$pasta/compilacao" "$pasta/testes"
echo "Carga média da máquina (1, 5, 15 min): no início $carga_inicio; no fim $carga_fim."
