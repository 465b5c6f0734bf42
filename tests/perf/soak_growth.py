#!/usr/bin/env python3
"""The soak's growth from OUT/soak.tsv ("minute<TAB>pss<TAB>rss<TAB>load" a line): the first
minutes are the app settling, so the rate is the least-squares slope after them, per hour, as a
share of the reading where they end. Prints results.tsv lines."""
import sys

SETTLE_MINUTES = 10

rows = [line.split("\t") for line in open(sys.argv[1]).read().splitlines() if line]
readings = [(int(r[0]), int(r[1]), int(r[2])) for r in rows]
after = [r for r in readings if r[0] >= SETTLE_MINUTES]


def per_hour(column):
    xs = [r[0] for r in after]
    ys = [r[column] for r in after]
    mean_x, mean_y = sum(xs) / len(xs), sum(ys) / len(ys)
    slope = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / sum((x - mean_x) ** 2 for x in xs)
    return 100 * slope * 60 / ys[0]


print(f"soak.pss_start_kib\tapp\t{readings[0][1]}")
print(f"soak.pss_end_kib\tapp\t{readings[-1][1]}")
print(f"soak.rss_start_kib\tapp\t{readings[0][2]}")
print(f"soak.rss_end_kib\tapp\t{readings[-1][2]}")
if len(after) >= 2:
    print(f"soak.pss_growth_pct_per_hour\tapp\t{per_hour(1):.2f}")
    print(f"soak.rss_growth_pct_per_hour\tapp\t{per_hour(2):.2f}")
