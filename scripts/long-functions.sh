#!/usr/bin/env bash
# Lists the functions longer than a limit (80 lines unless told) in the C++ files under a folder
# (host/ unless told), longest first, as "LINES FILE:LINE NAME".
# Usage: scripts/long-functions.sh [FOLDER...] [--over N]
#
# It reads the layout clang-format gives this code (braces on their own line, Allman): a function
# body opens with a lone "{" at the indentation of the signature's first line and closes with the
# first lone "}" at that indentation. Functions nested in a body (lambdas, local classes) count as
# part of the function that holds them; class, namespace and control-statement braces are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=80
folders=()
while [ $# -gt 0 ]; do
    case $1 in
    --over)
        limit=${2:?--over needs a number}
        shift 2
        ;;
    -h | --help)
        sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        folders+=("$1")
        shift
        ;;
    esac
done
[ ${#folders[@]} -gt 0 ] || folders=(host)
if ! [[ $limit =~ ^[0-9]+$ ]]; then
    echo "long-functions.sh: --over $limit: expected a number of lines" >&2
    exit 1
fi

find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) -print0 |
    sort -z | xargs -0 -r awk -v limit="$limit" '
    function indent(s) { match(s, /^ */); return RLENGTH }
    FNR == 1 { depth = -1; n = 0 }
    {
        line = $0
        sub(/[ \t\r]+$/, "", line)
        if (depth >= 0) {
            # Inside a body: it ends at the first lone brace at the indentation it opened with.
            if (line ~ /^ *}/ && indent(line) == depth && line ~ /^ *};?$/) {
                length_ = FNR - start + 1
                if (length_ > limit)
                    printf "%d %s:%d %s\n", length_, FILENAME, start, name
                depth = -1
            }
            next
        }
        if (line ~ /^ *\{$/) {
            d = indent(line)
            # The signature: the nearest line above at this indentation (deeper ones continue it).
            sig = ""
            for (i = n; i >= 1; i--) {
                if (indent(kept[i]) == d) { sig = kept[i]; first = keptline[i]; break }
                if (indent(kept[i]) < d) break
            }
            s = sig
            sub(/^ */, "", s)
            if (s ~ /\(/ && s !~ /^(if|else|for|while|do|switch|try|catch|struct|class|union|enum|namespace|extern)[ ({]/ &&
                s !~ /^(else|do|try)$/ && s !~ /^(\/\/|\/\*|\*|#)/ && s !~ /=[ ]*$/ && s !~ /\[[^]]*\]\(/) {
                depth = d
                start = first
                name = s
                sub(/\(.*/, "", name)
                sub(/.*[ *&]/, "", name)
            }
            n = 0
            next
        }
        # Keep the lines since the last blank or statement end: a signature may span several.
        if (line ~ /^ *$/ || line ~ /[;}]$/) { n = 0; next }
        if (line ~ /^ *(\/\/|#)/) next
        kept[++n] = line
        keptline[n] = FNR
    }' | sort -k1,1nr -k2,2
