#!/usr/bin/env bash
# Drives the CLI's bash completion as bash does on Tab: commands, options, option values and the
# local database names the program lists.
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -r /usr/share/bash-completion/bash_completion ] || fail "bash-completion is not installed"
. /usr/share/bash-completion/bash_completion
. "$QCP_SOURCE_DIR/packaging/contact-porter-cli.bash"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home"
export PATH="$QCP_BUILD_DIR/cli:$PATH"
contact-porter-cli create Family >/dev/null || fail "create"
contact-porter-cli create Work >/dev/null || fail "create"
cd "$home"

# complete LINE: what Tab offers at the end of LINE.
complete_line()
{
    COMP_LINE="$1"
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _contact_porter_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect()
{
    local got
    got="$(complete_line "$1")"
    [ "$got" = "$2" ] || fail "'$1' offers '$got', not '$2'"
}

expect "contact-porter-cli exp" "export"
expect "contact-porter-cli itunes-" "itunes-import itunes-list"
expect "contact-porter-cli export Fa" "Family"
expect "contact-porter-cli copy Family W" "Work"
expect "contact-porter-cli export Family out.pdf --format p" "pdf"
expect "contact-porter-cli android-write --d" "--dry-run"
expect "contact-porter-cli list Family --gr" "--group"
expect "contact-porter-cli help and" "android-read android-write"
echo "completion: all offers as expected"
