#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program; files and folders named
# after the command are checked.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$top/scripts/setup.sh"
"$top/scripts/build.sh"

exec "$top/build/app/Lexameter" "$@"
