#!/usr/bin/env python3
"""Every Markdown link of the README, of doc/*.md and of bench/README.md is
relative and points to a file that exists; a link with a #fragment (or a
fragment alone, within the same page) names a heading of its Markdown page,
spelled as the repository host spells its anchors.

    tests/doc_links_test.py SOURCE_DIR
"""
import glob
import os
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def prose(text):
    """The numbered lines outside fenced code blocks."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchors(path):
    """The anchors of a Markdown page's headings: lower case, punctuation
    other than '-' and '_' left out, each blank a '-', repeats numbered."""
    seen, found = {}, set()
    with open(path, encoding="utf-8") as f:
        for _, line in prose(f.read()):
            match = HEADING.match(line)
            if not match:
                continue
            slug = re.sub(r"[^\w\- ]", "", match.group(1).lower()).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def main(root):
    pages = [os.path.join(root, "README.md"), os.path.join(root, "bench", "README.md")]
    pages += sorted(glob.glob(os.path.join(root, "doc", "*.md")))
    faults, links = [], 0
    for page in pages:
        if not os.path.exists(page):
            faults.append(f"{os.path.relpath(page, root)}: missing")
            continue
        with open(page, encoding="utf-8") as f:
            text = f.read()
        for number, line in prose(text):
            for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
                links += 1
                where = f"{os.path.relpath(page, root)}:{number}: {target}"
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    if not target.startswith(("http://", "https://", "mailto:")):
                        faults.append(f"{where}: not a relative link")
                    continue
                if target.startswith("/"):
                    faults.append(f"{where}: not a relative link")
                    continue
                path, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(resolved):
                    faults.append(f"{where}: no such file")
                elif fragment and resolved.endswith(".md") and fragment not in anchors(resolved):
                    faults.append(f"{where}: no heading with that anchor")
    for fault in faults:
        print(fault)
    print(f"doc links: {links} links in {len(pages)} pages, {len(faults)} broken")
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: tests/doc_links_test.py SOURCE_DIR", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
