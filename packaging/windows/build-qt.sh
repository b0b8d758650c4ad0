#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Builds a static Qt (qtbase only) for Windows with Debian's MinGW-w64 cross compilers,
# from Debian's own qt6-base source, so lunar-calendar can be cross-built as one .exe.
# Installs the missing packages of scripts/packages/windows-<arch>.txt first.
#
#   packaging/windows/build-qt.sh [--arch x86_64|i686] [--qt-source DIR] [--cached-only | --key]
#
# --qt-source   build from this qtbase source tree instead of Debian's qt6-base source, e.g. a
#               copy of Debian's with changes of your own (LUNAR_QT_SOURCE=DIR does the same); it
#               must be the version of the host Qt (qt6-base-dev), whose moc, uic and rcc it uses
# --cached-only installs no package and builds nothing: it prints the prefix of a complete Qt for
#               the current compilers and sources, cached or unpacked from a prepared archive,
#               and exits 0, or says why there is none and exits 3.
# --key         as --cached-only, but prints the cache key this machine works out, and exits 0
#
# Everything lives in a cache folder outside the checkout:
#   ${LUNAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lunar-calendar-windows}/
#     apt/                         private deb-src list and package lists (system lists untouched)
#     debian/qt6-base_<debver>/    Debian's source package as downloaded: the .dsc and its tarballs
#     src/qt6-base-<debver>/       that source unpacked (shared by all architectures)
#     build/qt-<ver>-<arch>-<key>/ CMake/Ninja build tree, removed once installed
#     qt-<ver>-<arch>-<key>/       installed static Qt; .lunar-qt-complete is written last;
#                                  sbom/qtbase-<ver>.spdx is Qt's own SPDX document of the build
# <key> is a short hash of the exact sources (the .dsc, which names its tarballs' checksums, or
# every file of a --qt-source tree), the compiler's --version output, the versions of the Debian
# packages that build it (compilers, binutils, MinGW-w64's headers and libraries, CMake, Ninja,
# Qt's host tools), the configure flags and the toolchain file, so a Qt built from other sources
# or with another toolchain is never reused.
#
# Before it builds, it looks for that very folder packed as a prepared archive,
# qt-<ver>-<arch>-<key>.tar.xz (seed-qt.sh, which says where the archives are): unpacked, it
# stands for the build. A machine that has never fetched Debian's source takes the .dsc and its
# tarballs, which the key needs, from such an archive too (any key: the source is the same).
#
# Beside the static Qt, in <prefix>/legal/, the build keeps what the program's licence notices and
# their check need (the release tool, packaging/windows/release/), none of it typed by hand:
#   source.txt     the sources Qt was built from, in words
#   source/        those sources as a release publishes them beside the program: Debian's .dsc
#                  and tarballs, or a tarball of the --qt-source tree
#   attribution/   every qt_attribution.json of the source and the licence files they name, Qt's
#                  own licence texts (LICENSES/) and debian/copyright, at their places in the tree
#   objects.jsonl  for every object file of the build's static and object libraries: the archive
#                  and module it went into, the source files of it that an attribution record
#                  covers, and the licences and copyright lines of Qt's own files in it (from
#                  CMake's file API, queried before configuring, and ninja's tools)
#   features.txt   the configure summary (config.summary)
# The same sources and Debian packages give the same files, wherever and whenever they are built:
# the build's folders are mapped away in what the compiler writes, Qt is installed under a fixed
# prefix name (it is relocatable) and its few text files naming the build's folders are put right,
# every time Qt writes is its source's (SOURCE_DATE_EPOCH from the Debian changelog), and a Qt whose
# files still name a folder of this machine's is not marked complete (release build-paths).
# A complete install is reused as it is; two runs for the same architecture at once take turns
# (a lock file in the cache), so the second reuses what the first built. The last line printed
# is the install prefix;
# build the program against it with
#   -DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/Qt6/qt.toolchain.cmake "-DCMAKE_EXE_LINKER_FLAGS=-static -s"
# (-static also links libgcc statically; Qt alone only adds -Bstatic, which leaves
# libgcc_s_*.dll as a dependency).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
arch=x86_64
cached_only=0
print_key=0
qt_source=${LUNAR_QT_SOURCE:-}

