#!/usr/bin/env python3
"""Writes the editor's own runtime files into assets/: the preview font
"newfont.dat" and the default texture "default.t3d" (an 8-bit PCX whose
palette trailer is taken from assets/default.p3d).

Run from the repository root: python3 tools/make_assets.py [--print]
"""
import struct
import sys

# 42 glyphs of 5 rows, drawn in the left 5 of the 8 columns so that text set
# in 8-pixel cells keeps a gap between characters. Order: A-Z, 0-9, full stop,
# hyphen-minus, commercial at, space, colon, asterisk.
GLYPHS = {
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#### ", "#   #", "#### "],
    "C": [" ####", "#    ", "#    ", "#    ", " ####"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "F": ["#####", "#    ", "#### ", "#    ", "#    "],
    "G": [" ####", "#    ", "#  ##", "#   #", " ### "],
    "H": ["#   #", "#   #", "#####", "#   #", "#   #"],
    "I": ["#####", "  #  ", "  #  ", "  #  ", "#####"],
    "J": ["  ###", "   # ", "   # ", "#  # ", " ##  "],
    "K": ["#   #", "#  # ", "###  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#### ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#### ", "#  # ", "#   #"],
    "S": [" ####", "#    ", " ### ", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "# # #", "## ##", "#   #"],
    "X": ["#   #", " # # ", "  #  ", " # # ", "#   #"],
    "Y": ["#   #", " # # ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "   # ", "  #  ", " #   ", "#####"],
    "0": [" ### ", "#  ##", "# # #", "##  #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", " ### "],
    "2": ["#### ", "    #", " ### ", "#    ", "#####"],
    "3": ["#### ", "    #", " ### ", "    #", "#### "],
    "4": ["#   #", "#   #", "#####", "    #", "    #"],
    "5": ["#####", "#    ", "#### ", "    #", "#### "],
    "6": [" ### ", "#    ", "#### ", "#   #", " ### "],
    "7": ["#####", "    #", "   # ", "  #  ", "  #  "],
    "8": [" ### ", "#   #", " ### ", "#   #", " ### "],
    "9": [" ### ", "#   #", " ####", "    #", " ### "],
    ".": ["     ", "     ", "     ", "     ", "  #  "],
    "-": ["     ", "     ", " ### ", "     ", "     "],
    "@": [" ### ", "# ###", "# # #", "# ###", " ##  "],
    " ": ["     ", "     ", "     ", "     ", "     "],
    ":": ["     ", "  #  ", "     ", "  #  ", "     "],
    "*": ["# # #", " ### ", "#####", " ### ", "# # #"],
}
ORDER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-@ :*"


def font_text():
    assert len(ORDER) == 42
    lines = []
    for ch in ORDER:
        rows = GLYPHS[ch]
        assert len(rows) == 5 and all(len(r) == 5 for r in rows), ch
        for row in rows:
            lines.append(row.replace("#", "/").replace(" ", ".").ljust(8, "."))
        lines.append("- %s" % ("space" if ch == " " else ch))
    return "\n".join(lines) + "\n"


def pcx(width, height, pixels):
    """An 8-bit single-plane run-length encoded PCX with a palette trailer."""
    header = struct.pack("<BBBBhhhhhh", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + bytes([0, 1]) + struct.pack("<hh", width, 1)
    header = header.ljust(128, b"\0")
    data = bytearray()
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 63 and row[x + run] == row[x]:
                run += 1
            if run > 1 or row[x] >= 0xC0:
                data += bytes([0xC0 | run, row[x]])
            else:
                data.append(row[x])
            x += run
    with open("assets/default.p3d", "rb") as f:
        palette = f.read(768)
    return header + bytes(data) + b"\x0c" + palette


def default_texture():
    """64 x 64 grey checker of 16-pixel squares with a darker grid line."""
    size = 64
    pixels = []
    for y in range(size):
        for x in range(size):
            if x % 16 == 0 or y % 16 == 0:
                pixels.append(4)           # dark grey
            elif (x // 16 + y // 16) % 2:
                pixels.append(7)           # mid grey
            else:
                pixels.append(10)          # light grey
    return pcx(size, size, pixels)


def main():
    text = font_text()
    with open("assets/newfont.dat", "w", newline="\n") as f:
        f.write(text)
    with open("assets/default.t3d", "wb") as f:
        f.write(default_texture())
    if "--print" in sys.argv:
        for ch in ORDER:
            print("[%s]" % ch)
            for row in GLYPHS[ch]:
                print("  " + row.replace("#", "██").replace(" ", "  "))


if __name__ == "__main__":
    main()
