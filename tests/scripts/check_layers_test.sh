#!/usr/bin/env bash
# The layer check on small trees of its own: each case is a set of files (path and the one
# file it includes), the exit status the check must give and a line its report must hold.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# run_case <name> <want status> <want text> <file:include>...
run_case() {
  local name=$1 want=$2 text=$3
  shift 3
  local root="$scratch/$name"
  mkdir -p "$root/scripts"
  cp "$check" "$root/scripts/check_layers"
  for m in engine/core engine/render game/core game/match game/present game/backend game/backend/service apps/kxgame; do
    mkdir -p "$root/$m" && touch "$root/$m/CMakeLists.txt"
  done
  local entry file target
  for entry in "$@"; do
    file=${entry%%:*} target=${entry#*:}
    mkdir -p "$root/$(dirname "$file")"
    printf '#pragma once\n#include "%s"\n' "$target" >>"$root/$file"
  done
  git -C "$root" init -q && git -C "$root" add -A
  local out status=0
  out=$("$root/scripts/check_layers" 2>&1) || status=$?
  if [[ $status -ne $want || "$out" != *"$text"* ]]; then
    echo "FAIL $name: status $status (want $want), report:"; echo "$out"
    failures=$((failures + 1))
  fi
}

run_case layered 0 "" \
  game/match/a.h:game/core/b.h game/present/c.h:game/match/a.h game/present/src/c.cpp:game/present/c.h \
  apps/kxgame/main.cpp:game/present/c.h game/core/b.h:engine/core/d.h
run_case two_modules 1 "loop: game/core -> game/match -> game/core" \
  game/core/b.h:game/match/a.h game/match/src/a.cpp:game/core/b.h
run_case three_modules 1 "game/present/src/x.cpp:2 includes game/core/b.h" \
  game/match/a.h:game/present/c.h game/present/src/x.cpp:game/core/b.h game/core/b.h:game/match/a.h
run_case nested_module 1 "loop: game/backend -> game/backend/service -> game/backend" \
  game/backend/a.h:game/backend/service/b.h game/backend/service/src/b.cpp:game/backend/a.h
run_case inside_one_module 0 "" \
  game/match/a.h:game/match/b.h game/match/b.h:game/match/a.h
run_case tests_left_out 0 "" \
  tests/game/match/t.cpp:game/match/a.h game/match/a.h:engine/core/d.h
run_case engine_on_game 1 "the engine includes game/core/b.h" engine/render/r.h:game/core/b.h

exit $((failures > 0))
