#!/usr/bin/env python3
"""The closing note of run_figures.sh: each figure's median (with its spread) against its
baselines, as ratios, from the results.tsv lines "figure<TAB>program<TAB>value"."""
import statistics
import sys
from collections import defaultdict

readings = defaultdict(list)
with open(sys.argv[1]) as results:
    for line in results:
        figure, program, value = line.rstrip("\n").split("\t")
        readings[(figure, program)].append(float(value))


def median(figure, program):
    values = readings.get((figure, program))
    return statistics.median(values) if values else None


def spread(figure, program):
    values = readings.get((figure, program))
    if not values:
        return "not measured"
    return f"{statistics.median(values):g} ({min(values):g}–{max(values):g}, n={len(values)})"


def best_bare(figure):
    """The bare program under its best setting: the lower median of its two policies."""
    found = [(median(figure, p), p) for p in ("bare", "bare-hw-never") if median(figure, p) is not None]
    return min(found) if found else (None, None)


def ratio(ours, theirs):
    return ours / theirs if ours is not None and theirs else None


def verdict(value, limit, strict=False):
    if value is None:
        return "—"
    met = value < limit if strict else value <= limit
    return "met" if met else "missed"


rows = []


def compare(label, figure, ours, baseline_label, baseline, limit, strict=False):
    r = ratio(ours, baseline)
    goal = ("< " if strict else "≤ ") + f"{limit:g}×"
    rows.append((label, baseline_label, "—" if r is None else f"{r:.2f}×", goal, verdict(r, limit, strict)))


for figure, label in (("startup.paint_ms", "start → first paint"), ("startup.load_ms", "start → load event")):
    bare, bare_name = best_bare(figure)
    compare(label, figure, median(figure, "app"), f"bare two views ({bare_name})", bare, 1.1)
    compare(label, figure, median(figure, "app"), "Chromium --app", median(figure, "chromium"), 1.0, True)

bare, bare_name = best_bare("idle.pss_kib")
compare("PSS after idle", "idle.pss_kib", median("idle.pss_kib", "app"), f"bare two views ({bare_name})", bare, 1.1)
compare("PSS after idle", "idle.pss_kib", median("idle.pss_kib", "app"), "Chromium --app",
        median("idle.pss_kib", "chromium"), 0.8)
compare("start → load event", "startup.load_ms", median("startup.load_ms", "app"), "the app, web sandbox off",
        median("startup.load_ms", "app-unsandboxed"), 1.05)
compare("PSS after idle", "idle.pss_kib", median("idle.pss_kib", "app"), "the app, web sandbox off",
        median("idle.pss_kib", "app-unsandboxed"), 1.05)
compare("PSS, 8 busy link views opened, hidden past their rest", "rest.pss_kib",
        median("rest.pss_kib", "hidden-after-rest"), "site and strip alone (same run)",
        median("rest.pss_kib", "site-and-strip"), 1.25)
compare("CPU time hidden", "cpu.seconds", median("cpu.seconds", "app"), "bare, hidden, polling as the site",
        median("cpu.seconds", "bare-polling"), 1.25)
for figure, label in (("soak.pss_growth_pct_per_hour", "PSS growth an hour after 10 min"),
                      ("soak.rss_growth_pct_per_hour", "RSS growth an hour after 10 min")):
    growth = median(figure, "app")
    rows.append((label, "the soak at 10 min", "—" if growth is None else f"{growth:+.2f}%", "< 2%",
                 "—" if growth is None else ("met" if growth < 2 else "missed")))
compare("page → native → page", "roundtrip.us", median("roundtrip.us", "app"), "bare reply handler",
        median("roundtrip.us", "bare"), 1.2)
compare("set_unread, count on show", "unread.ns", median("unread.ns", "unchanged"),
        "set_unread that changes it (headless)", median("unread.ns", "changed"), 0.2)
compare("one access check", "access.ns", median("access.ns", "admit_remote_set_links"),
        "one parse_url (CPU time)", median("access.ns", "parse_page_url"), 2.0)
compare("one access check", "access.instructions", median("access.instructions", "admit_remote_set_links"),
        "one parse_url (instructions)", median("access.instructions", "parse_page_url"), 2.0)

print("| Figure | Compared with | Ratio | Goal | |")
print("|---|---|---|---|---|")
for row in rows:
    print("| " + " | ".join(row) + " |")
print()
print("Raw readings: median (min–max, n)")
for (figure, program) in sorted(readings):
    print(f"- {figure} {program}: {spread(figure, program)}")
