# Sourced by the bench scripts (POSIX sh), after they set $root to the top of the clone:
# bench_quorv GIVEN prints GIVEN, or when it is empty the first of the bench build's and the
# default build's quorv that exists (nothing when neither does).
bench_quorv() {
    if [ -n "$1" ]; then
        echo "$1"
        return
    fi
    for candidate in "$root/build/bench/bin/quorv" "$root/build/default/bin/quorv"; do
        if [ -x "$candidate" ]; then
            echo "$candidate"
            return
        fi
    done
}
