#!/usr/bin/env python3
"""Reads the pdf_text target's PDFs back with poppler's pdftotext.

usage: pdftotext_check.py REPLAY_PROGRAM CORPUS_FOLDER

Runs the replay program over the corpus with SUMARIO_FUZZ_PDF_OUT set, so
that each input leaves its PDF and the text the writer shows, and compares
pdftotext's text with it. pdftotext drops trailing blanks and marks
right-to-left runs with directional embeddings, which are left out of the
comparison; where a text holds right-to-left letters it orders them by its
own reading of the page, so for those the characters are compared without
their order (the in-process property checks the order).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata

BIDI_MARKS = {chr(c) for c in list(range(0x202A, 0x202F)) + list(range(0x2066, 0x206A))}


def normal(text):
    return "".join(c for c in text if c not in BIDI_MARKS).rstrip()


def has_rtl(text):
    return any(unicodedata.bidirectional(c) in ("R", "AL") for c in text)


def main():
    replay, corpus = sys.argv[1], sys.argv[2]
    if shutil.which("pdftotext") is None:
        print("pdftotext is missing (poppler-utils)", file=sys.stderr)
        return 1
    out = tempfile.mkdtemp(prefix="pdf_text.")
    try:
        env = dict(os.environ, SUMARIO_FUZZ_PDF_OUT=out)
        subprocess.run([replay, corpus], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        inputs = sorted(f for f in os.listdir(corpus))
        pdfs = sorted(f for f in os.listdir(out) if f.endswith(".pdf"))
        if len(pdfs) != len(inputs):
            print(f"{len(pdfs)} PDFs for {len(inputs)} inputs", file=sys.stderr)
            return 1
        failed = 0
        for name, pdf in zip(inputs, pdfs):
            base = os.path.join(out, pdf[:-4])
            with open(base + ".txt", encoding="utf-8") as f:
                want = normal(f.read())
            got = subprocess.run(["pdftotext", "-q", "-nopgbrk", base + ".pdf", "-"],
                                 check=True, capture_output=True).stdout.decode("utf-8")
            got = normal(got)
            same = sorted(got) == sorted(want) if has_rtl(want) else got == want
            if not same:
                failed += 1
                print(f"{name}: pdftotext reads {got!r}, the writer showed {want!r}")
        print(f"{len(pdfs) - failed} of {len(pdfs)} PDFs read back as written")
        return 1 if failed else 0
    finally:
        shutil.rmtree(out)


if __name__ == "__main__":
    sys.exit(main())