usage() { echo "usage: $0 [--arch x86_64|i686] [--qt-source DIR] [--cached-only | --key]" >&2; }
while [[ $# -gt 0 ]]; do
    case "$1" in
        --arch) [[ $# -ge 2 ]] || { usage; exit 2; }; arch="$2"; shift 2 ;;
        --arch=*) arch="${1#--arch=}"; shift ;;
        --qt-source) [[ $# -ge 2 ]] || { usage; exit 2; }; qt_source="$2"; shift 2 ;;
        --qt-source=*) qt_source="${1#--qt-source=}"; shift ;;
        --cached-only) cached_only=1; shift ;;
        --key) cached_only=1 print_key=1; shift ;;
        -h|--help) usage; exit 0 ;;
        *) echo "unknown argument: $1" >&2; usage; exit 2 ;;
    esac
done
case "$arch" in
    x86_64|i686) ;;
    *) echo "unsupported architecture: $arch (x86_64 or i686)" >&2; exit 2 ;;
esac

triplet="$arch-w64-mingw32"
cxx="$triplet-g++-posix"
toolchain_src="$here/toolchain-$arch.cmake"
[[ -f "$toolchain_src" ]] || { echo "missing $toolchain_src" >&2; exit 1; }

cache="${LUNAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lunar-calendar-windows}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"

log() { printf '[build-qt %s %s] %s\n' "$arch" "$(date +%H:%M:%S)" "$*" >&2; }
started=$SECONDS
elapsed() { local s=$((SECONDS - started)); printf '%dm%02ds' $((s / 60)) $((s % 60)); }

# --- 1. tools ---------------------------------------------------------------
# scripts/packages/windows-<arch>.txt: the cross compiler, the host Qt and the build tools.
if [[ $cached_only == 1 ]]; then
    status=0
    missing="$(bash "$root/scripts/deps.sh" --check "windows-$arch")" || status=$?
    if [[ $status == 3 ]]; then
        # Without the compiler and the host Qt the cache key cannot be worked out.
        echo "no cached Qt for $arch: ${missing//$'\n'/ } not installed" >&2
        exit 3
    fi
    [[ $status == 0 ]] || exit 1
else
    bash "$root/scripts/deps.sh" "windows-$arch" >&2
fi
command -v "$cxx" >/dev/null || { echo "$cxx not found after install" >&2; exit 1; }

# The target Qt is built from exactly the source version of the host Qt whose moc/rcc/uic it uses.
deb_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
qt_version="${deb_version%%[+-]*}"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"

# --- 2. source ----------------------------------------------------------------
# Debian's qt6-base source package of exactly the host Qt's version, downloaded once and kept as it
# came, or a tree of the user's own.
aptdir="$cache/apt"
srcroot="$cache/src"
debian_dir="$cache/debian/qt6-base_$deb_version"
write_source_list() {
    # deb-src twins of the machine's own Debian archive entries (one-line and deb822 formats).
    local f line
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$f" ]] || continue
        while IFS= read -r line; do
            [[ "$line" =~ ^[[:space:]]*deb[[:space:]] ]] || continue
            printf '%s\n' "$(sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' <<<"$line")"
        done <"$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" ]] || continue
        awk '
            function flush() {
                if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && uris != "") {
                    n = split(uris, u, /[ \t]+/); m = split(suites, s, /[ \t]+/)
                    opt = (signed != "") ? "[signed-by=" signed "] " : ""
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                        if (u[i] != "" && s[j] != "")
                            print "deb-src " opt u[i] " " s[j] " " comps
                }
                types = uris = suites = comps = signed = enabled = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            {
                k = tolower($1); sub(/:$/, "", k); v = $0; sub(/^[^:]*:[ \t]*/, "", v)
                if (k == "types") types = v; else if (k == "uris") uris = v
                else if (k == "suites") suites = v; else if (k == "components") comps = v
                else if (k == "signed-by") signed = v; else if (k == "enabled") enabled = tolower(v)
            }
            END { flush() }' "$f"
    done
}

