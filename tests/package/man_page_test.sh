#!/usr/bin/env bash
# A manual page renders without a warning; with a program given, the page and the program's
# --help (and every subcommand's --help) name the same options: each option of a subcommand
# is an item (.TP) of that subcommand's subsection, each option of the program itself one of
# OPTIONS, and no item names an option the program no longer has.
#
#   tests/package/man_page_test.sh PAGE [PROGRAM]
set -euo pipefail
page=$1
program=${2-}
fail() { echo "man_page_test: $page: $*" >&2; exit 1; }

command -v groff >/dev/null || fail "groff is missing (scripts/setup.sh scripts/test_packages.txt installs it)"
warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[[ -z $warnings ]] || fail "groff warns: $warnings"
[[ -z $program ]] && exit 0

# Option names of one --help text: the first field of each line of its "Options:" block,
# split at commas (-h,--help).
help_options() {
    awk '/^[A-Za-z]+:$/ { inside = ($0 == "Options:"); next }
         inside && /^  -/ { n = split($1, names, ","); for (i = 1; i <= n; ++i) print names[i] }'
}

# Subcommand names of the program's --help.
subcommands() {
    awk '/^[A-Za-z]+:$/ { inside = ($0 == "Subcommands:"); next }
         inside && /^  [a-z]/ { print $1 }'
}

# The options named in the tag lines of the .TP items of one part of the page: a subsection
# (.SS) whose title starts with "<program> <subcommand>", or a section (.SH) by its title.
page_options() {
    local kind=$1 title=$2
    awk -v kind="$kind" -v title="$title" '
        { line = $0; gsub(/\\-/, "-", line); gsub(/\\f[BIRP]/, "", line); gsub(/"/, "", line) }
        /^\.S[HS] / {
            heading = line; sub(/^\.S[HS] /, "", heading)
            inside = substr(line, 1, 3) == "." kind && index(heading, title) == 1
            next
        }
        inside && tag { print line }
        { tag = inside && /^\.TP/ }' "$page" |
        grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' | grep -oE -- '--?[A-Za-z][A-Za-z0-9-]*' |
        sort -u
}

# Both directions between one help text's options and one part of the page.
compare_sets() {
    local what=$1 help=$2 documented=$3
    local missing extra
    missing=$(comm -23 <(sort -u <<<"$help") <(sort -u <<<"$documented"))
    extra=$(comm -13 <(sort -u <<<"$help") <(sort -u <<<"$documented"))
    [[ -z $missing ]] || fail "$what: --help has $(echo $missing), the page has no item for it"
    [[ -z $extra ]] || fail "$what: the page has an item for $(echo $extra), --help has not"
}

name=$(basename "$program")
top_help=$("$program" --help)
top_options=$(help_options <<<"$top_help")
compare_sets "$name" "$top_options" "$(page_options SH OPTIONS)"
commands=$(subcommands <<<"$top_help")
[[ -n $commands ]] || fail "$name --help lists no subcommands"
for command in $commands; do
    own=$("$program" "$command" --help | help_options | grep -vxF -f <(echo "$top_options") || true)
    compare_sets "$name $command" "$own" "$(page_options SS "$name $command")"
done
