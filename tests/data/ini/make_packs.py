#!/usr/bin/env python3
"""Writes the small language packs the INI tests import, one per encoding translators use.

Every pack holds the same text: a General section, comments, a quoted value, blanks and tabs around
names, keys and values, a line without "=", and two class sections with Chinese values. Run it after
changing the text below and commit the script with the packs; tests/core/tst_ini_file.cpp expects
the sections, keys and values listed there.
"""
import os

TEXT = [
    "; 汉化语言包——测试用",
    "; made for the import tests",
    "",
    "[General]",
    "Name = 测试语言包",
    "Version=3.5",
    "",
    "[ ModTexts.class ]",
    "Start = 开始",
    "  Press a key   =   按任意键  ",
    "\tIron Sword\t=\"铁剑\"",
    "Open the gate = \"  打开大门  \"",
    "; 注释：下一行没有等号",
    "no equals sign here",
    "[RgmcpTexts.class]",
    "Before the marker=标记之前",
    "Saves in C:\\Games\\World=存档位于 C:\\Games\\World",
]

# file name, codec, byte order mark, line end
PACKS = [
    ("pack-utf8.ini", "utf-8", b"", "\n"),
    ("pack-utf8-bom.ini", "utf-8", b"\xef\xbb\xbf", "\r\n"),
    ("pack-utf16le.ini", "utf-16-le", b"\xff\xfe", "\r\n"),
    ("pack-utf16be.ini", "utf-16-be", b"\xfe\xff", "\n"),
    ("pack-gb18030.ini", "gb18030", b"", "\r\n"),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, codec, bom, eol in PACKS:
        data = bom + eol.join(TEXT + [""]).encode(codec)
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
