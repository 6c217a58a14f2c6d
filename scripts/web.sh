#!/usr/bin/env bash
# The browser build: WebAssembly + WebGL 2 from the same sources, with emscripten from Debian.
#
#   scripts/web.sh deps     installs emscripten and Chromium, builds SDL2 and Box2D for the web from
#                           Debian's source packages and fetches puppeteer-core; each only once
#   scripts/web.sh build    builds build-web/blastgrid.html (and .js, .wasm, .data); with --test the
#                           test build in build-web-test, which answers the browser test's queries
#   scripts/web.sh serve    builds, then serves the page on http://127.0.0.1:8080/blastgrid.html
#                           (PORT and BIND change the port and the address; BIND=0.0.0.0 lets a phone
#                           on the same network open it)
#
# What is built once lives in a cache folder outside the source tree (BLASTGRID_WEB_CACHE, by default
# ~/.cache/blastgrid-web), so fresh clones and CI runs on the same machine reuse it.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

cache=${BLASTGRID_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/blastgrid-web}
build_dir=${BLASTGRID_WEB_BUILD:-$source_dir/build-web}
test_build_dir=${BLASTGRID_WEB_TEST_BUILD:-$source_dir/build-web-test}
jobs=${JOBS:-$(nproc)}
puppeteer_version=24.15.0

log() { echo "web: $*" >&2; }

# emcc runs on node; Debian keeps emscripten's node modules where this node may not look. Everything
# the build links (libc, libc++ with and without exceptions, GL, OpenAL) is prebuilt in Debian's frozen
# cache, so it is used as it is.
setup_emscripten() {
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

# apt-get source with deb-src entries for the machine's own suites, in a private apt configuration that
# leaves the system's sources and lists untouched.
private_apt() {
    local apt=$cache/apt
    if [ ! -f "$apt/updated" ]; then
        rm -rf "$apt"
        mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/archives/partial"
        if [ -f /etc/apt/sources.list ]; then
            sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
        else
            : >"$apt/sources.list"
        fi
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/parts/$(basename "$f")"
        done
        for f in /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt/parts/$(basename "$f")"
        done
    fi
    local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts"
                   -o Dir::State::Lists="$apt/lists" -o Dir::Cache::Archives="$apt/archives"
                   -o APT::Sandbox::User=root -q)
    if [ ! -f "$apt/updated" ]; then
        apt-get "${options[@]}" update >&2
        touch "$apt/updated"
    fi
    apt-get "${options[@]}" "$@"
}

# Unpacks the suite's source package into $cache/src/<package> and prints that folder.
debian_source() {
    local package=$1 folder=$cache/src/$1
    if [ ! -d "$folder" ]; then
        mkdir -p "$cache/src/download"
        log "fetching the $package source package"
        (cd "$cache/src/download" && private_apt source --download-only "$package" >&2)
        local dsc
        dsc=$(ls "$cache/src/download/${package}_"*.dsc | head -n1)
        rm -rf "$folder.tmp"
        dpkg-source --no-check -x "$dsc" "$folder.tmp" >&2
        mv "$folder.tmp" "$folder"
    fi
    echo "$folder"
}

# Compiles a library's sources with emscripten into $cache/prefix/lib/lib<name>.a through a small ninja
# file. No configure step: the few settings a web build needs are given here, so a fresh machine spends
# seconds, not minutes, on it.
#   compile_library NAME COMPILER FLAG... -- SOURCE...
compile_library() {
    local name=$1 compiler=$2
    shift 2
    local flags=()
    while [ "$1" != "--" ]; do flags+=("$1"); shift; done
    shift
    log "compiling $name for the web ($# files)"
    local work=$cache/build/$name-compiled
    rm -rf "$work"
    mkdir -p "$work/obj" "$cache/prefix/lib"
    {
        echo "rule cc"
        echo "  command = $compiler ${flags[*]} -c \$in -o \$out"
        echo "rule ar"
        echo "  command = rm -f \$out && emar rcs \$out \$in"
        local source objects=()
        for source in "$@"; do
            # Several SDL backends share file names (SDL_sysjoystick.c ...): the object keeps the path.
            local object=obj/$(echo "${source#"$cache"/src/}" | tr / _).o
            objects+=("$object")
            echo "build $object: cc $source"
        done
        echo "build lib$name.a: ar ${objects[*]}"
    } >"$work/build.ninja"
    ninja -C "$work" -j"$jobs" >"$work.log" 2>&1 || { tail -n 40 "$work.log" >&2; return 1; }
    # A rename, so a build linking the previous archive at this moment still reads a whole one.
    mv "$work/lib$name.a" "$cache/prefix/lib/lib$name.a"
}

