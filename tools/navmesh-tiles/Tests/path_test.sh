#!/usr/bin/env bash
# An L-shaped corridor one cell wide on a 4 x 4 grid of 2-unit cells (row 0, column 1, row 3; the
# other cells are holes): the path from (1, 1) to (7, 7) turns at the two inner corners.
set -euo pipefail
tool="$1"; out="$2"
expected=$'1.000 0.000 1.000\n2.000 0.000 2.000\n4.000 0.000 6.000\n7.000 0.000 7.000'
actual="$("$tool" "$out" --tile 0,0 --grid 4x4 --tile-size 8 --cell 0.25 --bvtree \
    --holes 2,0,3,0,0,1,2,1,3,1,0,2,2,2,3,2,0,3 --path 1,1 7,7)"
if [ "$actual" != "$expected" ]; then
    echo "navmesh-tiles path: expected"; echo "$expected"; echo "got"; echo "$actual"
    exit 1
fi
echo "navmesh-tiles path: the four expected corners"
