#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a CSV file of random but realistic screws (L, D, dp, Ph, Fa0), as a
bill of materials holds them, for comparing two builds of skarvel-calc row by
row. Seeded: the same seed and count give the same file.

    random_screws.py SEED COUNT > screws.csv
"""
import random
import sys

# Thread lengths: mostly where the ratio counts, some up to the table's end,
# a few beyond it.
LENGTHS = [(50, 4000), (4000, 10000), (10000, 12000)]
LEADS = ["1", "2", "2.5", "4", "5", "6", "8", "10", "12", "16", "20", "25", "32", "40", "50"]


def number(rng, low, high, decimals):
    """A value in [low, high] written with up to `decimals` decimals, trailing
    zeros kept now and then as people type them."""
    places = rng.randint(0, decimals)
    text = f"{rng.uniform(low, high):.{places}f}"
    if places and rng.random() < 0.7:
        text = text.rstrip("0").rstrip(".")
    return text


def unusual(rng):
    """The rarer texts of a field: pasted long values, exponents, blanks and
    zeros, signs and spaces."""
    kind = rng.randrange(7)
    if kind == 0:
        return f"{rng.uniform(1, 5000):.{rng.randint(10, 17)}f}"
    if kind == 1:
        return f"{rng.uniform(1, 9.99):.{rng.randint(0, 6)}f}e{rng.randint(-3, 4)}"
    if kind == 2:
        return ""
    if kind == 3:
        return rng.choice(["0", "0.0", "-0"])
    if kind == 4:
        return "-" + number(rng, 1, 5000, 2)
    if kind == 5:
        return " " + number(rng, 1, 5000, 2) + " "
    return number(rng, 0.001, 1, 6)


def screw(rng):
    d = rng.uniform(6, 160)
    fields = [
        number(rng, *rng.choices(LENGTHS, weights=(70, 25, 5))[0], 1),  # L
        number(rng, d, d, 1),  # D
        number(rng, d * 0.98, d * 1.12, 3),  # dp, about D
        rng.choice(LEADS),  # Ph
        number(rng, 50, 60000, 2),  # Fa0
    ]
    if rng.random() < 0.03:
        fields[rng.randrange(5)] = unusual(rng)
    return ",".join(fields)


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    out = sys.stdout
    out.write("L,D,dp,Ph,Fa0\n")
    for _ in range(count):
        out.write(screw(rng) + "\n")


if __name__ == "__main__":
    main()
