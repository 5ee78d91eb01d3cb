#!/usr/bin/env python3
"""Records the sidecar file names of media URLs, derived from md5sum, for test_sidecar_names.

Each URL is percent-decoded ("%hh" to the byte, "+" to a space, anything else, a broken
escape included, unchanged), the bytes go through md5sum, each four-byte group of its digest
is reversed, and the hex is grouped 8-4-4-4-12. Output lines, tab-separated:
URL, md5sum digest, metadata name, thumbnail name.

Run: python3 gen_sidecar_names.py > data/sidecar_names.tsv
"""
import re
import subprocess

URLS = [
    "file://clip.mov",
    "file://media/show/opening.mp4",
    "file://media/show%20one/opening%20title.mp4",
    "file://media/show one/opening title.mp4",
    "file://media/show+one/opening+title.mp4",
    "file://media/caf%C3%A9/na%c3%afve.mov",
    "file://media/café/naïve.mov",
    "file://media/plus%2Bsign.wav",
    "file://media/broken%zzescape%4.png",
    "file://media/percent%25literal.png",
    "file://media/sequence/shot_%2504d.png",
    "file://media/raw%FF%00byte.dpx",
    "core://collections/2/slots/15",
    "",
    "file://" + "a" * 300 + ".mov",
]


def decode(url: str) -> bytes:
    raw = url.encode("utf-8")
    out = bytearray()
    at = 0
    while at < len(raw):
        if raw[at:at + 1] == b"%" and re.fullmatch(rb"[0-9A-Fa-f]{2}", raw[at + 1:at + 3]):
            out.append(int(raw[at + 1:at + 3], 16))
            at += 3
        elif raw[at:at + 1] == b"+":
            out.append(0x20)
            at += 1
        else:
            out.append(raw[at])
            at += 1
    return bytes(out)


def name(digest: str) -> str:
    words = "".join(
        "".join(reversed([digest[g + b:g + b + 2] for b in range(0, 8, 2)]))
        for g in range(0, 32, 8))
    return "-".join([words[0:8], words[8:12], words[12:16], words[16:20], words[20:32]])


for url in URLS:
    digest = subprocess.run(["md5sum"], input=decode(url), capture_output=True,
                            check=True).stdout.split()[0].decode()
    print(f"{url}\t{digest}\t{name(digest)}.meta\t{name(digest)}.thumb")
