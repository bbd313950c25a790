#!/usr/bin/env python3
"""Starts an installed vyrlume under Xvfb with a fresh HOME and waits for its first chart.

  .ci/first_chart.py [--program /usr/bin/vyrlume] [--timeout SECONDS]

The shipped profile asks for the first-run Ok and shows the first-run notice: Return is sent
to the program's windows until the chart is on the screen. Exit status 0 once the chart is
there (and the user's folder was filled), 1 otherwise. The chart test is the start-up
benchmark's own.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench", "startup"))
import startup_bench  # noqa: E402


def press_return(display):
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Vyrlume"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    for window in found:
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "--window", window, "Return"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--program", default="/usr/bin/vyrlume")
    ap.add_argument("--timeout", type=float, default=60.0)
    args = ap.parse_args()
    home = tempfile.mkdtemp(prefix="vyr-first-chart-")
    xvfb, display = startup_bench.start_xvfb()
    proc = None
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=home, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        proc = subprocess.Popen([args.program], cwd=home, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)
        t0 = time.monotonic()
        while time.monotonic() - t0 < args.timeout and proc.poll() is None:
            if startup_bench.chart_on_screen(display):
                user = os.path.join(home, ".local", "share", "vyrlume")
                missing = [f for f in ("VYRLUME.INI", "VyrData.dbf", "VyrData.mdx", "VyrLogf.dbf", "VyrLogf.mdx")
                           if not os.path.isfile(os.path.join(user, f))]
                if missing:
                    print(f"first_chart: the chart is there but {user} lacks {', '.join(missing)}")
                    return 1
                print(f"first_chart: {args.program} drew its first chart after {time.monotonic() - t0:.1f} s")
                return 0
            press_return(display)
            time.sleep(0.3)
        print(f"first_chart: no chart from {args.program} within {args.timeout:.0f} s")
        if proc.poll() is not None:
            print(proc.stdout.read().decode(errors="replace"))
        return 1
    finally:
        if proc and proc.poll() is None:
            os.killpg(proc.pid, signal.SIGTERM)
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
