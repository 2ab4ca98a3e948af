#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not laid out as .clang-format says.
# Mend them with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for c in clang-format-14 clang-format; do
  if command -v "$c" >/dev/null; then formatter="$c"; break; fi
done
if [ -z "$formatter" ]; then
  echo "check_format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

bad=()
while IFS= read -r -d '' f; do
  "$formatter" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files -z '*.cpp' '*.h')

if [ ${#bad[@]} -gt 0 ]; then
  echo "check_format: ${#bad[@]} file(s) not formatted:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "mend with: git ls-files '*.cpp' '*.h' | xargs $formatter -i" >&2
  exit 1
fi
echo "check_format: all C++ files formatted"