# SDL's own build runs some 300 configure checks, each a full emcc compile and link (about five serial
# minutes). Its browser configuration is fixed anyway (include/SDL_config_emscripten.h, which SDL_config.h
# picks for emscripten), so the sources that configuration enables are compiled directly. Every SDL
# source guards itself by that configuration; the folders below are the ones it needs.
build_sdl() {
    [ -f "$cache/prefix/.SDL2-compiled" ] && return 0
    local sdl=$1 folder folders=(
        src src/atomic src/audio src/audio/disk src/audio/dummy src/audio/emscripten src/cpuinfo
        src/dynapi src/events src/file src/filesystem/emscripten src/haptic src/haptic/dummy src/hidapi
        src/joystick src/joystick/emscripten src/joystick/virtual src/libm src/loadso/dlopen src/locale
        src/locale/emscripten src/misc src/misc/emscripten src/power src/power/emscripten src/render
        src/render/opengles2 src/render/software src/sensor src/sensor/dummy src/stdlib src/thread
        src/thread/generic src/timer src/timer/unix src/video src/video/emscripten src/video/yuv2rgb)
    local sources=()
    for folder in "${folders[@]}"; do sources+=("$sdl/$folder"/*.c); done
    compile_library SDL2 emcc -O3 -DNDEBUG -fno-strict-aliasing -fvisibility=hidden \
        "-I$sdl/include" "-idirafter$sdl/src/video/khronos" -- "${sources[@]}"
    mkdir -p "$cache/prefix/include/SDL2"
    cp "$sdl"/include/*.h "$cache/prefix/include/SDL2/"
    touch "$cache/prefix/.SDL2-compiled"
}

build_box2d() {
    [ -f "$cache/prefix/.box2d-compiled" ] && return 0
    local box2d=$1 sources
    mapfile -t sources < <(find "$box2d/src" -name '*.cpp' | sort)
    compile_library box2d em++ -O3 -DNDEBUG -std=c++11 -fvisibility=hidden -fvisibility-inlines-hidden \
        "-I$box2d/include" "-I$box2d/src" -- "${sources[@]}"
    mkdir -p "$cache/prefix/include"
    cp -r "$box2d/include/box2d" "$cache/prefix/include/"
    touch "$cache/prefix/.box2d-compiled"
}

deps() {
    scripts/setup.sh --web
    setup_emscripten
    mkdir -p "$cache/build"
    # Builds on the same machine share the cache: one fills it, the others wait for it.
    exec 9>"$cache/.lock"
    flock 9
    local sdl box2d
    sdl=$(debian_source libsdl2)
    build_sdl "$sdl"
    box2d=$(debian_source box2d)
    build_box2d "$box2d"
    if [ ! -f "$cache/node/node_modules/puppeteer-core/package.json" ]; then
        log "fetching puppeteer-core $puppeteer_version"
        mkdir -p "$cache/node"
        # Chromium is Debian's; puppeteer-core downloads no browser of its own.
        (cd "$cache/node" && npm install --no-audit --no-fund --loglevel=error \
            "puppeteer-core@$puppeteer_version" >&2)
    fi
    flock -u 9
}

# build [--test] [CMake options]: the player's page in build-web, or with --test the test build (with its
# state query) in build-web-test.
build() {
    local dir=$build_dir hooks=OFF
    if [ "${1:-}" = "--test" ]; then
        shift
        dir=$test_build_dir
        hooks=ON
    fi
    deps
    emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBLASTGRID_WEB_PREFIX="$cache/prefix" \
        -DBLASTGRID_TEST_HOOKS=$hooks "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
}

case "${1:-}" in
    deps) deps ;;
    build) shift; build "$@" ;;
    serve)
        shift
        build "$@"
        port=${PORT:-8080} bind=${BIND:-127.0.0.1}
        log "serving http://$bind:$port/blastgrid.html (Ctrl+C stops)"
        exec python3 -m http.server --bind "$bind" --directory "$build_dir" "$port"
        ;;
    cache-dir) echo "$cache" ;;
    *)
        echo "usage: scripts/web.sh deps | build [--test] | serve | cache-dir" >&2
        exit 2
        ;;
esac
