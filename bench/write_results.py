#!/usr/bin/env python3
"""Writes what one part of scripts/bench.sh printed into the results file, with when, where and
on which commit it ran, and a table of the figures that have a goal, read from that output.
The sections of the parts that did not run stay as they were. Exits with an error when a
figure with a goal is missing from the output.

    write_results.py RESULTS PART OUTPUT --date D --commit C --machine M --load L --command X
"""
import argparse
import pathlib
import re
import sys

PARTS = {
    'desktop': 'Desktop: the Qt window',
    'windows': 'Windows: the Win32 window under Wine',
    'web': 'Web: the site in headless Chromium',
}

HEADER = """# Benchmark results

Written by `scripts/bench.sh` itself, each part's section whenever that part runs; nothing here is
typed by hand. [README.md](README.md) says how each figure is measured. Ratios are medians of
pairs measured side by side in one run; «goal» is the most a figure may be.
"""

NUMBER = r'([0-9.]+)'
SPREAD = r'ratio median ([0-9.]+),? +IQR ([0-9.]+)[-–]([0-9.]+)'


def startup_wall_time(output, yardstick):
    """The wall-time row of the start-up against the yardstick program named."""
    block = re.search(r'start-up until the window is first drawn, \S+ against \S*' + yardstick +
                      r', \d+ pairs\n(?:.*\n)*?wall time +' + SPREAD, output)
    return block and block.groups()


# Each figure with a goal: its name, the part that prints it, how to find it in the output
# (giving the median and, where printed, the IQR), and the goal.
FIGURES = [
    ('desktop', 'Qt press of «Изчисли» / 69 `addItem`',
     lambda out: re.search(r'CalculateOnTheWindow / AddItemOnTheList: ' + SPREAD, out), 1.05),
    ('desktop', 'Qt start-up, wall time / one-label window',
     lambda out: startup_wall_time(out, 'label_window'), 1.1),
    ('web', 'web first visit over the wire, gzip -9 (KB)',
     lambda out: re.search(r'first visit over the wire, gzip -9: ' + NUMBER + ' KB', out), 75),
    ('web', 'web start-up, first visit / static page',
     lambda out: re.search(r'first visit: module .*; ' + SPREAD, out), 1.2),
    ('web', 'web start-up, warm visit / static page',
     lambda out: re.search(r'warm visit: module .*; ' + SPREAD, out), 1.2),
    ('web', 'web press until laid out / 69 plain insertions',
     lambda out: re.search(r'until laid out: press .*; ' + SPREAD, out), 1.2),
]


def groups(found):
    if found is None:
        return None
    return found if isinstance(found, tuple) else found.groups()


def section(part, output, arguments, missing):
    lines = [f'## {PARTS[part]}', '',
             f'Run {arguments.date} at commit {arguments.commit} (`{arguments.command}`) on '
             f'{arguments.machine}; load average {arguments.load}.', '']
    rows = []
    for figure_part, name, find, goal in FIGURES:
        if figure_part != part:
            continue
        found = groups(find(output))
        if found is None:
            rows.append(f'| {name} | not printed | | ≤ {goal:g} | no |')
            missing.append(name)
            continue
        median = float(found[0])
        spread = f'{found[1]}–{found[2]}' if len(found) >= 3 else ''
        rows.append(f'| {name} | {found[0]} | {spread} | ≤ {goal:g} | '
                    f'{"yes" if median <= goal else "no"} |')
    if rows:
        lines += ['| Figure | Median | IQR | Goal | Met |', '|---|---|---|---|---|', *rows, '']
    lines += ['What it printed:', '', '```text', output.rstrip('\n'), '```', '']
    return '\n'.join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('results', type=pathlib.Path)
    parser.add_argument('part', choices=PARTS)
    parser.add_argument('output', type=pathlib.Path)
    for option in ('date', 'commit', 'machine', 'load', 'command'):
        parser.add_argument('--' + option, required=True)
    arguments = parser.parse_args()

    # Google Benchmark colours its table on a terminal.
    output = re.sub(r'\x1b\[[0-9;]*m', '', arguments.output.read_text(encoding='utf-8'))
    text = (arguments.results.read_text(encoding='utf-8') if arguments.results.exists()
            else HEADER)
    sections = {}
    for name in PARTS:
        found = re.search(f'<!-- {name} -->\n(.*?)<!-- /{name} -->\n', text, re.S)
        sections[name] = found.group(1) if found else f'## {PARTS[name]}\n\nNot run yet.\n\n'
    missing = []
    sections[arguments.part] = section(arguments.part, output, arguments, missing)
    head = text.split('<!-- ', 1)[0] if '<!-- ' in text else text
    body = ''.join(f'<!-- {name} -->\n{sections[name]}<!-- /{name} -->\n' for name in PARTS)
    arguments.results.write_text(head.rstrip('\n') + '\n\n' + body, encoding='utf-8')
    # A figure that the output no longer holds in the form read here is an error, not a blank.
    if missing:
        sys.exit(f'{arguments.output}: not printed: {", ".join(missing)}')


if __name__ == '__main__':
    main()
