# Sourced by scripts/run.sh --demo: an Android phone without hardware. Puts the adb stand-in
# first on PATH with one simulated phone (a generated address book with photos), and starts the
# companion simulator's WiFi listener on 127.0.0.1:48888 for "Connect Android Phone via WiFi" (the same
# phone: it answers the USB serial as its identifier).
# Both go with the program.
demo_dir="${XDG_RUNTIME_DIR:-/tmp}/qcp-android-demo-$(id -u)"
peers="$(pwd)/tests/peers"
mkdir -p "$demo_dir"
# Made again when the simulator or its pictures changed since (a book of an older version).
if [ ! -e "$demo_dir/book.json" ] || [ "$peers/android_sim.py" -nt "$demo_dir/book.json" ] \
    || [ "$peers/portraits.py" -nt "$demo_dir/book.json" ]; then
    python3 "$peers/android_sim.py" generate --count 300 --photos-every 3 --out "$demo_dir/book.json"
fi
cat > "$demo_dir/phones.json" <<JSON
{"phones": [{"serial": "DEMO0123456789", "state": "device", "book": "$demo_dir/book.json",
             "packages": ["com.quillmarten.contactssync"], "sim_args": []}]}
JSON
export PATH="$peers:$PATH"
export QCP_ADB_SIM_STATE="$demo_dir"
if ! python3 - <<'PY' 2>/dev/null
import socket; socket.create_connection(("127.0.0.1", 48888), timeout=0.5)
PY
then
    setsid python3 "$peers/android_sim.py" wifi --book "$demo_dir/book.json" --port 48888 --id DEMO0123456789 --parent-pid $$ \
        >/dev/null 2>&1 < /dev/null &
fi
echo "Demo phone: USB serial DEMO0123456789 (adb stand-in), WiFi 127.0.0.1 (port 48888)." >&2
