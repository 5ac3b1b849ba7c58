#!/usr/bin/env bash
# The bash completion of ferlo-cli, run as bash runs it: subcommands, options of the
# subcommand typed, the values of an option with a fixed set, file names for files.
#
#   tests/package/completion_test.sh COMPLETION FERLO_CLI
# No set -e: the completion framework runs commands that fail by design.
completion=$1
program=$2
framework=/usr/share/bash-completion/bash_completion
[[ -r $framework ]] || { echo "completion_test: $framework is missing (scripts/setup.sh scripts/test_packages.txt installs bash-completion)" >&2; exit 1; }
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir folder
touch a.exe b.dll folder/c.exe

failures=0
# expect "WORDS TYPED (the last one being completed)" "EXPECTED, sorted, space-separated"
expect() {
    local line=$1 expected=$2 actual
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$program
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _ferlo_cli ferlo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | paste -sd ' ')
    if [[ $actual != "$expected" ]]; then
        echo "completion_test: '$line' gives '$actual', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

expect "ferlo-cli co" "compare"
expect "ferlo-cli --v" "--version"
expect "ferlo-cli compare --ha" "--hard"
expect "ferlo-cli compare --section " ""
expect "ferlo-cli compare a.exe " "a.exe b.dll folder"
expect "ferlo-cli compare a.exe -o fo" "folder"
expect "ferlo-cli sections fold" "folder"
expect "ferlo-cli disasm --arch " "32 64 arm64"
expect "ferlo-cli disasm --arch 32 --file " "a.exe b.dll folder"
expect "ferlo-cli disasm --arch 32 " ""
expect "ferlo-cli disasm --o" "--offset"
exit $((failures > 0))
