#!/usr/bin/env python3
"""bench/update_tables.py puts each table and line of figures of the
benchmarks' output in place of its own in a README, and nothing else: the
text around them, the tables of cases that failed or did not run, and the
tables whose header the README holds twice stay as they were.

    tests/bench_tables_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

README = """# Benchmarks

Prose with a colon: it stays.
Costs: 1 s, in the middle of a paragraph, stay too.

Costs: 1 s, at the head of a paragraph, and the line
after them stay too.

- A list item with its table:

  | case | time |
  |---|---:|
  | search | 2.43 µs |

| case | time | per item |
|---|---:|---:|
| kept, a case did not run | 1 s | 1 s |

| input | seconds |
|---|---:|
| kept, a case failed | 5 s |

10,000 x 30,000: 5.15 s, 1614 MB (target 10 s)

| twice | here |
|---|---|
| a | 1 |

| twice | here |
|---|---|
| b | 2 |
"""

OUTPUT = """The programs' search:

|  case  | time |
|---|---:|
| search | 2.50 µs |
| listing | 9.91 ms |

| case | time | per item |
|---|---:|---:|
| new | not run | |

| input | seconds |
|---|---:|
| new | failed: the input was not made |

10,000 x 30,000: 4.98 s, 1600 MB (target 10 s)
Costs: 2 s
15 threads against 4: 0.49 (target 0.5)

| new | table |
|---|---|
| c | 3 |

| twice | here |
|---|---|
| c | 3 |
"""

EXPECTED = README.replace("""  | case | time |
  |---|---:|
  | search | 2.43 µs |
""", """  |  case  | time |
  |---|---:|
  | search | 2.50 µs |
  | listing | 9.91 ms |
""").replace("10,000 x 30,000: 5.15 s, 1614 MB (target 10 s)", "10,000 x 30,000: 4.98 s, 1600 MB (target 10 s)")


def run(script, readme, output):
    return subprocess.run([sys.executable, script, readme], input=output, capture_output=True, text=True)


def main(root):
    script = os.path.join(root, "bench", "update_tables.py")
    faults = []
    with tempfile.TemporaryDirectory() as work:
        readme = os.path.join(work, "README.md")
        with open(readme, "w", encoding="utf-8") as f:
            f.write(README)
        done = run(script, readme, OUTPUT)
        with open(readme, encoding="utf-8") as f:
            written = f.read()
        if written != EXPECTED:
            faults.append("the README written differs from the expected one:\n" + written)
        if done.returncode != 1:
            faults.append(f"exit status {done.returncode} with a header held twice, not 1")
        for named in ("| new | table |", "| twice | here |", "15 threads against 4", "did not run"):
            if named not in done.stderr:
                faults.append(f"standard error does not name {named!r}:\n{done.stderr}")

        # Output that matches the README as it is: exit 0, the file not rewritten.
        before = os.stat(readme).st_ino
        done = run(script, readme, "|  case  | time |\n|---|---:|\n| search | 2.50 µs |\n| listing | 9.91 ms |\n")
        if done.returncode != 0 or os.stat(readme).st_ino != before:
            faults.append(f"an unchanged README: exit status {done.returncode}, rewritten "
                          f"{os.stat(readme).st_ino != before}")
    for fault in faults:
        print(fault)
    print(f"bench tables: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
