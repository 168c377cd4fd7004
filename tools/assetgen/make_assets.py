#!/usr/bin/python3
"""Re-creates the plug-in's embedded assets (see tools/README.md).

    /usr/bin/python3 tools/assetgen/make_assets.py [--out DIR] [NAME ...]

Writes every asset, or only the named ones, into DIR (default: resources/).
The output depends only on this code, its fixed seeds and the Debian packages
the bootstrap installs, so running it again reproduces the committed files.
"""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # keep the work tree clean
TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)

from assetgen.catalogue import ASSETS  # noqa: E402

REPOSITORY = os.path.dirname(TOOLS)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(REPOSITORY, "resources"))
    parser.add_argument("names", nargs="*", help="asset file names; all when none")
    args = parser.parse_args()

    known = [name for name, _ in ASSETS]
    unknown = [name for name in args.names if name not in known]
    if unknown:
        parser.error("unknown asset(s): " + ", ".join(unknown) + "; known: " + ", ".join(known))

    os.makedirs(args.out, exist_ok=True)
    for name, make in ASSETS:
        if args.names and name not in args.names:
            continue
        started = time.monotonic()
        data = make()
        with open(os.path.join(args.out, name), "wb") as file:
            file.write(data)
        print(f"{name:22} {len(data):>9} bytes  {time.monotonic() - started:5.1f} s")


if __name__ == "__main__":
    main()
