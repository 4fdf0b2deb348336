#!/bin/sh
# Installs the build into a temporary prefix, then builds and runs a consumer through
# find_package(orucv) and through pkg-config.
set -e
build="$1"; here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
cmake -S "$here" -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/consumer" >/dev/null
LD_LIBRARY_PATH="$tmp/prefix/lib" "$tmp/consumer/consumer"
libdir="$(dirname "$(find "$tmp/prefix" -name orucv.pc)")"
flags="$(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs orucv)"
cc -std=c99 "$here/consumer.c" $flags -o "$tmp/pc-consumer"
LD_LIBRARY_PATH="$(dirname "$libdir")" "$tmp/pc-consumer"
echo "installed package works through find_package and pkg-config"
