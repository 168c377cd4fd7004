#!/usr/bin/env bash
# Confirms that tools/assetgen/make_assets.py reproduces the committed resources/ byte for byte.
# Exit 0: identical; 1: a difference (the files differ or one is missing);
# 77: skipped, because the generator's Debian packages are not installed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repository="$(cd "$here/../.." && pwd)"
python=/usr/bin/python3

if ! "$python" -c "import numpy, PIL" 2>/dev/null; then
  echo "check_assets: skipped: python3-numpy or python3-pil is missing (scripts/bootstrap.sh installs them)"
  exit 77
fi

for font in /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf \
            /usr/share/fonts/opentype/dancingscript/DancingScript-Bold.otf; do
  if [ ! -f "$font" ]; then
    echo "check_assets: skipped: $font is missing (scripts/bootstrap.sh installs it)"
    exit 77
  fi
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$python" "$here/make_assets.py" --out "$scratch" >/dev/null

status=0
for made in "$scratch"/*; do
  name="$(basename "$made")"
  if cmp -s "$made" "$repository/resources/$name"; then
    echo "check_assets: $name identical"
  else
    echo "check_assets: $name differs from resources/$name (re-run tools/assetgen/make_assets.py and commit)"
    status=1
  fi
done
exit $status
