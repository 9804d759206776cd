#!/usr/bin/env python3
"""The figures' one statistic: the median of a set of runs and their spread.

    stats.py [--scale S] [--digits D] VALUE...

prints "MEDIAN<TAB>MIN..MAX" of the VALUEs divided by S (default 1), with D decimals (default 2).
Imported, spread(values, digits) gives the same two texts."""
import argparse
import statistics


def spread(values, digits):
    return (f"{statistics.median(values):.{digits}f}", f"{min(values):.{digits}f}..{max(values):.{digits}f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--digits", type=int, default=2)
    parser.add_argument("values", nargs="+", type=float)
    options = parser.parse_args()
    print(*spread([value / options.scale for value in options.values], options.digits), sep="\t")


if __name__ == "__main__":
    main()
