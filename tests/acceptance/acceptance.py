#!/usr/bin/python3
"""Runs one acceptance scenario on a private X server: docs/acceptance.md.

    acceptance.py --build BUILD --source SOURCE --out DIR SCENARIO
    acceptance.py --list
"""

import argparse
import sys
import time
import traceback
from pathlib import Path

# The source tree stays as checked out: no byte-code caches beside the scripts.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import Desktop, ScenarioFailure, check_tools  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=Path)
    parser.add_argument("--source", type=Path, default=Path(__file__).resolve().parents[2])
    parser.add_argument("--out", type=Path)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("scenario", nargs="?")
    args = parser.parse_args()
    # Before anything imports the accessibility bindings: a missing tool is
    # named, never a traceback, never a skip.
    try:
        check_tools()
    except ScenarioFailure as e:
        print(f"{args.scenario or 'acceptance'}: FAILED: {e}", file=sys.stderr)
        return 1
    import scenarios
    if args.list:
        print("\n".join(sorted(scenarios.ALL)))
        return 0
    if not args.build or not args.scenario or args.scenario not in scenarios.ALL:
        parser.error("--build and a scenario of --list are needed")
    out = (args.out or args.build / "acceptance" / args.scenario).resolve()
    desktop = Desktop(args.build.resolve(), args.source.resolve(), out)
    started = time.monotonic()
    try:
        desktop.start()
        scenarios.ALL[args.scenario](desktop)
    except ScenarioFailure as e:
        return fail(desktop, args.scenario, str(e), started)
    except Exception:
        return fail(desktop, args.scenario, traceback.format_exc(), started)
    desktop.stop()
    print(f"{args.scenario}: passed in {time.monotonic() - started:.1f} s")
    return 0


def fail(desktop, scenario, message, started):
    shot = desktop.save_failure() if desktop.env.get("DISPLAY") else None
    desktop.stop()
    print(f"{scenario}: FAILED after {time.monotonic() - started:.1f} s: {message}", file=sys.stderr)
    if shot and shot.exists():
        print(f"  screenshot: {shot}", file=sys.stderr)
    for log in (desktop.program_log, desktop.sim_log):
        if log and log.exists():
            print(f"  log: {log}", file=sys.stderr)
    tail = desktop.program_text().splitlines()[-15:]
    if tail:
        print("  the program's last log lines:\n    " + "\n    ".join(tail), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
