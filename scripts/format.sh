#!/usr/bin/env bash
# Lays out every C++ file of the repository as .clang-format says (Debian's clang-format).
source "$(dirname "$0")/common.sh"

own_cpp_files | xargs -0 -n 20 -P "$(nproc)" /usr/bin/clang-format -i --style=file
echo "format.sh: formatted $(own_cpp_files | tr -cd '\0' | wc -c) files"
