"""The tools a test calls, read from scripts/packages.txt.

That one list is what scripts/test.sh installs, so a test that asks here for
a tool cannot need one the install step does not know. Outside CI a missing
tool skips the test (exit 77) and names the packages; in CI it fails.
"""

import os
import shutil
import sys

SKIP = 77
LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "packages.txt")


def commands(*groups):
    """{command: package} for the commands of the given groups."""
    found = {}
    with open(LIST, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) < 3 or fields[0].startswith("#") or fields[0] not in groups:
                continue
            for command in fields[2:]:
                found[command] = fields[1]
    return found


def require(who, *names, groups=("test",)):
    """Checks that each of names is on PATH and known to the list; ends the
    process (a failure in CI, a skip outside) when one is missing."""
    known = commands(*groups)
    unknown = [name for name in names if name not in known]
    if unknown:
        raise SystemExit(f"{who}: {' '.join(unknown)} not in scripts/packages.txt under {'/'.join(groups)}")
    missing = sorted({known[name] for name in names if not shutil.which(name)})
    if not missing:
        return
    if os.environ.get("CI") == "true":
        raise SystemExit(f"{who}: {' '.join(missing)} missing, and CI needs them")
    print(f"{who}: skipped: apt-get install {' '.join(missing)} (scripts/test.sh installs them)")
    sys.exit(SKIP)