# Downloads Debian's source package into $debian_dir; fails (status 1) where it cannot.
download_source() {
    mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
    # Only Debian archives carry qt6-base source; other repositories the machine uses do not.
    { write_source_list \
        | grep -E '[[:space:]]https?://[^[:space:]]*/debian(-security)?(/[0-9TZ]+)?/?([[:space:]]|$)' || true; } \
        | sort -u >"$aptdir/sources.list"
    [[ -s "$aptdir/sources.list" ]] || { echo "no Debian archive found in the apt sources" >&2; return 1; }
    log "deb-src entries: $(tr '\n' ';' <"$aptdir/sources.list")"
    local aptopts=(-o "Dir::Etc::sourcelist=$aptdir/sources.list" -o Dir::Etc::sourceparts=-
                   -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache"
                   -o APT::Sandbox::User=root)
    apt-get "${aptopts[@]}" update >&2 || return 1
    rm -rf "$debian_dir.partial" && mkdir -p "$debian_dir.partial"
    # apt checks every file against the archive's signed index.
    (cd "$debian_dir.partial" && apt-get "${aptopts[@]}" source --download-only "qt6-base=$deb_version") >&2 ||
        return 1
    touch "$debian_dir.partial/.complete"
    rm -rf "$debian_dir" && mv "$debian_dir.partial" "$debian_dir"
}

# Unpacks the source package into $srcdir, which only a build of Qt needs; two builds at once (one
# for each architecture) take turns, and the second finds it unpacked.
unpack_source() {
    [[ ! -f "$srcdir/.lunar-source-complete" ]] || return 0
    local unpack_fd
    exec {unpack_fd}>"$cache/.unpack-source.lock"
    flock "$unpack_fd"
    [[ ! -f "$srcdir/.lunar-source-complete" ]] || { flock --unlock "$unpack_fd"; return 0; }
    mkdir -p "$srcroot"
    rm -rf "$srcdir.partial"
    # dpkg-source checks the tarballs against the .dsc's checksums.
    dpkg-source --no-copy -x "$(ls "$debian_dir"/qt6-base_*.dsc)" "$srcdir.partial" >&2
    rm -rf "$srcdir" && mv "$srcdir.partial" "$srcdir"
    touch "$srcdir/.lunar-source-complete"
    flock --unlock "$unpack_fd"
}

# What the key says of the sources: the .dsc (it names every tarball with its checksums), or a
# checksum of every file of a tree of the user's own.
if [[ -n $qt_source ]]; then
    [[ -f $qt_source/src/corelib/global/qglobal.h ]] ||
        { echo "$qt_source does not look like a qtbase source tree (no src/corelib/global/qglobal.h)" >&2; exit 2; }
    srcdir=$(cd "$qt_source" && pwd)
    log "checksumming the Qt source tree $srcdir"
    source_sum=$(cd "$srcdir" && {
        find . \( -name .git -o -name .lunar-source-complete \) -prune -o -type f -print0 | LC_ALL=C sort -z |
            xargs -0 -r sha256sum --
        find . -name .git -prune -o -type l -printf 'link %p -> %l\n' | LC_ALL=C sort
    } | sha256sum | cut -d' ' -f1)
    source_id="qtbase source tree $source_sum"
    source_words="a qtbase source tree of the builder's own (sha256 of its files: $source_sum), given to build-qt.sh --qt-source; the host Qt is Debian's qt6-base $deb_version"
else
    srcdir="$srcroot/qt6-base-$deb_version"
    if [[ ! -f "$debian_dir/.complete" ]]; then
        # Two runs at once (one for each architecture) get the source once.
        exec {fetch_fd}>"$cache/.fetch-source.lock"
        flock "$fetch_fd"
        # A prepared archive of the static Qt keeps the source package it was built from, which is
        # all the key needs: seconds instead of a download.
        if [[ ! -f "$debian_dir/.complete" ]] &&
            ! bash "$here/seed-qt.sh" source "$arch" "$deb_version" "$debian_dir" >/dev/null; then
            log "fetching Debian source qt6-base $deb_version"
            if ! download_source; then
                echo "no cached Qt for $arch: Debian's qt6-base $deb_version source, which the cache key is" \
                     "worked out of, is neither in $cache nor in a prepared archive, and could not be fetched" >&2
                exit $((cached_only ? 3 : 1))
            fi
            log "source ready after $(elapsed)"
        fi
        flock --unlock "$fetch_fd"
    fi
    dsc=$(ls "$debian_dir"/qt6-base_*.dsc)
    source_sum=$(sha256sum <"$dsc" | cut -d' ' -f1)
    source_id="qt6-base $deb_version $source_sum"
    source_words="Debian's source package qt6-base $deb_version ($(basename "$dsc"), sha256 $source_sum)"
