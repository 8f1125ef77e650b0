# Sourced by scripts/run.sh --demo: an iPhone without hardware. Starts the simulated iPhone
# (usbmuxd, lockdown and mobilesync on a private socket) with a sample address book, and points
# the device library at it through USBMUXD_SOCKET_ADDRESS. It ends with the shell that started it.
ios_demo_dir="${XDG_RUNTIME_DIR:-/tmp}/qcp-iphone-demo-$(id -u)"
ios_peers="$(pwd)/tests/peers"
mkdir -p "$ios_demo_dir"
ios_socket="$ios_demo_dir/usbmuxd.sock"
if [ ! -S "$ios_socket" ]; then
    setsid python3 "$ios_peers/iphone_sim.py" --socket "$ios_socket" --no-stdin --parent-pid $$ \
        --attach "{\"udid\": \"00008110-0000DEMO00000001\", \"name\": \"Demo iPhone\", \"dl_version\": 400,
                   \"fixture\": \"$(pwd)/tests/data/ios/addressbook.json\", \"generate\": 150}" \
        >/dev/null 2>&1 < /dev/null &
    # The device library must find the socket when it subscribes.
    for _ in $(seq 50); do [ -S "$ios_socket" ] && break; sleep 0.1; done
fi
export USBMUXD_SOCKET_ADDRESS="UNIX:$ios_socket"
echo "Demo iPhone: udid 00008110-0000DEMO00000001 on $ios_socket." >&2
