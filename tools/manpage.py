#!/usr/bin/env python3
"""Writes the manual page of the sumario-inventario command from its own help.

    manpage.py PROGRAM OUTPUT

Runs `PROGRAM --help` and `PROGRAM --version` and turns the help's parts
(the usage lines, "Commands:", "Options:", the closing note) into roff, so the
page says what the program says and nothing else.
"""
import subprocess
import sys


def run(program, *args):
    return subprocess.run([program, *args], check=True, capture_output=True,
                          text=True).stdout


def roff(text):
    text = text.replace('\\', '\\e').replace('-', '\\-')
    if text.startswith(('.', "'")):
        text = '\\&' + text
    return text


def paragraph(lines):
    return '\n'.join(roff(line.strip()) for line in lines)


def parse(help_text):
    """The help's usage lines, commands, options and closing note."""
    lines = help_text.rstrip('\n').split('\n')
    usage, commands, options, note = [], [], [], []
    part = 'usage'
    for line in lines:
        if line == 'Commands:':
            part = 'commands'
        elif line == 'Options:':
            part = 'options'
        elif not line.strip():
            if part in ('commands', 'options'):
                part = 'note'
        elif part == 'usage':
            usage.append(line.replace('usage:', '', 1).strip())
        elif part == 'commands':
            if line.startswith('  ') and not line.startswith('   '):
                name, _, synopsis = line.strip().partition(' ')
                commands.append((name, synopsis, []))
            else:
                commands[-1][2].append(line)
        elif part == 'options':
            option, _, text = line.strip().partition('  ')
            options.append((option, text.strip()))
        else:
            note.append(line)
    if not usage or not commands or not options:
        sys.exit('manpage.py: the help has not the usage, Commands: and Options: parts')
    return usage, commands, options, note


def main():
    program, output = sys.argv[1:3]
    usage, commands, options, note = parse(run(program, '--help'))
    version = run(program, '--version').strip()
    page = [
        '.TH SUMARIO\\-INVENTARIO 1 "" "%s" "User Commands"' % roff(version),
        '.SH NAME',
        'sumario\\-inventario \\- the physical inventory summary from the command line',
        '.SH SYNOPSIS',
    ]
    for i, line in enumerate(usage):
        if i:
            page.append('.br')
        page.append(roff(line))
    page.append('.SH COMMANDS')
    for name, synopsis, description in commands:
        page += ['.TP', '\\fB%s\\fR %s' % (roff(name), roff(synopsis)), paragraph(description)]
    page.append('.SH OPTIONS')
    for option, text in options:
        page += ['.TP', '\\fB%s\\fR' % roff(option), roff(text)]
    if note:
        page += ['.SH SETTINGS', paragraph(note)]
    page += ['.SH EXIT STATUS',
             '0 on success, 2 for a wrong command line, 1 for a failure.']
    with open(output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(page) + '\n')


if __name__ == '__main__':
    main()
