#!/usr/bin/env python3
"""Writes app/resources/licenses/thirdpartyLicenses.txt, the licence notices that the about
dialog shows, from the Debian copyright files of the components the program is built from.

    python3 scripts/gen_third_party_licenses.py

The output is committed; run this again when a component joins or leaves the program.
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "app", "resources", "licenses", "thirdpartyLicenses.txt")
DOC = "/usr/share/doc"
COMMON = "/usr/share/common-licenses"

# (section name, Debian package whose copyright file holds the notice, shipped-files note)
COMPONENTS = [
    ("Open Sans", "fonts-open-sans",
     "Shipped as fonts/OpenSans-*.ttf: the Regular, Italic, Light, LightItalic, SemiBold,\n"
     "SemiBoldItalic, Bold, BoldItalic, ExtraBold and ExtraBoldItalic faces of Debian's\n"
     "fonts-open-sans. Debian packages no Medium faces: OpenSans-Medium.ttf and\n"
     "OpenSans-MediumItalic.ttf are unchanged copies of the Regular and Italic faces."),
    ("DejaVu Sans Mono", "fonts-dejavu-core",
     "Shipped as fonts/RobotoMono-Regular.ttf: an unchanged copy of DejaVuSansMono.ttf from\n"
     "Debian's fonts-dejavu-core, registered under its own family name \"DejaVu Sans Mono\"\n"
     "and substituted for the family \"Roboto Mono\"."),
    ("Qt", "libqt6core6", None),
    ("Boost", "libboost1.81-dev", None),
    ("fmt", "libfmt-dev", None),
    ("JSON for Modern C++", "nlohmann-json3-dev", None),
    ("prometheus-cpp", "prometheus-cpp-dev", None),
    ("LZ4", "liblz4-dev", None),
    ("libarchive", "libarchive13", None),
]


def paragraphs(path):
    with open(path, encoding="utf-8") as f:
        return [p for p in re.split(r"\n\s*\n", f.read()) if p.strip()]


def field(paragraph, name):
    lines = paragraph.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(name + ":"):
            value = [line[len(name) + 1:].strip()]
            for cont in lines[i + 1:]:
                if not cont.startswith((" ", "\t")):
                    break
                value.append("" if cont.strip() == "." else cont[1:])
            return "\n".join(value).strip("\n")
    return None


def notice(package):
    paras = paragraphs(os.path.join(DOC, package, "copyright"))
    main = next((p for p in paras if field(p, "Files") in ("*",)), None)
    if main is None:
        main = next(p for p in paras if field(p, "Files"))
    copyright_text = field(main, "Copyright") or ""
    licence = field(main, "License")
    name, _, inline = licence.partition("\n")
    text = inline.strip("\n")
    if not text:
        standalone = next((p for p in paras if not field(p, "Files") and
                           (field(p, "License") or "").split("\n")[0].strip() == name.strip()
                           and "\n" in field(p, "License")), None)
        if standalone:
            text = field(standalone, "License").partition("\n")[2].strip("\n")
    for common in ("Apache-2.0", "LGPL-3", "GPL-3", "GPL-2"):
        # The Apache licence asks for its whole text beside the work, not a pointer to it.
        if (not text or common == "Apache-2.0") and name.strip().startswith(common):
            with open(os.path.join(COMMON, common), encoding="utf-8") as f:
                text = f.read().strip("\n")
    body = f"Copyright:\n{copyright_text}\n\nLicense: {name.strip()}\n"
    if text:
        body += "\n" + "\n".join(line.rstrip() for line in text.splitlines()) + "\n"
    return body


def main():
    out = []
    for title, package, note in COMPONENTS:
        out.append("#\n##### " + title + " #####\n#\n")
        if note:
            out.append(note + "\n\n")
        out.append(notice(package) + "\n")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("".join(out))
    print(f"{len(COMPONENTS)} sections written to {OUT}")


if __name__ == "__main__":
    main()
