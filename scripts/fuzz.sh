#!/usr/bin/env bash
# Builds the libFuzzer programs with clang 14 in build-fuzz/ and runs each target for SECONDS
# (default 300), one after the other. Stops at the first failure and prints the input that
# reproduces it; such an input belongs in tests/data/fuzz/<target>/, where the replay test runs it.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: vcard csv android ios backup
# FUZZ_RUNS=N also stops a target after N executions; FUZZ_JOBS=N sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(vcard csv android ios backup)

scripts/install-deps.sh
missing=()
for p in clang-14 libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=$root/build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DQCP_FUZZ=ON -DQCP_BUILD_TESTS=OFF -DQCP_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-2}" --target "${targets[@]/#/fuzz_}"

# Seed corpora: the committed inputs of tests/data/fuzz/ and the test fixtures, the JSON
# fixtures turned into what the parsers read (protocol lines, property lists).
seeds=$build/seeds
rm -rf "$seeds"
for t in vcard csv android ios backup; do
    mkdir -p "$seeds/$t"
    cp -r tests/data/fuzz/$t/. "$seeds/$t/"
done
find tests/data/vcard -type f -exec cp {} "$seeds/vcard/" \;
find tests/data/csv -type f -exec cp {} "$seeds/csv/" \;
python3 - "$seeds" <<'PY'
import json, os, plistlib, sys, datetime
sys.path.insert(0, "tests/peers")
import android_sim
seeds = sys.argv[1]

book = json.load(open("tests/data/android/phone_one.json", encoding="utf-8"))
lines = ["$device:" + android_sim.b64(book["device"]), "$version:3",
         "$count:%d" % len(book["contacts"]), "$batch:"]
for contact in book["contacts"]:
    for entity in sorted(contact["entities"], key=lambda e: 0 if e["type"] == 1 else 1):
        lines.append("$ent:" + android_sim.encode_record(contact, entity))
lines += ["$end:", "$bye:"]
open(os.path.join(seeds, "android", "phone_one.txt"), "w").write("\n".join(lines) + "\n")

for name in ("addressbook", "empty"):
    records = json.load(open("tests/data/ios/%s.json" % name, encoding="utf-8"))["records"]
    batch = {rid: record for rid, record in records}
    for fmt, ext in ((plistlib.FMT_XML, "xml"), (plistlib.FMT_BINARY, "bplist")):
        with open(os.path.join(seeds, "ios", "%s.%s" % (name, ext)), "wb") as f:
            f.write(plistlib.dumps(batch, fmt=fmt))

info = {"Device Name": "Zoë's iPhone", "Display Name": "Zoë's iPhone", "Product Type": "iPhone12,1",
        "Product Version": "17.4", "Unique Identifier": "00008030-001A",
        "Last Backup Date": datetime.datetime(2024, 3, 1, 12, 0, 0)}
manifest = {"IsEncrypted": True, "Version": "10.0", "BackupKeyBag": b"\x5a" * 64}
marker = b"\n--Manifest.plist--\n"
for fmt, ext in ((plistlib.FMT_XML, "xml"), (plistlib.FMT_BINARY, "bplist")):
    with open(os.path.join(seeds, "backup", "backup.%s" % ext), "wb") as f:
        f.write(plistlib.dumps(info, fmt=fmt) + marker + plistlib.dumps(manifest, fmt=fmt))
PY

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
    corpus=$build/corpus/$t
    artifacts=$build/artifacts/$t
    mkdir -p "$corpus" "$artifacts"
    echo "== $t: $seconds s" >&2
    log=$build/fuzz-$t.log
    runs=()
    [ -z "${FUZZ_RUNS:-}" ] || runs=(-runs="$FUZZ_RUNS")
    set +e
    "$build/fuzz/fuzz_$t" "$corpus" "$seeds/$t" -max_total_time="$seconds" "${runs[@]}" \
        -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" 2>&1 | tee "$log" | grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::number_of_executed_units|ERROR|SUMMARY' >&2
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -ne 0 ]; then
        reproducer=$(grep -o "Test unit written to .*" "$log" | tail -1 | sed 's/Test unit written to //')
        echo "$t FAILED (exit $status); log: $log" >&2
        echo "reproducer: ${reproducer:-see the log}" >&2
        echo "replay: $build/fuzz/fuzz_$t ${reproducer:-INPUT}" >&2
        exit 1
    fi
done
echo "all targets ran without a failure" >&2
