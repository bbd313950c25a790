#!/usr/bin/env python3
"""Start-up benchmark of the program under Xvfb (run by hand, not part of ./test).

Starts the program several times with the bundled catalogue and a profile with "Setup"="N",
and measures for each run:
  - the time from launch until the first chart is on the screen (screenshots of the virtual
    display are taken in a loop; a chart is there once its red status line, mode text and
    centre cross and some white stars show),
  - the peak resident memory (VmHWM),
  - the CPU time used over the idle period that follows (60 s by default).
Goals: first chart within 0.4 s (the splash closes as soon as the catalogue has loaded), peak
resident memory at most 50 MiB, idle CPU at most 0.2 % of one core (the clock ticking, the time strip repainted every second).

  bench/startup/startup_bench.py [--build DIR] [--runs N] [--idle SECONDS]

The build directory's bin/ must hold vyrlume and the sky data beside it (the build puts it there).
Needs Xvfb and ImageMagick's import.
"""
import argparse
import array
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 1280, 1024
# The status and time texts: pure red, or the lighter red of the chart's present colours
# (RGBA bytes ff 00 00 ff and ff 78 78 ff read as little-endian words).
REDS = (0xFF0000FF, 0xFF7878FF)
WHITE = 0xFFFFFFFF
PROFILE = """[Vyrlume]
Setup=N
Lat=+30:16:00
Lon=+097:44:00
TZ=CST+06CDT
Com=COM1
Zoom=hex:64000000
Objects=hex:60ea0000
"""


def screen_words(display):
    raw = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgba:-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout
    words = array.array("I")
    words.frombytes(raw[: len(raw) - len(raw) % 4])
    if sys.byteorder != "little":
        words.byteswap()
    return words


def chart_on_screen(display):
    words = screen_words(display)
    return sum(words.count(red) for red in REDS) >= 60 and words.count(WHITE) >= 40


def proc_status_kib(pid, key):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def start_xvfb():
    for number in range(90, 130):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        display = f":{number}"
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return xvfb, display
            time.sleep(0.05)
        xvfb.kill()
    sys.exit("startup_bench: cannot start Xvfb")


def one_run(program, display, idle_seconds, timeout=20.0):
    work = tempfile.mkdtemp(prefix="vyrlume-startup-")
    with open(os.path.join(work, "VYRLUME.INI"), "w") as f:
        f.write(PROFILE)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    t0 = time.monotonic()
    proc = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    first = None
    while time.monotonic() - t0 < timeout and proc.poll() is None:
        if chart_on_screen(display):
            first = time.monotonic() - t0
            break
    result = {"first_chart_s": first}
    if first is not None and proc.poll() is None:
        time.sleep(1.0)  # let the start settle before the idle measurement
        c0, w0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(idle_seconds)
        c1, w1 = cpu_seconds(proc.pid), time.monotonic()
        result["idle_cpu_percent"] = 100.0 * (c1 - c0) / (w1 - w0)
        result["peak_rss_mib"] = (proc_status_kib(proc.pid, "VmHWM") or 0) / 1024.0
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    shutil.rmtree(work, ignore_errors=True)
    return result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--idle", type=float, default=60.0)
    args = ap.parse_args()
    program = os.path.abspath(os.path.join(args.build, "bin", "vyrlume"))
    if not os.access(program, os.X_OK):
        sys.exit(f"startup_bench: no program at {program}")
    for tool in ("Xvfb", "import"):
        if not shutil.which(tool):
            sys.exit(f"startup_bench: {tool} is not installed")

    xvfb, display = start_xvfb()
    try:
        t = time.monotonic()
        chart_on_screen(display)
        print(f"screenshot cost (resolution of the first-chart time): {time.monotonic() - t:.3f} s")
        results = []
        for n in range(args.runs):
            r = one_run(program, display, args.idle)
            results.append(r)
            first = r["first_chart_s"]
            if first is None:
                print(f"run {n + 1}: no chart on the screen within the time-out")
                continue
            print(f"run {n + 1}: first chart {first:.3f} s, peak RSS {r['peak_rss_mib']:.1f} MiB, "
                  f"idle CPU {r['idle_cpu_percent']:.2f} % over {args.idle:.0f} s")
    finally:
        xvfb.terminate()
        xvfb.wait()

    good = [r for r in results if r["first_chart_s"] is not None]
    if not good:
        sys.exit(1)
    worst_first = max(r["first_chart_s"] for r in good)
    worst_rss = max(r["peak_rss_mib"] for r in good)
    worst_cpu = max(r["idle_cpu_percent"] for r in good)
    print(f"\nworst of {len(good)} runs:")
    print(f"  first chart on screen {worst_first:.3f} s   (goal <= 0.4 s)   {'ok' if worst_first <= 0.4 else 'MISSED'}")
    print(f"  peak resident memory  {worst_rss:.1f} MiB (goal <= 50 MiB)  {'ok' if worst_rss <= 50 else 'MISSED'}")
    print(f"  idle CPU              {worst_cpu:.2f} %   (goal <= 0.2 %)   {'ok' if worst_cpu <= 0.2 else 'MISSED'}")


if __name__ == "__main__":
    main()
