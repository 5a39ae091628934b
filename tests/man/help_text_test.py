#!/usr/bin/env python3
"""The manual page generator on small help texts: which lines become the
summary, the synopsis, items, prose and examples, and how they are written
in roff. The real programs' pages are checked by check_man_page.py."""

from __future__ import annotations

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "man"))

from help_text import ItemList, Prose, Verbatim, option_words, parse_help  # noqa: E402
from roff import write_page  # noqa: E402

# The habits of the real help texts, each once.
TOOL_HELP = """tool: makes things from other things

usage: tool [--size N] IN.obj OUT.fm

Reads IN.obj and writes OUT.fm.
Default: one frame.

Settings
  --size N
      How large, in units.
      $ tool --size 4 a.obj \\
             b.fm
  --yes, --no
      The answer to questions.
Operations
  --range A-B [--step N]
              [--append]
      Converts frames A to B.
        a line shown as written
      $ tool --range 1-3 a.obj b.fm
  --help      this text

notes: the map file has one line per joint:
    left knee = LeftLeg
It must be complete.

Exit status
  0  done
  2  bad arguments

examples:
  tool a.obj b.fm
  tool --size 2 a.obj b.fm
"""

# A DOS-style usage text: "Program:", "Purpose:" and "Usage:" with the
# synopsis on the line below, options with a slash, a closing line at the margin.
DOS_HELP = """
Program: conv
 Version 1.1
Purpose: Export one frame as .OBJ

Usage:
conv [/f framename] file.fm
Options:
    /f framename    Export the named frame
    file.fm         The input file
Output file name is frame name + .obj
"""


def items(section):
    return [item for block in section.blocks if isinstance(block, ItemList) for item in block.items]


class ParseHelpTest(unittest.TestCase):
    def test_summary_synopsis_and_description(self):
        cases = [
            # help text, program, summary, synopsis, first description line
            (TOOL_HELP, "tool", "makes things from other things", ["tool [--size N] IN.obj OUT.fm"],
             "Reads IN.obj and writes OUT.fm."),
            (DOS_HELP, "conv", "Export one frame as .OBJ", ["conv [/f framename] file.fm"],
             "Export one frame as .OBJ"),
            ("batch runs commands without a window. It has options.\n\nusage: batch OPERATION...\n",
             "batch", "runs commands without a window", ["batch OPERATION..."],
             "batch runs commands without a window. It has options."),
        ]
        for text, program, summary, synopsis, first in cases:
            with self.subTest(program=program):
                page = parse_help(text, program)
                self.assertEqual(page.summary, summary)
                self.assertEqual(page.synopsis, synopsis)
                self.assertEqual(" ".join(page.description[0].lines), first)

    def test_a_label_starts_a_new_line_and_program_and_version_are_left_out(self):
        page = parse_help(TOOL_HELP, "tool")
        self.assertEqual([block.lines for block in page.description],
                         [["Reads IN.obj and writes OUT.fm."], ["Default: one frame."]])
        dos = parse_help(DOS_HELP, "conv")
        text = "\n".join(line for block in dos.description for line in block.lines)
        self.assertNotIn("Version 1.1", text)
        self.assertNotIn("Program", text)
        # The line after the option list belongs to the description.
        self.assertIn("Output file name is frame name + .obj", text)

    def test_items_take_their_tags_and_texts(self):
        page = parse_help(TOOL_HELP, "tool")
        titles = [section.title for section in page.sections]
        self.assertEqual(titles, ["Settings", "Operations", "notes", "Exit status", "examples"])
        settings, operations, _, exit_status, _ = page.sections
        self.assertEqual([item.tag for item in items(settings)], ["--size N", "--yes, --no"])
        # A tag continued on a line starting with "[", and a tag with its text on its line.
        self.assertEqual([item.tag for item in items(operations)], ["--range A-B [--step N] [--append]", "--help"])
        self.assertEqual(items(operations)[1].body, [Prose(["this text"])])
        self.assertEqual([item.tag for item in items(exit_status)], ["0", "2"])
        self.assertTrue(settings.is_option_list() and operations.is_option_list())
        self.assertFalse(exit_status.is_option_list())

    def test_examples_and_deeper_lines_keep_their_lines(self):
        page = parse_help(TOOL_HELP, "tool")
        settings, operations, notes, _, examples = page.sections
        self.assertEqual(items(settings)[0].body,
                         [Prose(["How large, in units."]), Verbatim(["$ tool --size 4 a.obj \\", "       b.fm"])])
        # A command after other lines shown as written is an example of its own.
        self.assertEqual(items(operations)[0].body,
                         [Prose(["Converts frames A to B."]), Verbatim(["a line shown as written"]),
                          Verbatim(["$ tool --range 1-3 a.obj b.fm"])])
        self.assertEqual(notes.blocks, [Prose(["The map file has one line per joint:"]),
                                        Verbatim(["left knee = LeftLeg"]), Prose(["It must be complete."])])
        self.assertEqual(examples.blocks, [Verbatim(["tool a.obj b.fm", "tool --size 2 a.obj b.fm"])])

    def test_option_words(self):
        text = "--size N, -x, [/f name], --step=4, /dev/input/js0, ~/.config/a, right-handed, A-B, (-B from"
        self.assertEqual(option_words(text), {"--size", "-x", "/f", "--step", "-B"})


class WritePageTest(unittest.TestCase):
    def test_sections_come_in_manual_page_order(self):
        roff = write_page(parse_help(TOOL_HELP, "tool"), "tool", "1.2.3", ["other", "third"])
        headings = [line for line in roff.splitlines() if line.startswith((".SH", ".SS"))]
        self.assertEqual(headings, [".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SS Settings",
                                    ".SS Operations", ".SH NOTES", '.SH "EXIT STATUS"', ".SH EXAMPLES",
                                    '.SH "SEE ALSO"'])
        self.assertIn('.TH TOOL 1 "" "Vardelin 1.2.3" "User Commands"', roff)
        self.assertIn("tool \\- makes things from other things", roff)
        self.assertTrue(roff.endswith(".BR other (1),\n.BR third (1)\n"))

    def test_text_is_escaped_and_options_are_typed_in_bold(self):
        help_text = ("tool: escapes\n\nusage: tool [--dry-run] FILE\n\n"
                     "options:\n  --dry-run   does nothing\n               .hidden stays, back\\slash too\n")
        roff = write_page(parse_help(help_text, "tool"), "tool", "1", []).splitlines()
        self.assertIn("\\fBtool\\fR [\\fB\\-\\-dry\\-run\\fR] \\fIFILE\\fR", roff)
        self.assertIn("\\fB\\-\\-dry\\-run\\fR", roff)
        # A line starting with a dot is text, not a request; a backslash is shown.
        self.assertIn("\\&.hidden stays, back\\eslash too", roff)

    def test_examples_are_set_as_written(self):
        roff = write_page(parse_help(TOOL_HELP, "tool"), "tool", "1", [])
        self.assertIn(".EX\n$ tool \\-\\-size 4 a.obj \\e\n       b.fm\n.EE", roff)


if __name__ == "__main__":
    unittest.main()
