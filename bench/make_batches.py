#!/usr/bin/python3
"""Writes a file of measured batches in brv-report's row form, the same for a seed.

    make_batches.py ROWS SEED OUT

A header and a comment as a workshop's file has them, then one batch a row:
identification;Dmin;Dmax;D1;...;Dn with n from 15 to 25, Ukrainian identifications
and comma decimals. Sizes scatter around a point of the tolerance field with a
spread of a tenth to a quarter of it, so some batches have parts outside the limits.
"""
import random
import sys

PARTS = ["Вал", "Втулка", "Палець", "Вісь", "Шпиндель", "Кільце", "Штифт", "Гільза", "Шийка валу"]
# Fit, then its tolerance field in micrometres at the diameters below (roughly ISO 286).
FITS = [("h6", 13), ("h7", 21), ("h8", 33), ("h9", 52), ("f7", 21), ("g6", 13), ("js9", 62),
        ("H7", 21), ("H8", 33), ("H9", 52), ("k6", 15), ("d11", 130)]
DIAMETERS = [6, 8, 10, 12, 16, 20, 25, 32, 40, 50, 63, 80, 100]
OPERATIONS = ["токарний 16К20", "шліфування", "після заміни різця", "розточування",
              "чистове точіння", "лабораторна робота, група МТ-21", "верстат з ЧПК", "друга зміна"]


def comma(value):
    return f"{value:.3f}".replace(".", ",")


def batch(rng, number):
    part = rng.choice(PARTS)
    fit, micrometres = rng.choice(FITS)
    diameter = rng.choice(DIAMETERS)
    tolerance = micrometres / 1000 * (1 + diameter / 100)
    if fit[0].isupper():  # a hole: the field above the nominal size
        low = diameter
    elif fit.startswith("js"):
        low = diameter - tolerance / 2
    else:
        low = diameter - tolerance
    low = round(low, 3)
    high = round(low + tolerance, 3)
    centre = low + tolerance * rng.uniform(0.3, 0.7)
    spread = tolerance * rng.uniform(0.1, 0.25)
    n = rng.randint(15, 25)
    sizes = [comma(max(0.001, rng.gauss(centre, spread))) for _ in range(n)]
    ident = f"{part} Ø{diameter}{fit}, партія {number}, {rng.choice(OPERATIONS)}"
    return ";".join([ident, comma(low), comma(high)] + sizes)


def main():
    rows, seed, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    header = ";".join(["Ідентифікація", "Dmin", "Dmax"] + [f"D{i}" for i in range(1, 26)])
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("# Виміри діаметрів деталей, мм. Рядок: ідентифікація; Dmin; Dmax; D1…Dn (n від 15 до 25).\n")
        f.write(header + "\n")
        chunk = []
        for number in range(1, rows + 1):
            chunk.append(batch(rng, number))
            if len(chunk) == 10000:
                f.write("\n".join(chunk) + "\n")
                chunk.clear()
        if chunk:
            f.write("\n".join(chunk) + "\n")


if __name__ == "__main__":
    main()