fi

# --- 3. configuration and cache key -------------------------------------------
install_prefix=/qt-$qt_version-$arch
# Only qtbase, static, with what a Widgets program needs; third-party code bundled so the
# .exe depends on nothing but Windows itself.
configure_flags=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DBUILD_SHARED_LIBS=OFF
    -DFEATURE_static_runtime=ON
    -DFEATURE_gc_binaries=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    "-DQT_HOST_PATH=/usr"
    "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake"
    -DFEATURE_testlib=ON
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DINPUT_opengl=no
    -DFEATURE_opengl=OFF
    # Debian's source has no wintab headers.
    -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
    # Qt finds its own files from where the program is, so no folder of the build machine's is
    # written into the program.
    -DFEATURE_relocatable=ON
    # Qt's own bill of materials of this build, <prefix>/sbom/qtbase-<version>.spdx (tag:value:
    # without Python's spdx-tools, which Debian lacks, Qt writes no JSON)
    -DQT_GENERATE_SBOM=ON
    # Installed through DESTDIR into the cache folder: Qt's files name this prefix, the same on
    # every machine, and never the cache's own folder (Qt is relocatable: the prefix is a name).
    "-DCMAKE_INSTALL_PREFIX=$install_prefix"
)

# The exact Debian packages that build it, so that the same key gives the same files, byte for
# byte (prepare-qt.sh), and a toolchain updated in Debian gives a new one.
package_arch=${arch//_/-}
toolchain_packages=("g++-mingw-w64-$package_arch-posix" "gcc-mingw-w64-$package_arch-posix-runtime"
    "binutils-mingw-w64-$package_arch" "mingw-w64-$package_arch-dev" cmake ninja-build qt6-base-dev-tools)
key="$( {
    printf '%s\n' "$source_id"
    "$cxx" --version
    dpkg-query -W -f='${Package} ${Version}\n' "${toolchain_packages[@]}" 2>&1
    printf '%s\n' "${configure_flags[@]}"
    cat "$toolchain_src"
} | sha256sum | cut -c1-12)"

[[ $print_key == 1 ]] && { echo "$key"; exit 0; }
name="qt-$qt_version-$arch-$key"
prefix="$cache/$name"
builddir="$cache/build/$name"
stamp="$prefix/.lunar-qt-complete"
# Kept out of the key: they only keep the build's own folders out of the libraries.
path_flags="-ffile-prefix-map=$srcdir=qtbase -ffile-prefix-map=$builddir=build"

complete() { [[ -f "$stamp" && -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]]; }
if complete; then
    log "reusing $prefix"
    echo "$prefix"
    exit 0
fi

# One build or unpacking per architecture at a time: a second run waits here, then reuses the
# result (one that only looks in the cache does not wait for a build).
exec {lock_fd}>"$cache/.build-qt-$arch.lock"
if ! flock --nonblock "$lock_fd"; then
    if [[ $cached_only == 1 ]]; then
        echo "no cached Qt for $arch with the cache key $key yet: another run is building it into $prefix" >&2
        exit 3
    fi
    log "another build of this Qt is running; waiting for it"
    flock "$lock_fd"
fi
if complete; then
    log "reusing $prefix, made meanwhile"
    echo "$prefix"
    exit 0
fi
# A prepared archive of exactly this Qt (seed-qt.sh): seconds instead of a build.
if bash "$here/seed-qt.sh" qt "$name" "$cache" >/dev/null && complete; then
    echo "$prefix"
    exit 0
fi
if [[ $cached_only == 1 ]]; then
    echo "no cached Qt for $arch with the cache key $key: neither in $cache nor as a prepared archive" >&2
    exit 3
fi

