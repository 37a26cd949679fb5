#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Makes the 24 spoken pieces in assets/data/ that the balance is read out with, in Festival's HTS
# voice cmu_us_slt_arctic_hts, then checks how well glued amounts are understood
# (assets/speech/check_speech.py; it needs the test build for the game's own order of the pieces).
# Run from the repo root, after scripts/build.sh:
#     bash assets/make_speech.sh [BUILD_DIR]       default build/
# Every file: WAV, 16-bit signed PCM, mono, 22050 Hz, as the effects (assets/make_sounds.sh).
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build}"
bash scripts/setup.sh assets
OUT=assets/data
RATE=22050
FINAL=(-c 1 -b 16 -e signed-integer)
WORK=(-c 1 -b 32 -e floating-point)
SOX=(sox -R -D -V2)

for tool in festival sox soxi awk; do
    command -v "$tool" >/dev/null || { echo "make_speech: $tool is missing (bash scripts/setup.sh assets)" >&2; exit 1; }
done
mkdir -p "$OUT"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
calc() { awk "BEGIN { printf \"%.6f\", $* }"; }

# The game glues pieces with no pause: tens are a stem and "ty", teens a stem and "teen", and the
# digits four, six, seven, eight and nine are their own stems. So the glue pieces are cut out of
# whole words, at the voice's own phone boundaries, and keep the sound they have inside a word:
# "ty" unstressed and falling, "teen" stressed. A whole word is cut at the pauses around it.
#   PIECE:WORDS:PHONES   PHONES counts the phones from 1, pauses left out; "all" is every one. WORDS
#   are said together ("_" between them), so that a piece can come from a word inside a phrase.
# "ty" comes from "twenty five": at the end of a phrase it is drawn out, and glued before "thousand"
# or "million" it was heard as "ty eight".
# "thousand" and "million" always follow a word, so they come from after one: said alone, each
# starts with a fade-in from silence that Festival counts as its first phone ("th", "m"); glued
# after a word, that near-silence is a stop's closure to a listener, and "sixty thousand" was heard
# as "sixty eight thousand". "thousand" comes from after the "s" of "six": its "th" keeps a trace
# of the word before, and after the "n" of "nine" that trace made "sixty thousand" and "eighty
# thousand" into "sixteen thousand" and "eighteen thousand"; after a vowel ("two", "twenty") it
# made "eight thousand" into "eighty thousand", and after the "t" of "eight" it made "twenty
# thousand" into "twenty eight thousand". "hundred" and "billion" stay as said alone: their "h" and "b" may
# start from silence, and "hundred" cut from "nine hundred" starts with the end of the "n" and
# was heard as "hundred two" before "thousand".
# "nine" comes from "nine million": said alone it ends drawn out (a long "ay", then a long, fading
# "n"), and glued before a word it was heard as "ninety" ("ninety million" for "nine million").
PIECES=(
    one:one:all two:two:all three:three:all four:four:all five:five:all six:six:all
    seven:seven:all eight:eight:all nine:nine_million:1-3 ten:ten:all eleven:eleven:all twelve:twelve:all
    hundred:hundred:all thousand:six_thousand:5-10 million:nine_million:4-9 billion:billion:all
    minus:minus:all more:more:all gehassig:nothing:all
    thir:thirteen:1-2 teen:thirteen:3-5 fif:fifteen:1-3 twen:twenty:1-4 ty:twenty_five:5-6
)
mapfile -t words < <(printf '%s\n' "${PIECES[@]}" | cut -d: -f2 | tr _ ' ' | sort -u)
festival --script assets/speech/speak_words.scm "$TMP" "${words[@]}" >"$TMP/segments.txt"
[[ $(wc -l <"$TMP/segments.txt") -eq ${#words[@]} ]] || { echo "make_speech: Festival said not every word" >&2; exit 1; }

printf '%-10s %-10s %-18s %8s %8s\n' piece word phones from to
names=()
declare -A FIRST_MS LAST_MS  # how long the first and the last phone of a piece last
for entry in "${PIECES[@]}"; do
    IFS=: read -r name word phones <<<"$entry"
    word=${word//_/ }
    # the start of the first phone is where the segment before it ends; the line of this very
    # phrase: the phones follow its words ("nine pau:..." is not "nine million pau:...")
    read -r from to list first last < <(grep -E "^$word [a-z]+:" "$TMP/segments.txt" | cut -c $((${#word} + 2))- | tr ' ' '\n' | awk -F: -v want="$phones" '
        BEGIN { if (want == "all") { lo = 1; hi = 1e9 } else { split(want, r, "-"); lo = r[1]; hi = r[2] } }
        { if ($1 == "pau") { prev = $2; next }
          k++
          if (k == lo) from = prev
          if (k >= lo && k <= hi) {
              to = $2; list = list (list == "" ? "" : "-") $1
              if (k == lo) first = ($2 - prev) * 1000
              last = ($2 - prev) * 1000 }
          prev = $2 }
        END { if (from == "" || to == "") exit 1; print from, to, list, first, last }')
    [[ -n $to ]] || { echo "make_speech: \"$word\" has no phones $phones" >&2; exit 1; }
    FIRST_MS[$name]=$first LAST_MS[$name]=$last
    printf '%-10s %-10s %-18s %8.3f %8.3f\n' "$name" "$word" "$list" "$from" "$to"
    # resampled whole, then cut, so the filter sees the word's own sound on both sides of a cut
    "${SOX[@]}" "$TMP/$word.wav" "${WORK[@]}" "$TMP/cut-$name.wav" rate -v $RATE trim "$from" "=$to"
    names+=("$name")
done

# One gain for all pieces, so that glued words keep the voice's own balance; the loudest peaks at -3 dBFS.
peak=0
for w in "${names[@]}"; do
    p=$(sox "$TMP/cut-$w.wav" -n stat 2>&1 | awk '/^(Max|Min)imum amplitude/ { v = $3 < 0 ? -$3 : $3; if (v > m) m = v } END { print m }')
    peak=$(awk "BEGIN { print ($p > $peak) ? $p : $peak }")
done
gain=$(calc "-3 - 20 * log($peak) / log(10)")
echo "gain for every piece: $gain dB"
for w in "${names[@]}"; do
    # 2 ms fades: a cut inside a word can fall on a voiced sound, this only rules out a click there
    "${SOX[@]}" "$TMP/cut-$w.wav" "${FINAL[@]}" "$OUT/$w.wav" gain "$gain" fade t 0.002 0 0.002
done

# --- Check every piece: format, length, level (one gain: the loudest at -3 dBFS, none clipped), and
# no pause at either end: the near-silence there (below 0.5% of full scale, -46 dBFS, measured sample
# by sample) lies within the piece's first or last phone. That is speech, not a pause: the closure of
# a "t" before its burst, the soft start of "th" and "f".
measure() {  # FILE: "PEAK_DB LEAD_MS TAIL_MS CLIPPED"
    sox "$1" -t dat - | awk -v rate=$RATE '
        /^;/ { next }
        { v = $2 < 0 ? -$2 : $2; if (v > peak) peak = v; if (v >= 0.9999) clipped++
          if (v > 0.005) { if (first == "") first = n; last = n }
          n++ }
        END { if (first == "") { first = n; last = -1 }
              printf "%.2f %.1f %.1f %d\n", (peak > 0 ? 20 * log(peak) / log(10) : -999),
                     first * 1000 / rate, (n - 1 - last) * 1000 / rate, clipped }'
}
bad=0 loudest=-999
declare -A LEAD TAIL_MS
echo
printf '%-14s %-32s %8s %8s %14s %14s\n' file format seconds 'peak dB' 'lead/phone ms' 'tail/phone ms'
for name in "${names[@]}"; do
    f="$OUT/$name.wav"
    format="$(soxi -t "$f") $(soxi -r "$f") Hz $(soxi -c "$f") ch $(soxi -b "$f") bit $(soxi -e "$f" | awk '{ print $1 }')"
    secs=$(soxi -D "$f")
    read -r pk lead tail clipped < <(measure "$f")
    LEAD[$name]=$lead TAIL_MS[$name]=$tail
    loudest=$(awk "BEGIN { print ($pk > $loudest) ? $pk : $loudest }")
    verdict=""
    [[ $format == "wav 22050 Hz 1 ch 16 bit Signed" ]] || verdict+=" format"
    awk "BEGIN { exit !($secs >= 0.1 && $secs <= 1.0) }" || verdict+=" length(0.1-1.0 s)"
    awk "BEGIN { exit !($pk <= -2.9 && $pk >= -16 && $clipped == 0) }" || verdict+=" level"
    awk "BEGIN { exit !($lead <= ${FIRST_MS[$name]} && $tail <= ${LAST_MS[$name]}) }" || verdict+=" silent-edge"
    printf '%-14s %-32s %8.3f %8.2f %6.1f / %5.1f %6.1f / %5.1f%s\n' "$name.wav" "$format" "$secs" "$pk" \
        "$lead" "${FIRST_MS[$name]}" "$tail" "${LAST_MS[$name]}" \
        "${verdict:+  BAD:$verdict}"
    [[ -z $verdict ]] || bad=1
done
awk "BEGIN { exit !($loudest >= -3.1) }" || { echo "make_speech: the loudest piece peaks at $loudest dBFS, not -3" >&2; bad=1; }

# --- Glue samples to listen to, in /tmp/zandavo-glue. Each must last exactly as long as its pieces
# together; the widest near-silence across a join (the first piece's tail plus the next one's lead)
# is shown, and must stay within the two phones that meet there.
GLUE=/tmp/zandavo-glue
mkdir -p "$GLUE"
echo
printf '%-34s %8s %8s %14s\n' phrase seconds pieces 'widest join ms'
for phrase in "two hundred fif ty thousand" "thir teen" "minus seven ty eight" "twen ty one million" \
              "nine hundred nine ty nine billion" "four teen thousand fif teen" "six ty six teen" "gehassig more" "eight teen"; do
    files=() sum=0 gap=0 prev="" verdict=""
    for w in $phrase; do
        files+=("$OUT/$w.wav"); sum=$(calc "$sum + $(soxi -D "$OUT/$w.wav")")
        if [[ -n $prev ]]; then
            gap=$(awk "BEGIN { j = ${TAIL_MS[$prev]} + ${LEAD[$w]}; print (j > $gap) ? j : $gap }")
            awk "BEGIN { exit !(${TAIL_MS[$prev]} + ${LEAD[$w]} <= ${LAST_MS[$prev]} + ${FIRST_MS[$w]}) }" ||
                verdict+=" gap"
        fi
        prev=$w
    done
    out="$GLUE/${phrase// /_}.wav"
    "${SOX[@]}" "${files[@]}" "$out"
    secs=$(soxi -D "$out")
    awk "BEGIN { d = $secs - $sum; exit !(d < 0.0001 && d > -0.0001) }" || verdict+=" length"
    printf '%-34s %8.3f %8.3f %14.1f%s\n' "$phrase" "$secs" "$sum" "$gap" "${verdict:+  BAD:$verdict}"
    [[ -z $verdict ]] || bad=1
done

if ((bad)); then echo "make_speech: some pieces are not right, see BAD above" >&2; exit 1; fi
echo "make_speech: ${#names[@]} pieces in $OUT, all checked"
echo
python3 assets/speech/check_speech.py --build "$build"
