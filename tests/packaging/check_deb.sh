#!/usr/bin/env bash
# Builds the .deb from the build folder and reads its control file and contents.
set -euo pipefail
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Stripped, so that the sanitizer build packs quickly; the control file is the same.
cpack --config "$QCP_BUILD_DIR/CPackConfig.cmake" -G DEB -B "$out" -D CPACK_STRIP_FILES=ON >"$out/cpack.log" 2>&1 \
    || { cat "$out/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$out"/contact-porter_*.deb)"
[ -f "$deb" ] || fail "no contact-porter_*.deb"
info="$(dpkg-deb -I "$deb")"
echo "$info"
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libqt6network6 libimobiledevice6 libsqlite3-0 qt6-qpa-plugins usbmuxd adb \
               android-sdk-platform-tools-common; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = contact-porter ] || fail "package name"
contents="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/contact-porter ./usr/bin/contact-porter-cli \
            ./usr/share/applications/example.quillmarten.ContactPorter.desktop \
            ./usr/share/icons/hicolor/48x48/apps/example.quillmarten.ContactPorter.png \
            ./usr/share/man/man1/contact-porter-cli.1.gz; do
    grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
