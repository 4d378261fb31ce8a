# Sourced by the scripts: the number of parallel build and test jobs, $JOBS when set (a whole
# number from 1), else every core of the machine.
jobs="${JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "$(basename "$0"): JOBS=$jobs: expected a number of jobs from 1" >&2
  exit 1
fi
