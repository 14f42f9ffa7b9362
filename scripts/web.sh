#!/usr/bin/env bash
# The browser build. Installs what is missing, then builds the web site into build-web/site.
#
#   scripts/web.sh               build
#   scripts/web.sh serve [PORT]  build, then serve the site on http://127.0.0.1:PORT/ (default 8080)
#   scripts/web.sh size          build, then measure the budget: the site's transfer size (gzip), the
#                                first frame in headless Chromium, the battle frame time in the
#                                browser beside the desktop build's --bench-render (build/bridgefront)
#   scripts/web.sh test          build, then run the browser tests (tests/web/)
#
# Packages come from Debian (emscripten, chromium, and the header-only libraries the desktop build
# uses too); puppeteer-core comes from npm at the version package-lock.json pins, installed into
# build-web/node_modules. apt is asked only when something is missing, with sudo unless run as root.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-web"
site="$build/site"
# CMake's own variable, so a shared machine can ask for fewer parallel jobs.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
# The budget of the site's transfer size, gzip, in bytes.
size_budget=4000000

usage() {
  sed -n '3,9s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
  exit "$1"
}

install_missing() {
  # build-essential: the icons are drawn by a small native program during the build. sqlite3: the
  # tests compare the two builds' stored settings as SQL. fonts-dejavu-core: the game's font, in the data.
  local packages=(
    emscripten chromium cmake build-essential
    libglm-dev nlohmann-json3-dev libstb-dev libcli11-dev fonts-dejavu-core sqlite3
  )
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  # node and npm count by command: a node from elsewhere (NodeSource) brings its own npm, and Debian's
  # npm package would conflict with it.
  if ! command -v node >/dev/null; then
    missing+=(nodejs)
  fi
  if ! command -v npm >/dev/null; then
    missing+=(npm)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
      as_root=(sudo)
    fi
    echo "installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi

  # npm ci installs exactly what the lock file says; it runs again only when the lock file changed.
  local modules="$build/node_modules"
  mkdir -p "$build"
  if [ ! -d "$modules" ] || ! cmp -s "$root/package-lock.json" "$modules/.bridgefront-package-lock.json"; then
    cp "$root/package.json" "$root/package-lock.json" "$build/"
    (cd "$build" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$root/package-lock.json" "$modules/.bridgefront-package-lock.json"
  fi
}

# emcc reads these at every call; the CMake files pass them on for the build, these cover the
# configure step's compiler checks.
export EM_FROZEN_CACHE=1
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

build_site() {
  # The repository's root, configured with emcmake: cmake/WebDependencies.cmake for the libraries, the
  # game for the page and for node, and web/ for the site around it.
  # Configuring again takes a second once SDL's few hundred checks are cached (the first time they
  # take minutes). emcmake's own choice of emulator, node with --experimental-wasm-threads, is refused
  # by node 20; CMake runs a test's wasm program through it.
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node)" >/dev/null
  cmake --build "$build" -j "$jobs"
}

print_size() {
  local total=0 name bytes gz
  printf '%-32s %12s %12s\n' file bytes gzip
  while IFS= read -r name; do
    bytes=$(stat -c %s "$site/$name")
    gz=$(gzip -9 -c "$site/$name" | wc -c)
    total=$((total + gz))
    printf '%-32s %12d %12d\n' "$name" "$bytes" "$gz"
  done < <(cd "$site" && find . -type f | sed 's|^\./||' | sort)
  printf '%-32s %12s %12d\n' "total transfer (gzip)" "" "$total"
  if [ "$total" -gt "$size_budget" ]; then
    echo "over the budget of $size_budget bytes" >&2
    return 1
  fi
  echo "within the budget of $size_budget bytes"
}

command="${1:-build}"
case "$command" in
  build | serve | size | test) ;;
  -h | --help | help) usage 0 ;;
  *) echo "scripts/web.sh: unknown command '$command'" >&2; usage 2 ;;
esac

install_missing
build_site

case "$command" in
  serve)
    port="${2:-8080}"
    exec node "$root/web/serve.mjs" "$site" "$port"
    ;;
  size)
    status=0
    print_size || status=$?
    echo
    node "$root/web/budget.mjs" "$build" "$root/build/bridgefront" || status=$?
    exit "$status"
    ;;
  test)
    BF_WEB_BUILD="$build" exec node "$root/tests/web/run.mjs"
    ;;
esac
