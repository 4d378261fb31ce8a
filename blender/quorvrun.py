# One run of quorv, its lines sorted for Blender's report area: "quorv: error: ..." an error,
# "quorv: warning: ..." a warning, anything else it says an information line. Lines are kept
# as quorv words them.
import subprocess
from dataclasses import dataclass, field


@dataclass
class Run:
    status: int
    lines: list = field(default_factory=list)  # (level, text): level 'ERROR', 'WARNING' or 'INFO'


def level_of(line):
    if line.startswith("quorv: error:"):
        return 'ERROR'
    if line.startswith("quorv: warning:"):
        return 'WARNING'
    return 'INFO'


def run_quorv(program, arguments, timeout=600):
    try:
        done = subprocess.run([program] + arguments, capture_output=True, text=True, errors="replace",
                              timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return Run(-1, [('ERROR', "quorv did not finish in %d seconds" % timeout)])
    except OSError as error:
        return Run(-1, [('ERROR', "quorv at %s does not run: %s" % (program, error))])
    lines = [(level_of(line), line) for line in done.stderr.splitlines() + done.stdout.splitlines() if line.strip()]
    if done.returncode != 0 and not any(level == 'ERROR' for level, _ in lines):
        lines.append(('ERROR', "quorv stopped with status %d" % done.returncode))
    return Run(done.returncode, lines)
