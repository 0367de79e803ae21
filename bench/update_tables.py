#!/usr/bin/env python3
"""Puts the benchmarks' Markdown output in place in bench/README.md.

    bench/update_tables.py README < OUTPUT

Each table of OUTPUT (a run of lines that begin with `|`) replaces the table
of README that has the same header row, keeping that table's indentation;
each line of figures of OUTPUT (a line outside the tables with a colon that
does not end with one, such as `10,000 x 30,000: 5.15 s, ...`) replaces the
line of README that stands alone as a paragraph and begins with the same
words before the colon. Everything else in README is left as it is. A table
with a case that failed or did not run is not written; a table or a line
that has no place in README, or a header that README holds twice, is named
on standard error. README is rewritten only when something changed, through
a temporary file beside it. Exit status 0, or 1 when README holds a header
twice; 2 for bad usage.
"""
import os
import re
import sys
import tempfile


def header_key(line):
    """A table row with its cells' blanks evened out."""
    return "|".join(cell.strip() for cell in line.strip().strip("|").split("|"))


def tables(lines):
    """(start, end) of each run of lines that begin with `|`, blanks before them aside."""
    found, start = [], None
    for i, line in enumerate(lines + [""]):
        if line.lstrip().startswith("|"):
            if start is None:
                start = i
        elif start is not None:
            found.append((start, i))
            start = None
    return found


def failed(rows):
    """Whether a row of the table has a case that failed or did not run."""
    for row in rows:
        for cell in row.strip().strip("|").split("|"):
            cell = cell.strip()
            if cell in ("not run", "failed") or cell.startswith("failed:"):
                return True
    return False


FIGURES = re.compile(r"^([^|:][^:]*): \S")


def figure_key(line):
    """The words before the colon of a line of figures, or None."""
    text = line.strip()
    match = FIGURES.match(text)
    return match.group(1) if match and not text.endswith(":") else None


def main(argv):
    if len(argv) != 2:
        print("usage: bench/update_tables.py README < OUTPUT", file=sys.stderr)
        return 2
    readme_path = argv[1]
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read().split("\n")
    output = sys.stdin.read().split("\n")

    places = {}
    for start, end in tables(readme):
        places.setdefault(header_key(readme[start]), []).append((start, end))
    lone = {}  # a line of figures standing alone as a paragraph
    for i, line in enumerate(readme):
        key = figure_key(line)
        alone = (i == 0 or not readme[i - 1].strip()) and (i + 1 == len(readme) or not readme[i + 1].strip())
        if key and alone:
            lone.setdefault(key, []).append(i)

    status = 0
    written, kept = 0, 0
    replacements = {}  # README's (start, end) -> its new lines
    inside = set()
    for start, end in tables(output):
        inside.update(range(start, end))
        rows = output[start:end]
        key = header_key(rows[0])
        where = places.get(key, [])
        if len(where) != 1:
            print(f"bench/update_tables.py: {readme_path} holds {'no' if not where else 'more than one'} table "
                  f"headed {rows[0].strip()}" + (": place it once by hand" if not where else ""),
                  file=sys.stderr)
            status = status or (1 if where else 0)
            continue
        if failed(rows):
            print(f"bench/update_tables.py: a case failed or did not run; the table headed {rows[0].strip()} "
                  "is left as it was", file=sys.stderr)
            kept += 1
            continue
        at = where[0]
        indent = readme[at[0]][: len(readme[at[0]]) - len(readme[at[0]].lstrip())]
        replacements[at] = [indent + row.strip() for row in rows]
        written += 1
    for i, line in enumerate(output):
        key = None if i in inside else figure_key(line)
        if key is None:
            continue
        where = lone.get(key, [])
        if len(where) != 1:
            print(f"bench/update_tables.py: {readme_path} holds {'no' if not where else 'more than one'} line "
                  f"of figures beginning `{key}:`", file=sys.stderr)
            status = status or (1 if where else 0)
            continue
        replacements[(where[0], where[0] + 1)] = [line.strip()]
        written += 1

    updated = list(readme)
    for (start, end), rows in sorted(replacements.items(), reverse=True):
        updated[start:end] = rows
    if updated != readme:
        folder = os.path.dirname(os.path.abspath(readme_path))
        with tempfile.NamedTemporaryFile("w", encoding="utf-8", dir=folder, delete=False,
                                         prefix=".update_tables.") as f:
            f.write("\n".join(updated))
        os.chmod(f.name, os.stat(readme_path).st_mode & 0o777)
        os.replace(f.name, readme_path)
    print(f"bench/update_tables.py: {readme_path}: {written} tables and lines written, {kept} left as they were",
          file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
