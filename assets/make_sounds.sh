#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Makes the sound effects in assets/data/, synthesised with sox. The spoken pieces the balance is
# read out with come from assets/make_speech.sh. Run from the repo root:
#     bash assets/make_sounds.sh
# Same tools, same output: sox runs in repeatable mode (fixed noise seed) and without dither.
# Every file: WAV, 16-bit signed PCM, mono, 22050 Hz.
set -euo pipefail

cd "$(dirname "$0")/.."
bash scripts/setup.sh assets
OUT=assets/data
RATE=22050
FINAL=(-c 1 -b 16 -e signed-integer)
WORK=(-c 1 -b 32 -e floating-point)  # intermediates in float, so mixing and decays lose nothing
SOX=(sox -R -D -V2)

for tool in sox soxi awk; do
    command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing (apt-get install sox)" >&2; exit 1; }
done
mkdir -p "$OUT"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

calc() { awk "BEGIN { printf \"%.6f\", $* }"; }
midi() { calc "440 * 2 ^ (($1 - 69) / 12)"; }   # note number -> Hz (69 = A4)

# tone FILE START LEN FREQ "EFFECTS" WEIGHT...
# Additive tone: harmonic n of FREQ gets the n-th weight; FREQ "A>B" glides from A Hz at the start
# to B Hz at LEN (sox's bend would delay and pump the sound). Harmonics from 10 kHz up are left out,
# since at 22050 Hz they would fold back as off-key whistles. EFFECTS shape it (pitch, envelope)
# and must end with strike or swell, which cut it at LEN; it is made TAIL seconds longer so that a
# decay can be drawn past the cut. START seconds of silence go in front so the notes of a tune can
# simply be mixed.
TAIL=6
tone() {
    local file=$1 start=$2 len=$3 freq=$4 shape=$5; shift 5
    local from=${freq%>*} to=${freq#*>}
    local end specs=() remix="" n=0 w
    end=$(calc "$from + ($to - $from) * ($len + $TAIL) / $len")  # the glide runs on into the tail
    for w in "$@"; do
        awk "BEGIN { exit !($from * ($n + 1) < 10000) }" || break
        n=$((n + 1))
        specs+=(sine "$(calc "$from * $n")-$(calc "$end * $n")"); remix+="${remix:+,}${n}v$w"
    done
    # shellcheck disable=SC2086  # shape is a list of effects
    "${SOX[@]}" -r $RATE -c $n -n "${WORK[@]}" "$file" synth "$(calc "$len + $TAIL")" "${specs[@]}" remix "$remix" $shape pad "$start"
}

# noise FILE START LEN TYPE "EFFECTS": like tone, for one of sox's noises
noise() {
    local file=$1 start=$2 len=$3 type=$4 shape=$5
    # shellcheck disable=SC2086
    "${SOX[@]}" -r $RATE -c 1 -n "${WORK[@]}" "$file" synth "$(calc "$len + $TAIL")" $type $shape pad "$start"
}

# finish NAME "EFFECTS" PART... : mixes the parts into assets/data/NAME.wav, peaks at -3 dBFS.
finish() {
    local name=$1 shape=$2; shift 2
    local mix=()
    (($# > 1)) && mix=(-m)
    # shellcheck disable=SC2086
    "${SOX[@]}" "${mix[@]}" "$@" "${FINAL[@]}" "$OUT/$name.wav" $shape norm -3
}

# Envelopes; both end the sound at LEN. strike LEN DECAY [RELEASE [ATTACK]]: sharp attack, then
# an exponential decay of 100 dB over DECAY seconds (at most TAIL), cut at LEN with a short release.
# swell LEN [ATTACK [RELEASE]]: soft attack for wind instruments, held, then released.
strike() { echo "fade l 0 $2 $2 fade t ${4:-0.004} $1 ${3:-0.02}"; }
swell() { echo "fade q ${2:-0.03} $1 ${3:-0.04}"; }

BRIGHT=(1 .5 .3 .2 .12)
SOFT=(1 .3 .1)
BELL=(1 0 .35 0 .15)
BRASS=(1 .75 .6 .5 .4 .3 .22 .16 .11 .07)

# --- Wechsel: reel tick, every 75 ms while a reel spins, cut off by the next one.
# Two inharmonic partials and a 6 ms hiss; starts at full level with no lead-in.
tone "$TMP/w1.wav" 0 0.05 2150 "$(strike 0.05 0.12 0.006 0)" 1
tone "$TMP/w2.wav" 0 0.05 3730 "$(strike 0.05 0.07 0.006 0)" 1
noise "$TMP/w3.wav" 0 0.006 whitenoise "vol 0.5 highpass 2500 $(strike 0.006 0.03 0.002 0)"
finish Wechsel "" "$TMP/w1.wav" "$TMP/w2.wav" "$TMP/w3.wav"

# --- OhYeah: play again. Rising G5 C6 E6, the last one ringing.
tone "$TMP/o1.wav" 0.00 0.14 "$(midi 79)" "$(strike 0.14 1.2)" "${BRIGHT[@]}"
tone "$TMP/o2.wav" 0.12 0.14 "$(midi 84)" "$(strike 0.14 1.2)" "${BRIGHT[@]}"
tone "$TMP/o3.wav" 0.24 0.56 "$(midi 88)" "$(strike 0.56 3.0 0.06) tremolo 7 25" "${BRIGHT[@]}"
tone "$TMP/o4.wav" 0.24 0.56 "$(midi 79)" "$(strike 0.56 3.0 0.06)" .5 .15
finish OhYeah "" "$TMP"/o?.wav

# --- tschue: goodbye. Falling G5 E5 D5 C5 over a soft C major third, gently fading.
tone "$TMP/t1.wav" 0.00 0.24 "$(midi 79)" "$(strike 0.24 2.5 0.04 0.012)" "${SOFT[@]}"
tone "$TMP/t2.wav" 0.24 0.24 "$(midi 76)" "$(strike 0.24 2.5 0.04 0.012)" "${SOFT[@]}"
tone "$TMP/t3.wav" 0.48 0.24 "$(midi 74)" "$(strike 0.24 2.5 0.04 0.012)" "${SOFT[@]}"
tone "$TMP/t4.wav" 0.72 0.88 "$(midi 72)" "$(strike 0.88 6 0.05 0.012) tremolo 5 20" "${SOFT[@]}"
tone "$TMP/t5.wav" 0.72 0.88 "$(midi 64)" "$(strike 0.88 6 0.05)" .4 .1
tone "$TMP/t6.wav" 0.72 0.88 "$(midi 67)" "$(strike 0.88 6 0.05)" .3 .08
finish tschue "" "$TMP"/t?.wav

# --- Anfang: stake accepted. Coin-like B5 to E6, the second ringing out.
tone "$TMP/a1.wav" 0.00 0.09 "$(midi 83)" "$(strike 0.09 1.0 0.01)" "${BELL[@]}"
tone "$TMP/a2.wav" 0.08 0.52 "$(midi 88)" "$(strike 0.52 2.5 0.05)" "${BELL[@]}"
finish Anfang "" "$TMP"/a?.wav

# --- Hauab: quit. Four muted-trombone steps down, G3 F#3 F3 E3; the last sags and wobbles.
tone "$TMP/h1.wav" 0.00 0.20 "$(midi 55)" "$(swell 0.20 0.06 0.06)" "${BRASS[@]}"
tone "$TMP/h2.wav" 0.21 0.20 "$(midi 54)" "$(swell 0.20 0.06 0.06)" "${BRASS[@]}"
tone "$TMP/h3.wav" 0.42 0.20 "$(midi 53)" "$(swell 0.20 0.06 0.06)" "${BRASS[@]}"
tone "$TMP/h4.wav" 0.63 0.42 "$(midi 52)>$(midi 51)" "tremolo 6 35 $(swell 0.42 0.06 0.10)" "${BRASS[@]}"
finish Hauab "lowpass 1800" "$TMP"/h?.wav

# --- Auswert1: evaluation. A snare roll that speeds up and swells, then a bass hit with a cymbal.
t=0 i=0 strokes=()
while awk "BEGIN { exit !($t < 1.05) }"; do
    gap=$(calc "0.058 - 0.026 * $t / 1.05")        # strokes close in: 58 ms apart down to 32 ms
    level=$(calc "0.3 + 0.7 * ($t / 1.05) ^ 2")
    f=$(printf '%s/r%02d' "$TMP" $i)
    noise "$f-n.wav" 0 "$gap" whitenoise "vol 0.6 highpass 1500 lowpass 7000 $(strike "$gap" 0.15 0.004 0) vol $level"
    tone "$f-b.wav" 0 "$gap" 190 "vol 0.25 $(strike "$gap" 0.08 0.004 0) vol $level" 1
    "${SOX[@]}" -m "$f-n.wav" "$f-b.wav" "${WORK[@]}" "$f.wav"
    strokes+=("$f.wav")
    t=$(calc "$t + $gap"); i=$((i + 1))
done
"${SOX[@]}" "${strokes[@]}" "${WORK[@]}" "$TMP/e-roll.wav"
hit=$(soxi -D "$TMP/e-roll.wav")
# the kick's pitch drop has to span its own 0.8 s, so it is not made with noise (which adds TAIL)
# shellcheck disable=SC2046
"${SOX[@]}" -r $RATE -c 1 -n "${WORK[@]}" "$TMP/e-kick.wav" synth 0.8 sine 120-45 vol 0.5 $(strike 0.40 0.8 0.05 0) pad "$hit"
noise "$TMP/e-crash.wav" "$hit" 0.40 whitenoise "vol 0.15 highpass 3000 $(strike 0.40 2.5 0.03 0)"
noise "$TMP/e-snare.wav" "$hit" 0.12 whitenoise "vol 0.4 highpass 1200 lowpass 7000 $(strike 0.12 0.25 0.02 0)"
finish Auswert1 "" "$TMP"/e-*.wav

# --- Auswert2: evaluation, other take. An accelerating arpeggio C4..C7 up to a shimmering C major chord.
notes=(60 64 67 72 76 79 84 88)
at=0 gap=0.11 parts=()
for i in "${!notes[@]}"; do
    tone "$TMP/g$i.wav" "$at" 0.30 "$(midi "${notes[$i]}")" "$(strike 0.30 0.9 0.05)" "${BELL[@]}"
    parts+=("$TMP/g$i.wav")
    at=$(calc "$at + $gap"); gap=$(calc "$gap - 0.008")
done
for n in 72 76 79 84; do
    tone "$TMP/gc$n.wav" "$at" 0.75 "$(midi $n)" "$(strike 0.75 4.0 0.07) tremolo 9 30" "${BELL[@]}"
    parts+=("$TMP/gc$n.wav")
done
finish Auswert2 "" "${parts[@]}"

# --- Rekord2: new champion. Brass fanfare C5 C5 C5 G5, E5, then a held G5 over C major.
tone "$TMP/f1.wav" 0.00 0.11 "$(midi 72)" "$(swell 0.11 0.012 0.03)" "${BRASS[@]}"
tone "$TMP/f2.wav" 0.13 0.11 "$(midi 72)" "$(swell 0.11 0.012 0.03)" "${BRASS[@]}"
tone "$TMP/f3.wav" 0.26 0.11 "$(midi 72)" "$(swell 0.11 0.012 0.03)" "${BRASS[@]}"
tone "$TMP/f4.wav" 0.39 0.30 "$(midi 79)" "$(swell 0.30 0.015 0.05)" "${BRASS[@]}"
tone "$TMP/f5.wav" 0.71 0.13 "$(midi 76)" "$(swell 0.13 0.012 0.03)" "${BRASS[@]}"
tone "$TMP/f6.wav" 0.86 0.64 "$(midi 79)" "tremolo 5.5 15 $(swell 0.64 0.015 0.18)" "${BRASS[@]}"
tone "$TMP/f7.wav" 0.86 0.64 "$(midi 76)" "$(swell 0.64 0.03 0.18) vol 0.6" "${BRASS[@]}"
tone "$TMP/f8.wav" 0.86 0.64 "$(midi 72)" "$(swell 0.64 0.03 0.18) vol 0.6" "${BRASS[@]}"
tone "$TMP/f9.wav" 0.86 0.64 "$(midi 60)" "$(swell 0.64 0.03 0.18) vol 0.5" "${BRASS[@]}"
finish Rekord2 "lowpass 3500" "$TMP"/f?.wav

# --- Check every file: format, length, peak, and near-silence (below 0.5% of full scale, -46 dBFS)
# at either end, measured sample by sample.
CHECKS=(Wechsel:0.04:0.06 OhYeah:0.7:0.9 tschue:1.2:1.8 Anfang:0.5:0.7 Hauab:0.9:1.1
         Auswert1:1.2:1.6 Auswert2:1.2:1.6 Rekord2:1.4:1.6)
measure() {  # FILE: "PEAK_DB LEAD_MS TAIL_MS"
    sox "$1" -t dat - | awk -v rate=$RATE '
        /^;/ { next }
        { v = $2 < 0 ? -$2 : $2; if (v > peak) peak = v
          if (v > 0.005) { if (first == "") first = n; last = n }
          n++ }
        END { if (first == "") { first = n; last = -1 }
              printf "%.2f %.1f %.1f\n", (peak > 0 ? 20 * log(peak) / log(10) : -999),
                     first * 1000 / rate, (n - 1 - last) * 1000 / rate }'
}
bad=0
printf '%-14s %-32s %8s %8s %8s %8s\n' file format seconds 'peak dB' 'lead ms' 'tail ms'
for entry in "${CHECKS[@]}"; do
    IFS=: read -r name lo hi <<<"$entry"
    f="$OUT/$name.wav"
    format="$(soxi -t "$f") $(soxi -r "$f") Hz $(soxi -c "$f") ch $(soxi -b "$f") bit $(soxi -e "$f" | awk '{ print $1 }')"
    secs=$(soxi -D "$f")
    read -r pk lead tail < <(measure "$f")
    verdict=""
    [[ $format == "wav 22050 Hz 1 ch 16 bit Signed" ]] || verdict+=" format"
    awk "BEGIN { exit !($secs >= $lo && $secs <= $hi) }" || verdict+=" length($lo-$hi s)"
    awk "BEGIN { exit !($pk <= -2.9 && $pk >= -12) }" || verdict+=" level"
    awk "BEGIN { exit !($lead <= 10 && $tail <= 10) }" || verdict+=" silent-edge"
    printf '%-14s %-32s %8.3f %8.2f %8.1f %8.1f%s\n' "$name.wav" "$format" "$secs" "$pk" "$lead" "$tail" \
        "${verdict:+  BAD:$verdict}"
    [[ -z $verdict ]] || bad=1
done

if ((bad)); then echo "make_sounds: some recordings are not right, see BAD above" >&2; exit 1; fi
echo "make_sounds: ${#CHECKS[@]} effects in $OUT, all checked"
