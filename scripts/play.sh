#!/usr/bin/env bash
# Builds the game and starts it in play/, the working directory that keeps the roster file "sav"
# between runs and rebuilds; the recordings are copied into play/data/ before each start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
mkdir -p play/data
cp -u assets/data/*.wav play/data/
cd play
exec ../build/zandavo
