#!/bin/sh
# ctest runs the viewer page's JavaScript tests with node when it is there:
#   run_node_tests.sh NODE FIXTURES.json TEST_FOLDER
# Without node it says so and exits 77, which ctest counts as skipped.
node="$1"
if [ -z "$node" ] || ! "$node" --version >/dev/null 2>&1; then
  echo "skipped: no node on this machine (Debian: apt-get install nodejs)"
  exit 77
fi
QUORV_READER_FIXTURES="$2" exec "$node" --test "$3"