# --- 4. configure, build, install -------------------------------------------
[[ -n $qt_source ]] || unpack_source
# What could differ between two builds of these sources is fixed: the time Qt writes (its bill of
# materials, rcc) is the source's own, from its Debian changelog; modes follow no umask of the
# builder's; tools speak the same language.
epoch=0
[[ ! -f $srcdir/debian/changelog ]] || epoch=$(dpkg-parsechangelog -l "$srcdir/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH=$epoch TZ=UTC LC_ALL=C.UTF-8
unset LANGUAGE
# Qt's bill of materials takes its version from a git repository around its source, where there is
# one (the project's own, when the cache lies inside a checkout): only the source's own is Qt's.
export GIT_CEILING_DIRECTORIES=$(dirname "$srcdir")
umask 022
rm -rf "$prefix" "$builddir" "$prefix.staging"
mkdir -p "$prefix" "$builddir"
# Qt's generated qt.toolchain.cmake chain-loads this file: a copy inside the prefix, so the install
# does not depend on where the checkout lives (the reference to it is made relative below).
cp "$toolchain_src" "$prefix/toolchain-$arch.cmake"

log "configuring $source_words into $builddir"
# The targets and their object files, for objects.jsonl below (not part of the key: it changes
# nothing that is built).
/usr/bin/python3 "$here/release" query --build "$builddir"
cmake -S "$srcdir" -B "$builddir" "${configure_flags[@]}" \
    "-DCMAKE_C_FLAGS=$path_flags" "-DCMAKE_CXX_FLAGS=$path_flags" \
    "-DCMAKE_TOOLCHAIN_FILE=$prefix/toolchain-$arch.cmake"
log "configured after $(elapsed)"

cmake --build "$builddir" --parallel "$(nproc)"
log "built after $(elapsed)"

DESTDIR=$prefix.staging cmake --install "$builddir" >/dev/null
find "$prefix.staging$install_prefix" -mindepth 1 -maxdepth 1 -exec mv -t "$prefix" -- {} +
rm -rf "$prefix.staging"
[[ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]] || { echo "install lacks qt.toolchain.cmake" >&2; exit 1; }
# The folders Qt still writes into its files, made what the compiler makes them: Qt's toolchain
# file names the chain-loaded file, now beside it; qmake's files of the bundled libraries name their
# headers in the source tree (the program is built with CMake, which reads neither).
sed -i "s|^set(__qt_initially_configured_toolchain_file \"$prefix/|set(__qt_initially_configured_toolchain_file \"\${CMAKE_CURRENT_LIST_DIR}/../../../|" \
    "$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
sed -i "s|$srcdir/|qtbase/|g" "$prefix"/mkspecs/modules/qt_ext_*.pri

# --- 5. what the licence notices need ----------------------------------------
legal="$prefix/legal"
rm -rf "$legal" && mkdir -p "$legal/source" "$legal/attribution"
printf '%s\n' "$source_words" >"$legal/source.txt"
if [[ -n $qt_source ]]; then
    # The exact tree, as one tarball a release can publish: sorted, with fixed owners and times.
    tar --create --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 --exclude=.git \
        --exclude=.lunar-source-complete --transform="s,^\.,qtbase-$qt_version," -C "$srcdir" . |
        xz -T1 >"$legal/source/qtbase-$qt_version-${source_sum:0:12}.tar.xz"
else
    cp "$debian_dir"/qt6-base_* "$legal/source/"
fi
(
    cd "$srcdir"
    {
        find . -name qt_attribution.json -printf '%P\n'
        ls -d LICENSE.* LICENSES debian/copyright 2>/dev/null || true
        /usr/bin/python3 "$here/release" licence-files --source .
    } | sort -u | tar --create --files-from=- | tar --extract -C "$legal/attribution"
)
cp "$builddir/config.summary" "$legal/features.txt"
/usr/bin/python3 "$here/release" objects --source "$srcdir" --build "$builddir" >"$legal/objects.jsonl"

# No folder of this machine's may be left in Qt's files: the same sources give the same prepared
# archive wherever they are built (prepare-qt.sh).
if ! /usr/bin/python3 "$here/release" build-paths --prefix "$prefix" "$cache" "$srcdir" "$builddir" "$root"; then
    echo "the static Qt in $prefix names the folders it was built in (above); it is not marked complete" >&2
    exit 1
fi
# What it is, and nothing of when or where it was built; the time is the source's.
{
    echo "qt6-base $deb_version for $triplet"
    echo "source: $source_words"
    "$cxx" --version | head -n1
    echo "time: @$epoch"
} >"$stamp"
log "installed after $(elapsed): $(du -sh "$prefix" | cut -f1)"
# The build tree (about 2 GB) is not needed by the install; LUNAR_KEEP_QT_BUILD=1 keeps it.
if [[ "${LUNAR_KEEP_QT_BUILD:-0}" != 1 ]]; then
    rm -rf "$builddir"
fi
echo "$prefix"
