# Finding the quorv program and checking that it is new enough for this add-on.
#
# The order: the program of the tree the add-on was installed with (cmake --install puts the
# add-on in PREFIX/share/quorv/blender/, so PREFIX/bin/quorv is ../../../bin/quorv from there;
# a link to that folder from Blender's add-ons folder is followed), then quorv on PATH, then
# the path in the add-on's preferences. The first one found is the one used.
import os
import shutil
import subprocess


class QuorvNotUsable(Exception):
    """quorv is missing, does not run, or is older than the add-on: the message says which."""


def candidates(preferred):
    here = os.path.dirname(os.path.realpath(__file__))
    beside = os.path.normpath(os.path.join(here, "..", "..", "..", "bin", "quorv"))
    found = [beside, shutil.which("quorv"), preferred]
    return [path for path in found if path and os.path.isfile(path) and os.access(path, os.X_OK)]


def parse_version(text):
    """(0, 1, 0) from "quorv 0.1.0" (the first line of quorv --version), or None."""
    words = text.split()
    if len(words) < 2 or words[0] != "quorv":
        return None
    try:
        return tuple(int(part) for part in words[1].split("."))
    except ValueError:
        return None


def version_text(version):
    return ".".join(str(part) for part in version)


def find_quorv(preferred, needed, chosen=""):
    """The path of a quorv at least as new as `needed` (a version tuple): `chosen` when given
    (no search), else the first of the candidates. Raises QuorvNotUsable."""
    found = [chosen] if chosen and os.path.isfile(chosen) else [] if chosen else candidates(preferred)
    if not found:
        raise QuorvNotUsable(
            "quorv was not found: install quorv (the add-on looks beside an installed add-on, "
            "then on PATH), or set its path in Preferences > Add-ons > Engine character")
    path = found[0]
    try:
        run = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.SubprocessError) as error:
        raise QuorvNotUsable("quorv at %s does not run: %s" % (path, error)) from None
    first = run.stdout.splitlines()[0] if run.stdout else ""
    version = parse_version(first)
    if version is None:
        raise QuorvNotUsable("%s does not say which quorv it is (quorv --version printed %r)" % (path, first))
    if version < tuple(needed):
        raise QuorvNotUsable("quorv %s at %s is older than this add-on (%s): install quorv %s or later"
                             % (version_text(version), path, version_text(needed), version_text(needed)))
    return path
