#!/usr/bin/env bash
# Checks every #include of src/ against the layer table cmake/layers.txt, the same table the build gives
# each folder's library its include paths from, and the tests against their one rule (only the window
# suite, tests/app/, may include app/). Each fault is printed with the rule it breaks; the exit status
# is 1 when there is any. The build refuses most such includes already; this also catches the ones a
# system include path lets through (SDL or GL headers outside the app, say) and says why.
#   scripts/check-layers.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
table="$root/cmake/layers.txt"
cd "$root"

folders="$(cd src && for d in platform/*/ */; do [ "$d" != "platform/" ] && echo "${d%/}"; done | tr '\n' ' ')"

awk -v table="$table" -v folders="$folders" '
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
# The table: the folders and outside libraries each line names.
BEGIN {
  n = split(folders, list, " ")
  for (i = 1; i <= n; i++) known[list[i]] = 1
  while ((getline line < table) > 0) {
    line = trim(line)
    if (line == "" || line ~ /^#/) continue
    split(line, halves, "|")
    colon = index(halves[1], ":")
    folder = trim(substr(halves[1], 1, colon - 1))
    deps[folder] = trim(substr(halves[1], colon + 1))
    externals[folder] = trim(halves[2])
    order[++rows] = folder
  }
}
function row(folder) { return (folder in deps) ? folder : (folder ~ /^platform\// ? "platform/*" : "") }
function engine(folder) { return folder ~ /^platform\// }
# May `from` include `to`? Its own folder, what its line names, and what those may include in turn.
function allowed(from, to,    todo, seen, n, i, cur, list, k, d, r) {
  if (from == to) return 1
  delete seen; delete todo
  n = 1; todo[1] = from; seen[from] = 1
  for (i = 1; i <= n; i++) {
    cur = todo[i]; r = row(cur)
    if (r == "") continue
    k = split(deps[r], list, /[ \t]+/)
    for (d = 1; d <= k; d++) {
      if (list[d] == "") continue
      if (list[d] == "platform/*") {
        if (engine(to) && to != cur) return 1
        for (e in known) if (engine(e) && e != cur && !(e in seen)) { seen[e] = 1; todo[++n] = e }
        continue
      }
      if (list[d] == to) return 1
      if (!(list[d] in seen)) { seen[list[d]] = 1; todo[++n] = list[d] }
    }
  }
  return 0
}
# The outside library a system include belongs to; "" for the standard library and the system.
function library(header) {
  if (header ~ /^glm\//) return "glm"
  if (header ~ /^nlohmann\//) return "json"
  if (header ~ /^(btBulletDynamicsCommon|btBulletCollisionCommon)\.h$/ || header ~ /^(BulletCollision|BulletDynamics|LinearMath|BulletSoftBody)\//) return "bullet"
  if (header ~ /^(Recast|Detour|DetourCrowd|DetourTileCache)/ || header ~ /^recastnavigation\//) return "recast"
  if (header ~ /^sqlite3/) return "sqlite"
  if (header ~ /^SDL/ || header ~ /^SDL2\//) return "sdl2"
  if (header ~ /^(epoxy|GL|GLES[0-9]*|EGL)\//) return "gl"
  if (header ~ /^(stb\/)?stb_/) return "stb"
  if (header ~ /^CLI\//) return "cli11"
  return ""
}
function has(list, word,    parts, k, i) {
  k = split(list, parts, /[ \t]+/)
  for (i = 1; i <= k; i++) if (parts[i] == word) return 1
  return 0
}
function folderOf(path,    parts) {
  split(path, parts, "/")
  return parts[1] == "platform" ? parts[1] "/" parts[2] : parts[1]
}
function rule(folder,    r) {
  r = row(folder)
  return "cmake/layers.txt: " r ": " deps[r] (externals[r] != "" ? " | " externals[r] : "")
}
function fault(message) { print message; faults++ }

FNR == 1 {
  file = FILENAME; line = 0
  if (file ~ /^src\//) {
    here = folderOf(substr(file, 5))
    if (row(here) == "") fault(file ": src/" here " has no line in cmake/layers.txt")
  } else {
    here = ""
  }
}
{ line++ }
/^[ \t]*#[ \t]*include[ \t]*"/ {
  match($0, /"[^"]+"/); target = substr($0, RSTART + 1, RLENGTH - 2)
  if (index(target, "/") == 0) next  # a header of the same folder
  to = folderOf(target)
  if (file ~ /^tests\//) {
    if (to == "app" && file !~ /^tests\/app\//) fault(file ":" line ": includes " target ": only the window suite (tests/app/) may include app/; the headless suite links the session and the bot, never the app")
    next
  }
  if (here != "" && (to in known) && !allowed(here, to)) fault(file ":" line ": " here " may not include " target " (" rule(here) ")")
  if (here != "" && !(to in known) && to != "support") fault(file ":" line ": includes " target ", which is no folder of src/")
  next
}
/^[ \t]*#[ \t]*include[ \t]*</ {
  if (here == "") next
  match($0, /<[^>]+>/); header = substr($0, RSTART + 1, RLENGTH - 2)
  lib = library(header)
  if (lib != "" && !has(externals[row(here)], lib)) fault(file ":" line ": " here " may not include <" header "> of bf::" lib " (" rule(here) ")")
}
END {
  # A table whose lines name each other would let two folders include each other.
  for (f in deps) if (f != "platform/*" && allowed_cycle(f)) fault("cmake/layers.txt: " f " reaches itself through the folders it names: two layers would include each other")
  if (faults) { print faults " include" (faults == 1 ? "" : "s") " against the layers"; exit 1 }
  print "layers: every include keeps to cmake/layers.txt"
}
function allowed_cycle(f,    r, k, list, d) {
  r = row(f); k = split(deps[r], list, /[ \t]+/)
  for (d = 1; d <= k; d++) {
    if (list[d] == "" || list[d] == f) continue
    if (list[d] == "platform/*") { for (e in known) if (engine(e) && e != f && allowed(e, f)) return 1; continue }
    if (allowed(list[d], f)) return 1
  }
  return 0
}
' $(find src -name '*.h' -o -name '*.cpp' | sort) $(find tests bench -name '*.h' -o -name '*.cpp' | sort)
