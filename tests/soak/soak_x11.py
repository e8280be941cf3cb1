#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window's random-use soak on a real X server.

Runs the soak binary on Qt's xcb platform inside an Xorg session with the dummy driver and openbox, so that
every window it starts switches the real display through XRandR and every end of a window switches it back.
The soak checks the screen size after each end itself; this script checks once more with xrandr, from outside
the process, after the whole run.

    soak_x11.py [--size WxH] --seed S --actions N -- SOAK_BINARY

The exit code is the soak's (or 1 when the screen was left at another size); 77 when no session can be
started here.
"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import xharness  # noqa: E402  (the session helpers of the end-to-end tests)

# [s]: the soak's own limit; CTest's is above it so that the session is always stopped by this script.
RUN_TIMEOUT = 540


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=xharness.parse_size, default=(1920, 1080), help="screen size, WxH [px]")
    parser.add_argument("--seed", required=True)
    parser.add_argument("--actions", required=True)
    parser.add_argument("binary", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    binary = args.binary[1:] if args.binary[:1] == ["--"] else args.binary
    if len(binary) != 1:
        parser.error("give the soak binary after --")

    command = [binary[0], "--seed", args.seed, "--actions", args.actions, "--platform-xcb"]
    try:
        with xharness.XSession("xorg", args.size, "openbox") as session:
            code = session.run(command, timeout=RUN_TIMEOUT)
            left_at = session.current_size()
    except xharness.SessionUnavailable as error:
        print(f"soak_x11: skipped, the X session cannot be started here: {error}", file=sys.stderr)
        return xharness.SKIP
    if code == 0 and left_at != args.size:
        print(f"soak_x11: the screen was left at {left_at}, not {args.size}", file=sys.stderr)
        return 1
    return code


if __name__ == "__main__":
    sys.exit(main())
