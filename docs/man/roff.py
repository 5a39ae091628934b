"""Writes the parts of a help text (help_text.HelpText) as a manual page in
the man macros."""

from __future__ import annotations

import re

from help_text import OPTION, HelpText, ItemList, Prose

# Sections that manual pages keep in this order, after OPTIONS and the
# help text's own sections.
_LAST_SECTIONS = ["EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"]
# A placeholder of a synopsis or a tag: DIR, A-B, OUT.fm, FILE.spz.
_PLACEHOLDER = re.compile(r"[A-Z][A-Z0-9_]*(?:-[A-Z0-9_]+)?(?:\.[a-z0-9]+)?")


def _plain(text: str) -> str:
    """Text inside a line: backslashes shown as themselves."""
    return text.replace("\\", "\\e")


def _line(text: str) -> str:
    """A whole input line: one starting with a control character is kept text."""
    return "\\&" + text if text.startswith((".", "'")) else text


def _typed(text: str) -> str:
    """Text a user may type: every hyphen the one a keyboard gives."""
    return _plain(text).replace("-", "\\-")


def _font(text: str, font: str) -> str:
    return f"\\f{font}{text}\\fR"


def _option(word: str) -> str:
    return _font(_typed(word), "B")


def _running_text(text: str) -> str:
    """A line of prose, its options in bold."""
    out = []
    last = 0
    for match in OPTION.finditer(text):
        out.append(_plain(text[last:match.start()]))
        out.append(_option(match[0]))
        last = match.end()
    out.append(_plain(text[last:]))
    return _line("".join(out))


def _words(text: str, program: str | None = None) -> str:
    """A synopsis line or an option's tag: the program and options in bold,
    placeholders in italics."""
    out = []
    for piece in re.split(r"(\s+|[\[\]|,]|\.\.\.)", text):
        if not piece or piece.isspace() or piece in ("[", "]", "|", ",", "..."):
            out.append(piece)
        elif piece == program:
            out.append(_font(_typed(piece), "B"))
        elif OPTION.fullmatch(piece):
            out.append(_option(piece))
        elif _PLACEHOLDER.fullmatch(piece):
            out.append(_font(_plain(piece), "I"))
        else:
            out.append(_plain(piece))
    return _line("".join(out))


def _example(lines: list[str], out: list[str]) -> None:
    out.append(".EX")
    out.extend(_line(_typed(line)) for line in lines)
    out.append(".EE")


def _paragraphs(blocks, out: list[str], separator: str) -> None:
    """Prose and examples, `separator` between two of them."""
    for index, block in enumerate(blocks):
        if index:
            out.append(separator)
        if isinstance(block, Prose):
            out.extend(_running_text(line) for line in block.lines)
        else:
            _example(block.lines, out)


def _tag(tag: str, font: str) -> str:
    if tag.startswith(("-", "/")):
        return _words(tag)
    return _line(_font(_plain(tag), font))


def _blocks(blocks, out: list[str], tag_font: str = "B") -> None:
    for index, block in enumerate(blocks):
        if isinstance(block, ItemList):
            for item in block.items:
                out.append(".TP")
                out.append(_tag(item.tag, tag_font))
                _paragraphs(item.body, out, ".IP")
        else:
            if index:
                out.append(".PP")
            _paragraphs([block], out, ".PP")


def _lower_first(text: str) -> str:
    """A summary as NAME lines have it: "Export a frame" as "export a frame"."""
    if len(text) > 1 and text[0].isupper() and text[1].islower():
        return text[0].lower() + text[1:]
    return text


def _section_heading(title: str) -> str:
    return f'.SH "{title}"' if " " in title else f".SH {title}"


def write_page(page: HelpText, program: str, version: str, see_also: list[str]) -> str:
    name = _typed(program)
    out = [
        f'.\\" The manual page of {program}, made from the text of "{program} --help".',
        f'.TH {name.upper()} 1 "" "Vardelin {version}" "User Commands"',
        # Neither hyphenated nor justified: option and file names stay whole
        # and words evenly spaced in a terminal. (HY is what the end of an
        # example restores hyphenation to.)
        ".nh",
        ".nr HY 0",
        ".ad l",
        ".SH NAME",
        f"{name} \\- {_plain(_lower_first(page.summary))}",
    ]
    if page.synopsis:
        out.append(".SH SYNOPSIS")
        for index, line in enumerate(page.synopsis):
            if index:
                out.append(".br")
            out.append(_words(line, program))
    if page.description:
        out.append(".SH DESCRIPTION")
        _blocks(page.description, out)

    option_lists = [s for s in page.sections if s.is_option_list()]
    if option_lists:
        out.append(".SH OPTIONS")
        for section in option_lists:
            if len(option_lists) > 1 and section.title.lower() != "options":
                out.append(f".SS {_plain(section.title.capitalize())}")
            _blocks(section.blocks, out)

    others = [s for s in page.sections if s not in option_lists]
    for section in others:
        if section.title.upper() not in _LAST_SECTIONS:
            out.append(_section_heading(section.title.upper()))
            _blocks(section.blocks, out)
    for title in _LAST_SECTIONS:
        for section in others:
            if section.title.upper() == title:
                out.append(_section_heading(title))
                _blocks(section.blocks, out, tag_font="I" if title == "FILES" else "B")

    if see_also:
        out.append('.SH "SEE ALSO"')
        for index, other in enumerate(see_also):
            comma = "," if index + 1 < len(see_also) else ""
            out.append(f".BR {_typed(other)} (1){comma}")
    return "\n".join(out) + "\n"
