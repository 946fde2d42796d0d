#!/usr/bin/env bash
# Makes the demo's sounds with sox and espeak-ng (Debian packages of those names):
#   sound/bgm_intro.ogg, sound/bgm_loop.ogg  the music: a short intro, then a loop that repeats
#   sound/chime.wav                          the shooting star's effect
#   voice/akari1.wav, voice/akari2.wav       two of Akari's lines
# Run from anywhere: examples/demo/tools/make_sounds.sh. The files are kept in the repository.
set -euo pipefail
game="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One bar: a soft chord under a four-note arpeggio, 2 s at 44100 Hz stereo.
bar() {
  local out="$1" root="$2" third="$3" fifth="$4" high="$5"
  local notes=()
  for note in "$root" "$third" "$fifth" "$high"; do
    sox -n -r 44100 -c 2 "$work/n$note.wav" synth 0.5 pluck "$note" fade 0 0.5 0.3 vol 0.35
    notes+=("$work/n$note.wav")
  done
  sox "${notes[@]}" "$work/arp.wav"
  sox -n -r 44100 -c 2 "$work/pad.wav" synth 2 sine "$root" sine "$fifth" remix 1,2 1,2 fade 0.05 2 0.05 vol 0.12
  sox -m "$work/arp.wav" "$work/pad.wav" "$out"
}

bar "$work/i1.wav" A3 C4 E4 A4
bar "$work/l1.wav" F3 A3 C4 F4
bar "$work/l2.wav" G3 B3 D4 G4
bar "$work/l3.wav" E3 G3 B3 E4
bar "$work/l4.wav" A3 C4 E4 A4
sox "$work/i1.wav" -C 0 "$game/sound/bgm_intro.ogg"
sox "$work/l1.wav" "$work/l2.wav" "$work/l3.wav" "$work/l4.wav" -C 0 "$game/sound/bgm_loop.ogg"

sox -n -r 22050 -c 1 -b 16 "$game/sound/chime.wav" synth 1.2 sine 1568 fade 0 1.2 1.1 vol 0.25

espeak-ng -v ja -s 150 -w "$work/v1.wav" "ねえ、知ってる？"
espeak-ng -v ja -s 150 -w "$work/v2.wav" "ないしょ。"
for line in 1 2; do
  sox "$work/v$line.wav" -r 22050 -c 1 -b 16 "$game/voice/akari$line.wav" vol 0.8
done
