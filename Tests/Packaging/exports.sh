#!/usr/bin/env bash
# The library exports what its headers mark with VX_API, all of it and nothing else. Usage: exports.sh LIBRARY HEADERS
set -euo pipefail
export LC_ALL=C

declared() {
    sed -nE 's/^class VX_API (\w+).*/Tovra::Vexil::\1/p; s/^VX_API [^(]*\b(\w+)\(.*/\1/p' "$1"/*.h
}

# The operations, type information and virtual table of a class count as the class.
exported() {
    nm --dynamic --defined-only --demangle --format=just-symbols "$1" |
        sed -E 's/^((typeinfo|typeinfo name|vtable) for )?(Tovra::Vexil::\w+).*/\3/'
}

names=$(declared "$2" | sort -u)
[[ -n $names ]]
diff <(echo "$names") <(exported "$1" | sort -u)
