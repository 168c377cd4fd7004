#!/usr/bin/env bash
# Fails when a C++ file is not laid out as .clang-format says, naming each such file;
# scripts/format.sh lays them out.
source "$(dirname "$0")/common.sh"

report=$(own_cpp_files | xargs -0 /usr/bin/clang-format --dry-run -Werror --ferror-limit=1 --style=file 2>&1) && exit 0
unformatted=$(grep -oE '^[^: ]+\.(cpp|h):[0-9]+' <<<"$report" | cut -d: -f1 | sort -u)
[ -n "$unformatted" ] || { echo "$report" >&2; exit 1; }
echo "check-format.sh: not formatted (run bash scripts/format.sh):" >&2
sed 's/^/  /' <<<"$unformatted" >&2
exit 1
