#!/usr/bin/env bash
# Usage: check_library.sh OBJDUMP LIBRARY PREFIX
# The library exports no more than the 60 functions that the C client resolves, a DLL imports only Windows' own
# libraries, and pkg-config finds the installed headers.
set -euo pipefail
objdump=$1 library=$2 prefix=$3

if [[ $library == *.dll ]]; then
    exports=$("$objdump" -p "$library" | sed -n '/Ordinal\/Name Pointer/,/^$/p' | grep -E '^\s+\[')
    foreign=$("$objdump" -p "$library" | sed -n 's/.*DLL Name: //p' |
        grep -viE '^(kernel32|user32|gdi32|winmm|ddraw|msvcrt)\.dll$' || true)
    [[ -z $foreign ]] || { echo "imports $foreign"; exit 1; }
else
    exports=$("$objdump" -T "$library" | grep -E '^[0-9a-f]{16} ' | grep -vF '*UND*')
fi
(($(wc -l <<<"$exports") == 60)) || { echo "does not export 60 names:"; echo "$exports"; exit 1; }

headers=$(PKG_CONFIG_PATH=$(echo "$prefix"/lib*/pkgconfig) pkg-config --variable=includedir ztplayer)
test -f "$headers/ztplayer/player.h"
