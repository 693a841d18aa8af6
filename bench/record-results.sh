#!/usr/bin/env bash
# Records what `vasp` answers for the shared maps and the benchmark inputs, so
# that two builds can be compared byte for byte (every result must stay the
# same when only speed changes):
#   bash bench/record-results.sh VASP INPUTS_FOLDER OUT_FOLDER [--slow]
# INPUTS_FOLDER is what vasp_bench_inputs wrote. Each command's stdout, stderr
# and exit code go to OUT_FOLDER, with the md5 of every file it writes.
# --slow also runs the inputs that an old build needs minutes for.
set -uo pipefail
vasp=$(realpath "$1"); inputs=$(realpath "$2"); out=$(realpath -m "$3"); slow=${4:-}
here=$(cd "$(dirname "$0")/.." && pwd)
data=$(realpath -m "$here/../shared/data/quake")
mkdir -p "$out"
run=$(mktemp -d); trap 'rm -rf "$run"' EXIT
# The runtime files the editor reads from its directory, and the maps' WADs.
cp "$here"/assets/* "$run"/
[ -d "$data" ] && ln -s "$data/gfx" "$run/gfx" && ln -s "$data/maps" "$run/maps"
cd "$run"

record() {  # NAME ARGS...: runs vasp ARGS and keeps what it said
  local name=$1; shift
  "$vasp" "$@" >"$out/$name.out" 2>"$out/$name.err"
  echo $? >"$out/$name.code"
}
written() {  # NAME FILE: the md5 of a file a command wrote
  md5sum <"$2" | cut -d' ' -f1 >"$out/$1.md5"; rm -f "$2"
}

if [ -d "$data" ]; then
  for map in maps/*.map; do
    m=$(basename "$map" .map)
    record "$m.info" info "$map"
    record "$m.bsp" bsp "$map"
    record "$m.import" import "$map" "$m.vsp"
    record "$m.vsp.info" info "$m.vsp"
    record "$m.vsp.export" export "$m.vsp" "$m.out.map"
    written "$m.export" "$m.out.map"
    written "$m.vsp" "$m.vsp"
  done
fi
record world20mb.info info "$inputs/world20mb.map"
record world20mb.bsp bsp "$inputs/world20mb.map"
record world20mb.import import "$inputs/world20mb.map" world.vsp
written world20mb.vsp world.vsp
record aliased-textures.info info "$inputs/aliased-textures.map"
record many-planes.info info "$inputs/many-planes.map"
if [ "$slow" = --slow ]; then
  record brush-entities.info info "$inputs/brush-entities.vsp"
  record one-owner.info info "$inputs/one-owner.vsp"
  record many-keys.import import "$inputs/many-keys.map" keys.vsp
  written many-keys.vsp keys.vsp
  cp "$inputs/qentity.lst" .
  record many-entities.import import "$inputs/many-entities.map" entities.vsp
  written many-entities.vsp entities.vsp
fi
