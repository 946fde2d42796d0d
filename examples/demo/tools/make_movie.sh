#!/usr/bin/env bash
# Makes the demo's opening movie, movie/opening.mpg (MPEG-1 with MPEG audio, 640 x 480, 4 s):
# the title fading in over a night sky, with a soft chord. Needs the ffmpeg command-line tool.
set -euo pipefail
demo="$(cd "$(dirname "$0")/.." && pwd)"
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
title="星のふる丘"
ffmpeg -v error -y \
  -f lavfi -i "gradients=s=640x480:c0=0x101838:c1=0x304880:x0=0:y0=0:x1=0:y1=480:d=4:r=25" \
  -f lavfi -i "sine=frequency=392:duration=4" -f lavfi -i "sine=frequency=494:duration=4" \
  -f lavfi -i "sine=frequency=587:duration=4" \
  -filter_complex "[0]drawtext=fontfile=$font:text=$title:fontsize=56:fontcolor=0xfff0c0:x=(w-tw)/2:y=(h-th)/2-20:alpha='min(t/1.5,1)',drawtext=fontfile=$font:text=Torvane:fontsize=24:fontcolor=0xa8e0ff:x=(w-tw)/2:y=h/2+50:alpha='max(min((t-1.5)/1,1),0)',fade=t=out:st=3.3:d=0.7,format=yuv420p[v];[1][2][3]amix=inputs=3,volume=0.6,afade=t=in:d=0.5,afade=t=out:st=3:d=1[a]" \
  -map "[v]" -map "[a]" -c:v mpeg1video -q:v 3 -c:a mp2 -b:a 96k "$demo/movie/opening.mpg"
