#!/usr/bin/env bash
# What the plug-in costs in a real VST3 host, beside a peer compressor.
#
# Renders 60 s of stereo 48 kHz music-like input in 512-frame blocks with plugalyzer (a
# command-line VST3 host) through Vesk1 at amount 1, through the peer (Debian's zam-plugins
# ZamCompX2 at its defaults) and through a pass-through (Vesk1 at amount 0, where the engine is
# at rest and the block comes back untouched). Each plug-in is also run over 1 s, and its DSP
# time is the CPU time of the long render minus that of the short one (loading and setup),
# minus the same difference for the pass-through (reading and writing the audio files), in
# the same round. Medians (and minima) over VESK_RUNS rounds (default 5), every render pinned
# to core VESK_CPU (default 7) and inside a network namespace of its own.
#
#   bench/host_compare.sh [path/to/Vesk1.vst3 ...]
#
# With several bundles (say, builds before and after a change), each is measured in every
# round; the first one's amount 0 is the pass-through. Bundles in other folders must still be
# named Vesk1.vst3.
#
# zam-plugins has no plain gain or pass-through plug-in (each of them filters or computes a
# gain), hence Vesk1 at amount 0 as the pass-through. On a shared machine the peer's own figure
# can swing by a factor of two between runs while the settings in one round agree, so the
# ratio is also given round by round; compare builds within one run.
#
# Needs plugalyzer (VESK_TOOLS, or the shared tools folder beside the repository), python3,
# unshare, taskset and the peer (VESK_PEER, default /usr/lib/vst3/ZamCompX2.vst3); without
# them it says what is missing and exits 0. Nothing here is part of the tests.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUNDLES=("$@")
[ ${#BUNDLES[@]} -gt 0 ] || BUNDLES=("$ROOT/build/Vesk1_artefacts/Release/VST3/Vesk1.vst3")
BUNDLE="${BUNDLES[0]}"
PEER="${VESK_PEER:-/usr/lib/vst3/ZamCompX2.vst3}"
RUNS="${VESK_RUNS:-5}"
CPU="${VESK_CPU:-7}"

find_tools() {
    local dir
    for dir in "${VESK_TOOLS:-}" "$ROOT/../shared/tools" "$ROOT/../../shared/tools"; do
        if [ -n "$dir" ] && [ -x "$dir/plugalyzer" ]; then
            echo "$dir"
            return
        fi
    done
}

TOOLS="$(find_tools)"
missing=()
[ -n "$TOOLS" ] || missing+=("plugalyzer (set VESK_TOOLS)")
for bundle in "${BUNDLES[@]}"; do
    [ -d "$bundle" ] || missing+=("the Vesk1 bundle at $bundle (build the Vesk1_VST3 target)")
done
[ -d "$PEER" ] || missing+=("the peer at $PEER (apt-get install zam-plugins)")
for tool in python3 unshare taskset; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done

if [ ${#missing[@]} -gt 0 ]; then
    printf 'host_compare: skipped, missing: %s\n' "${missing[@]}"
    exit 0
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The same kind of material as the engine's tests: two sines and a little noise, per channel.
python3 - "$WORK" <<'EOF'
import math, random, struct, sys, wave
rate = 48000
for name, seconds in (("long", 60), ("short", 1)):
    rng = random.Random(1)
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(2); w.setsampwidth(3); w.setframerate(rate)
        chunk = bytearray()
        for i in range(seconds * rate):
            t = i / rate
            for ch in (0, 1):
                v = 0.5 * (0.55 * math.sin(2 * math.pi * (110 + 30 * ch) * t)
                           + 0.30 * math.sin(2 * math.pi * 1870 * t + ch)
                           + 0.15 * (rng.random() * 2 - 1))
                chunk += struct.pack("<i", int(v * 8388607))[:3]
            if len(chunk) >= 1 << 20:
                w.writeframes(chunk); chunk = bytearray()
        w.writeframes(chunk)
EOF

# CPU seconds (user + system) of one render, into SECONDS_TAKEN.
render() {   # bundle, input name, parameters...
    local bundle="$1" input="$2"; shift 2
    local status=0
    TIMEFORMAT='%3U %3S'
    { time unshare --net taskset -c "$CPU" "$TOOLS/plugalyzer" process --plugin="$bundle" \
          --input="$WORK/$input.wav" --output="$WORK/out.wav" --blockSize=512 --bitDepth=32 \
          --overwrite "$@" >"$WORK/log.txt" 2>&1 || status=$? ; } 2>"$WORK/time.txt"

    if [ "$status" -ne 0 ] || [ ! -s "$WORK/out.wav" ]; then
        echo "host_compare: plugalyzer failed on $bundle:" >&2
        cat "$WORK/log.txt" >&2
        exit 1
    fi

    rm -f "$WORK/out.wav"
    SECONDS_TAKEN="$(awk '{ printf "%.3f", $1 + $2 }' "$WORK/time.txt")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -n | head -1; }

# Seconds of one plug-in setting over the long input beyond the short one, into DIFFERENCE.
measure() {   # bundle, parameters...
    local bundle="$1"; shift
    local long
    render "$bundle" long "$@"
    long="$SECONDS_TAKEN"
    render "$bundle" short "$@"
    DIFFERENCE="$(awk -v l="$long" -v s="$SECONDS_TAKEN" 'BEGIN { printf "%.3f", l - s }')"
}

# The settings take turns in every round, so that other work on the machine weighs on them
# alike.
echo "host_compare: 60 s stereo 48 kHz, 512-frame blocks, $RUNS rounds, core $CPU"
passes=() peers=()
declare -A vesks

for ((round = 0; round < RUNS; ++round)); do
    measure "$BUNDLE" --param=Amount:0:n; passes+=("$DIFFERENCE")

    for ((b = 0; b < ${#BUNDLES[@]}; ++b)); do
        measure "${BUNDLES[$b]}" --param=Amount:1:n; vesks[$b,$round]="$DIFFERENCE"
    done

    measure "$PEER"; peers+=("$DIFFERENCE")
done

# DSP seconds of each round (own value minus the pass-through's), into DSP.
dsp_of() {   # values...
    local own=("$@") i
    DSP=()
    for ((i = 0; i < ${#own[@]}; ++i)); do
        DSP+=("$(awk -v a="${own[$i]}" -v p="${passes[$i]}" 'BEGIN { printf "%.3f", a - p }')")
    done
}

report() {   # label, DSP values...
    local label="$1"; shift
    printf '  %-34s median %s s, minimum %s s  (rounds: %s)\n' "$label" \
        "$(printf '%s\n' "$@" | median)" "$(printf '%s\n' "$@" | minimum)" "$*"
}

peerName="$(basename "$PEER" .vst3)"
printf '  pass-through (Vesk1, amount 0):    median %s s for 60 s, the host'"'"'s own cost, taken off below\n' \
    "$(printf '%s\n' "${passes[@]}" | median)"
dsp_of "${peers[@]}"
peerDsp=("${DSP[@]}")
report "$peerName, DSP:" "${peerDsp[@]}"

# Load on the machine drifts between rounds more than within one, so the ratio to the peer is
# taken round by round.
for ((b = 0; b < ${#BUNDLES[@]}; ++b)); do
    own=()
    for ((round = 0; round < RUNS; ++round)); do own+=("${vesks[$b,$round]}"); done
    dsp_of "${own[@]}"
    label="Vesk1, amount 1, DSP:"
    [ ${#BUNDLES[@]} -gt 1 ] && label="$(basename "$(dirname "${BUNDLES[$b]}")")/Vesk1, amount 1, DSP:"
    report "$label" "${DSP[@]}"

    ratios=()
    for ((round = 0; round < RUNS; ++round)); do
        ratios+=("$(awk -v v="${DSP[$round]}" -v p="${peerDsp[$round]}" 'BEGIN { if (p > 0) printf "%.2f", v / p; else print "inf" }')")
    done
    printf '  %-34s %s (median of the rounds'"'"' ratios)\n' "    / $peerName:" "$(printf '%s\n' "${ratios[@]}" | median)"
done
