#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""How well a listener understands the balance read out: amounts glued from the spoken pieces in the
order the game says them (tools/speechorder, the game's own NumberSpeaker) are transcribed by
pocketsphinx with Debian's en-us model, held to a grammar of English amounts (amounts.jsgf).

The sample: every amount 0 to 120, the boundaries of the scales, each teen and tens word before
"thousand" and "million" (150 amounts), and RANDOM more drawn at random up to 999 999 999 (as many
of each length in digits). Fails below 95% heard exactly, or when a teen
is heard as a tens word or the reverse ("fifteen" as "fifty").

    check_speech.py [--build DIR] [--pieces DIR] [--random N] [--seed N] [--favour DIGIT]
    check_speech.py --whole [--random N] [--seed N]     Festival says each amount whole (the floor)
    check_speech.py --transcribe FILE...                prints what is heard in each recording

--measure prints the figure without failing (for other pieces, such as an older set).
"""

import argparse
import difflib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MODEL = "/usr/share/pocketsphinx/model/en-us"
GRAMMAR = os.path.join(HERE, "amounts.jsgf")
RATE = 16000  # the model's rate

ONES = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
TEENS = ["thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"]
TENS = ["twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
VALUE = dict({w: i + 1 for i, w in enumerate(ONES)}, ten=10, eleven=11, twelve=12,
             **{w: 13 + i for i, w in enumerate(TEENS)}, **{w: 20 + 10 * i for i, w in enumerate(TENS)})
SCALE = {"thousand": 1000, "million": 1000000, "billion": 1000000000}
WORDS = sorted(set(VALUE) | set(SCALE) | {"hundred", "nothing"})
# A stem glued to "ty" or "teen", as written
SPELLING = {("twen", "ty"): "twenty", ("four", "ty"): "forty", ("eight", "ty"): "eighty",
            ("eight", "teen"): "eighteen"}

NEEDED_PERCENT = 95.0


def fail(message):
    print("check_speech: " + message, file=sys.stderr)
    sys.exit(2)


def need(tool, package):
    if shutil.which(tool) is None:
        fail(f"{tool} is missing (apt-get install {package}; bash scripts/setup.sh test)")


def amount_of(words):
    """The amount an English text stands for ("two hundred fifty thousand": 250000), or None."""
    if words == ["nothing"]:
        return 0
    if not words:
        return None
    total = group = 0
    for w in words:
        if w in VALUE:
            group += VALUE[w]
        elif w == "hundred":
            group *= 100
        elif w in SCALE:
            total += group * SCALE[w]
            group = 0
        else:
            return None
    return total + group


def written(pieces):
    """The words of the game's pieces: "fif ty" is "fifty", "nothing" stays."""
    words = []
    for p in pieces:
        if p in ("ty", "teen") and words:
            stem = words.pop()
            words.append(SPELLING.get((stem, p), stem + p))
        else:
            words.append(p)
    return words


def sample(count, seed, favour=None):
    """FAVOUR: each digit of the random amounts is this digit half of the time, so that its words
    ("nine", "nineteen", "ninety", "nine hundred", "nine million") come in every position."""
    amounts = list(range(0, 121))
    for n in range(3, 9):  # 999 1000 1001, 9999 10000 10001, ... 999999 1000000 1000001, ...
        amounts += [10 ** n - 1, 10 ** n, 10 ** n + 1]
    amounts += [999999999]
    # every teen and tens word right before "thousand" and "million", with tails of each length: a
    # glued "ty" is heard as "teen" there first, and the reverse
    for n in list(range(13, 20)) + list(range(20, 100, 10)):
        for tail in (0, 3, 63, 383, 867):
            amounts += [n * 1000 + tail, n * 1000000 + tail * 1000 + tail]
    rng = random.Random(seed)
    for i in range(count):
        digits = 1 + i % 9
        if favour is None:
            amounts.append(rng.randrange(10 ** (digits - 1) if digits > 1 else 0, 10 ** digits))
            continue
        text = ""
        for k in range(digits):
            lowest = 1 if k == 0 and digits > 1 else 0
            text += str(favour if favour >= lowest and rng.random() < 0.5 else rng.randrange(lowest, 10))
        amounts.append(int(text))
    return amounts


def game_order(build, amounts):
    """[(amount, pieces, files)] as the game says them."""
    tool = os.path.join(build, "tools", "speechorder")
    if not os.access(tool, os.X_OK):
        fail(f"{tool} is not built (bash scripts/build.sh, or ninja -C {build} speechorder)")
    out = subprocess.run([tool], input="".join(f"{a}\n" for a in amounts), capture_output=True,
                         text=True, check=True).stdout
    result = []
    for line in out.splitlines():
        amount, pieces, files = line.split("\t")
        result.append((int(amount), pieces.split(), files.split()))
    return result


def to_raw(src, dst, pad=0.0):
    """Any recording as the recogniser's input: raw 16 kHz 16-bit mono, PAD seconds of silence
    on either side."""
    effects = ["pad", str(pad), str(pad)] if pad else []
    subprocess.run(["sox", "-D", "-V1", src, "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16",
                    "-e", "signed-integer", dst] + effects, check=True)


def dictionary(path):
    """The model's pronunciations of the grammar's words only: a small dictionary loads at once."""
    wanted = set(WORDS)
    with open(os.path.join(MODEL, "cmudict-en-us.dict")) as src, open(path, "w") as dst:
        for line in src:
            head = line.split(" ", 1)[0]
            if head.split("(", 1)[0] in wanted:
                dst.write(line)


def transcribe(raws, work):
    """Heard words for each raw recording, decoded in two batches side by side (two cores)."""
    dict_path = os.path.join(work, "amounts.dict")
    dictionary(dict_path)
    ids = [os.path.splitext(os.path.basename(r))[0] for r in raws]
    folder = os.path.dirname(raws[0])
    batches = [ids[i::2] for i in range(2)]
    procs = []
    for k, batch in enumerate(batches):
        if not batch:
            continue
        ctl = os.path.join(work, f"batch{k}.ctl")
        with open(ctl, "w") as f:
            f.write("".join(i + "\n" for i in batch))
        hyp = os.path.join(work, f"batch{k}.hyp")
        procs.append((hyp, subprocess.Popen(
            ["pocketsphinx_batch", "-hmm", os.path.join(MODEL, "en-us"), "-dict", dict_path,
             "-jsgf", GRAMMAR, "-adcin", "yes", "-cepdir", folder, "-cepext", ".raw",
             "-samprate", str(RATE), "-ctl", ctl, "-hyp", hyp, "-logfn", os.path.join(work, f"batch{k}.log")])))
    heard = {}
    for hyp, proc in procs:
        if proc.wait() != 0:
            fail(f"pocketsphinx_batch failed, see {hyp[:-4]}.log")
        with open(hyp) as f:
            for line in f:
                # "two hundred fifty (uttid -1234)"
                text, _, tail = line.rstrip("\n").rpartition(" (")
                heard[tail.split()[0]] = text.split()
    return [heard.get(i, []) for i in ids]


def confusions(expected, heard):
    """The teens heard as tens words and the tens words heard as teens."""
    found = []
    matcher = difflib.SequenceMatcher(a=expected, b=heard, autojunk=False)
    for op, a0, a1, b0, b1 in matcher.get_opcodes():
        if op != "replace":
            continue
        for said, got in zip(expected[a0:a1], heard[b0:b1]):
            if (said in TEENS and got in TENS) or (said in TENS and got in TEENS):
                found.append(f"{said} as {got}")
    return found


def word_errors(expected, heard):
    """What the listener got wrong, word by word: "nine million -> ninety million" is "nine -> ninety",
    a word heard that was not said is "+ eight", one not heard "- eight"."""
    found = []
    matcher = difflib.SequenceMatcher(a=expected, b=heard, autojunk=False)
    for op, a0, a1, b0, b1 in matcher.get_opcodes():
        if op == "replace":
            found.append(" ".join(expected[a0:a1]) + " -> " + " ".join(heard[b0:b1]))
        elif op == "delete":
            found.append("- " + " ".join(expected[a0:a1]))
        elif op == "insert":
            found.append("+ " + " ".join(heard[b0:b1]))
    return found


def run_transcribe(files):
    need("pocketsphinx_batch", "pocketsphinx")
    with tempfile.TemporaryDirectory() as work:
        raws = []
        for i, f in enumerate(files):
            raw = os.path.join(work, f"r{i:04d}.raw")
            to_raw(f, raw, pad=0.3)
            raws.append(raw)
        for f, words in zip(files, transcribe(raws, work)):
            amount = amount_of(words)
            print(f"{f}\t{' '.join(words)}\t{'' if amount is None else amount}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--pieces", default=os.path.join(ROOT, "assets", "data"))
    parser.add_argument("--random", type=int, default=300)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--favour", type=int, choices=range(10), metavar="DIGIT",
                        help="each digit of the random amounts is DIGIT half of the time")
    parser.add_argument("--whole", action="store_true")
    parser.add_argument("--measure", action="store_true")
    parser.add_argument("--transcribe", nargs="+", metavar="FILE")
    parser.add_argument("--show", type=int, default=15, help="how many misheard amounts to list")
    args = parser.parse_args()
    need("sox", "sox")
    need("pocketsphinx_batch", "pocketsphinx")
    if not os.path.isdir(MODEL):
        fail(f"{MODEL} is missing (apt-get install pocketsphinx-en-us)")
    if args.transcribe:
        run_transcribe(args.transcribe)
        return
    if args.random < 300 and not args.measure:
        fail("the check draws at least 300 amounts at random")
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    started = time.monotonic()
    order = game_order(args.build, sample(args.random, seed, args.favour))

    with tempfile.TemporaryDirectory() as work:
        audio = os.path.join(work, "audio")
        os.mkdir(audio)
        raws = []
        if args.whole:
            need("festival", "festival festvox-us-slt-hts")
            said = os.path.join(work, "said")
            os.mkdir(said)
            phrases = sorted({" ".join(written(p)) for _, p, _ in order})
            subprocess.run(["festival", "--script", os.path.join(HERE, "speak_words.scm"), said] + phrases,
                           check=True, stdout=subprocess.DEVNULL)
            for i, (_, pieces, _) in enumerate(order):
                raw = os.path.join(audio, f"a{i:04d}.raw")
                to_raw(os.path.join(said, " ".join(written(pieces)) + ".wav"), raw, pad=0.3)
                raws.append(raw)
            what = "Festival saying each amount whole"
        else:
            # each piece once in the recogniser's format; an amount is its pieces back to back, as
            # the game plays them, with silence before and after
            piece = {}
            for f in sorted({f for _, _, files in order for f in files}):
                path = os.path.join(args.pieces, f)
                if not os.path.isfile(path):
                    fail(f"{path} is missing")
                piece[f] = os.path.join(work, f + ".raw")
                to_raw(path, piece[f])
            data = {f: open(p, "rb").read() for f, p in piece.items()}
            silence = bytes(2 * int(0.3 * RATE))
            for i, (_, _, files) in enumerate(order):
                raw = os.path.join(audio, f"a{i:04d}.raw")
                with open(raw, "wb") as out:
                    out.write(silence + b"".join(data[f] for f in files) + silence)
                raws.append(raw)
            what = f"pieces in {os.path.relpath(args.pieces, ROOT)} glued in the game's order"
        heard = transcribe(raws, work)

    exact = 0
    misheard = []
    teen_tens = []
    errors = {}
    for (amount, pieces, _), words in zip(order, heard):
        expected = written(pieces)
        if amount_of(words) == amount:
            exact += 1
        else:
            misheard.append(f"{amount}: said \"{' '.join(expected)}\", heard \"{' '.join(words)}\"")
            for e in word_errors(expected, words):
                errors[e] = errors.get(e, 0) + 1
        teen_tens += [f"{amount}: {c}" for c in confusions(expected, words)]
    percent = 100.0 * exact / len(order)
    favoured = "" if args.favour is None else f", each digit {args.favour} half of the time"
    print(f"speech check: {what}; {len(order)} amounts (0 to 120, the scale boundaries, teens and tens before a scale, "
          f"{args.random} at random{favoured}, seed {seed}), {time.monotonic() - started:.0f} s")
    for line in misheard[:args.show]:
        print("  misheard " + line)
    if len(misheard) > args.show:
        print(f"  ... and {len(misheard) - args.show} more")
    ranked = sorted(errors.items(), key=lambda e: (-e[1], e[0]))
    print("word errors: " + ("; ".join(f"{e} ({n})" for e, n in ranked) if ranked else "none"))
    print(f"teen/tens confusions: {len(teen_tens)}" + (" (" + "; ".join(teen_tens[:10]) + ")" if teen_tens else ""))
    print(f"intelligibility: {exact}/{len(order)} = {percent:.1f}% heard exactly (needs {NEEDED_PERCENT:.0f}%)")
    if args.measure:
        return
    if percent < NEEDED_PERCENT or teen_tens:
        print("check_speech: the read-out is not understood well enough", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
