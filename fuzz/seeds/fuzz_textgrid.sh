#!/usr/bin/env bash
# Writes seed inputs for fuzz_textgrid into DIR: both text formats, a tier of points, UTF-16 with either
# byte order, quotes inside a label.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cat >"$dir/long" <<'GRID'
File type = "ooTextFile"
Object class = "TextGrid"

xmin = 0
xmax = 1.5
tiers? <exists>
size = 2
item []:
    item [1]:
        class = "IntervalTier"
        name = "vowel"
        xmin = 0
        xmax = 1.5
        intervals: size = 3
        intervals [1]:
            xmin = 0
            xmax = 0.4
            text = ""
        intervals [2]:
            xmin = 0.4
            xmax = 0.9
            text = "a ""long"" one"
        intervals [3]:
            xmin = 0.9
            xmax = 1.5
            text = "i"
    item [2]:
        class = "TextTier"
        name = "tones"
        xmin = 0
        xmax = 1.5
        points: size = 1
        points [1]:
            number = 0.6
            mark = "H*"
GRID
printf '"ooTextFile"\n"TextGrid"\n\n0\n1\n<exists>\n1\n"IntervalTier"\n"v"\n0\n1\n2\n0\n0.5\n"e"\n0.5\n1\n""\n' >"$dir/short"
iconv -f UTF-8 -t UTF-16LE "$dir/short" | { printf '\xff\xfe'; cat; } >"$dir/utf16le"
iconv -f UTF-8 -t UTF-16BE "$dir/long" | { printf '\xfe\xff'; cat; } >"$dir/utf16be"
