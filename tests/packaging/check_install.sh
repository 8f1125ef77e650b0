#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a shell look for.
set -euo pipefail
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$QCP_BUILD_DIR" --prefix "$prefix" >/dev/null

id=example.quillmarten.ContactPorter
expected=(
    bin/contact-porter
    bin/contact-porter-cli
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/contact-porter-cli.1.gz
    share/bash-completion/completions/contact-porter-cli
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/contact-porter" ] && [ -x "$prefix/bin/contact-porter-cli" ] || fail "programs not executable"

# Each PNG is as large as the folder it sits in says (a PNG's width and height are bytes 16-23).
for size in 16 22 24 32 48 64 128 256 512; do
    dims="$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | tr -s ' ' | sed 's/^ //')"
    want="0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))"
    [ "$dims" = "$want" ] || fail "icon ${size}x${size} has the size bytes '$dims'"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=contact-porter' "$desktop" || fail "Exec is not the installed program"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not the installed icon"
grep -qx 'Categories=Office;ContactManagement;Qt;' "$desktop" || fail "Categories"
grep -q '^Keywords=.*contacts' "$desktop" || fail "Keywords"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo screenshot"
grep -q '@PROJECT_VERSION@' "$metainfo" && fail "metainfo version not filled in"

man="$prefix/share/man/man1/contact-porter-cli.1.gz"
gzip -t "$man" || fail "man page is not gzip"
page="$(gzip -dc "$man")"
# Every command of the program's own overview has its entry in the man page.
commands="$("$prefix/bin/contact-porter-cli" --help | sed -n 's/^  contact-porter-cli \([a-z-]*\).*/\1/p')"
[ -n "$commands" ] || fail "no commands in the overview"
for command in $commands; do
    grep -q "^\.BI\? $command\b" <<<"$page" || fail "man page lacks the command $command"
done
grep -q '@PROJECT_VERSION@' <<<"$page" && fail "man page version not filled in"
bash -n "$prefix/share/bash-completion/completions/contact-porter-cli" || fail "completion syntax"
echo "installed: ${#expected[@]} files checked"
