#!/usr/bin/env python3
"""Prints one table from the benchmark JSON files and the Python peer's timings:
the extraction against Python's re on the same documents, the command line
against the Python script (cli_bench's BM_PeerScript rows) as whole processes.
usage: report.py PEER_JSON BENCH_JSON..."""
import json
import sys


def load_benchmarks(paths):
    rows = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                    continue
                rows[b["name"].removesuffix("_median")] = b
    return rows


def millis(bench):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench["time_unit"]]
    return bench["real_time"] * scale


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        peer = json.load(f)
    rows = load_benchmarks(sys.argv[2:])

    print(f"{'measurement':<44}{'ours':>12}{'peer (python)':>18}{'peer/ours':>11}{'MB/s':>9}")
    print("-" * 94)
    for name, bench in rows.items():
        if name.startswith("BM_PeerScript/"):
            continue  # shown beside the command line's own row
        ours = millis(bench)
        shown = name.replace("/repeats:1", "").replace("/manual_time", "").replace("/iterations:1", "")
        line = f"{shown:<44}{ours:>10.2f}ms"
        script = rows.get(name.replace("BM_CommandLine/", "BM_PeerScript/"))
        if name.startswith("BM_CommandLine/") and script is not None:
            peer_ms = millis(script)
            line += (f"{peer_ms:>16.2f}ms{peer_ms / ours:>10.1f}x{'':>9}   "
                     f"peak RSS {bench['peak_rss_mb']:.0f} MB (script {script['peak_rss_mb']:.0f} MB, "
                     f"page {bench['page_mb']:.1f} MB)")
        elif name.startswith("BM_Extraction/"):
            songs = name.split("/")[1]
            peer_ms = peer[songs]["seconds"] * 1e3
            mbps = peer[songs]["bytes"] / 1e6 / (ours / 1e3)
            line += f"{peer_ms:>16.2f}ms{peer_ms / ours:>10.1f}x{mbps:>9.1f}"
        elif "ideal_s" in bench:
            # A download: seconds, against the ideal and the curl program.
            ours_s = ours / 1e3
            line = f"{shown:<44}{ours_s:>11.2f}s"
            line += (f"   ideal {bench['ideal_s']:.2f} s ({(ours_s / bench['ideal_s'] - 1) * 100:+.1f} %),"
                     f" CPU {bench['cpu_s_per_gb']:.2f} s/GB")
            if "curl_wall_s" in bench:
                ratio = bench["cpu_s_per_gb"] / bench["curl_cpu_s_per_gb"]
                line += (f"; curl {bench['curl_wall_s']:.2f} s,"
                         f" CPU {bench['curl_cpu_s_per_gb']:.2f} s/GB (ours/curl {ratio:.2f})")
            else:
                line += "; curl did not run"
        elif "longest_stall_ms" in bench:
            line += (f"{'':>29}   peak RSS {bench['peak_rss_mb']:.0f} MB, "
                     f"longest GUI stall {bench['longest_stall_ms']:.1f} ms")
        elif "bytes_per_second" in bench:
            line += f"{'':>29}{bench['bytes_per_second'] / 1e6:>9.1f}"
        print(line)


if __name__ == "__main__":
    main()
