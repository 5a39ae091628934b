"""Reads a program's --help text into the parts of a manual page.

The help texts follow a few plain-text habits, and these are what is read:

- A heading is a line at the left margin: "title:", perhaps with text after
  the colon which then begins the section, or a short capitalised title with
  indented lines under it ("Exit status"). A title is at most four words of
  letters. Within a paragraph of the description, "Label: text" is text.
- "usage:" holds the synopsis, on its line or the lines below it.
- "PROGRAM:" and "Purpose:" give the one-line summary; "Program:" and
  "Version:" are left out (the page's header carries both).
- Under a heading with indented lines, an item starts at the section's
  left-most indent: a tag with two or more spaces before its text
  ("--step N   convert every..."), or a tag alone on its line (an option, or
  one word) with its text indented below. Tag lines may continue on lines
  that start with "[". In an item's text, lines indented deeper than the
  text, and lines starting with "$ ", are shown as written (examples).
- Under a heading with text after the colon, the section runs to the next
  blank line; its indented lines are shown as written.
- Text at the left margin outside any section is the description.
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field

# A word that is an option: "--name", "-x", or a DOS-style "/x".
OPTION = re.compile(r"(?<![\w/.~$-])(--?[A-Za-z][\w-]*|/[A-Za-z0-9])(?![\w/.])")

_TITLE_WITH_COLON = re.compile(r"([A-Za-z][\w-]*(?: [A-Za-z]+){0,3}):(?: +(.*))?")
_TITLE_ALONE = re.compile(r"[A-Z][a-z]+(?: [a-z]+){0,3}")
_TAG_AND_TEXT = re.compile(r"(\S.{0,31}?) {2,}(\S.*)")
_LABEL = re.compile(r"[A-Z][a-z]+: ")


@dataclass
class Prose:
    """Lines to be filled into a paragraph."""
    lines: list[str]


@dataclass
class Verbatim:
    """Lines shown as written, with their indentation relative to each other."""
    lines: list[str]


@dataclass
class Item:
    tag: str
    body: list  # of Prose and Verbatim


@dataclass
class ItemList:
    items: list[Item]


@dataclass
class Section:
    title: str
    blocks: list = field(default_factory=list)  # Prose, Verbatim and ItemList

    def is_option_list(self) -> bool:
        """True when the section lists options: most of its tags are options."""
        tags = [item.tag for block in self.blocks if isinstance(block, ItemList) for item in block.items]
        options = [tag for tag in tags if tag.startswith(("-", "/"))]
        return bool(tags) and 2 * len(options) > len(tags)


@dataclass
class HelpText:
    summary: str = ""
    synopsis: list[str] = field(default_factory=list)
    description: list = field(default_factory=list)  # Prose and Verbatim
    sections: list[Section] = field(default_factory=list)


def option_words(help_text: str) -> set[str]:
    """Every option a help text names, wherever it names it."""
    return set(OPTION.findall(help_text))


def _indent(line: str) -> int:
    return len(line) - len(line.lstrip(" "))


def _is_indented(line: str) -> bool:
    return line.strip() != "" and line[0] == " "


def _heading(lines: list[str], i: int, in_paragraph: bool = False):
    """(title, text after the colon) when lines[i] is a heading, else None.
    Inside a paragraph, "Label: text" is text, not a heading."""
    line = lines[i]
    if not line or line[0] == " ":
        return None
    match = _TITLE_WITH_COLON.fullmatch(line)
    if match and not (match[2] and in_paragraph):
        return match[1], match[2] or ""
    following = lines[i + 1] if i + 1 < len(lines) else ""
    if _TITLE_ALONE.fullmatch(line) and _is_indented(following):
        return line, ""
    return None


def _split_paragraphs(lines: list[str]) -> list:
    """Lines at the smallest indent become prose, deeper ones verbatim; a
    blank line or a "Label: " line starts a new paragraph."""
    lines = [line.rstrip() for line in lines]
    present = [line for line in lines if line]
    if not present:
        return []
    base = min(_indent(line) for line in present)
    blocks: list = []
    for line in lines:
        if not line:
            blocks.append(None)
            continue
        text = line[base:]
        verbatim = _indent(line) > base or text.startswith("$ ")
        last = blocks[-1] if blocks else None
        if verbatim:
            # A command ("$ ...") after other verbatim lines starts a block of its own.
            command_after_other = text.startswith("$ ") and isinstance(last, Verbatim) and \
                not last.lines[0].lstrip().startswith("$ ")
            if isinstance(last, Verbatim) and not command_after_other:
                last.lines.append(text)
            else:
                blocks.append(Verbatim([text]))
        elif isinstance(last, Prose) and not _LABEL.match(text):
            last.lines.append(text)
        else:
            blocks.append(Prose([text]))
    for block in blocks:
        if isinstance(block, Verbatim):
            shift = min(_indent(line) for line in block.lines)
            block.lines = [line[shift:] for line in block.lines]
    return [block for block in blocks if block is not None]


def _is_tag_alone(line: str, following: str | None) -> bool:
    text = line.strip()
    deeper = following is not None and _indent(following) > _indent(line)
    return deeper and (text.startswith(("-", "/")) or " " not in text)


def _parse_items(lines: list[str]) -> list:
    """The blocks of a section with indented lines: items and, between them,
    prose or verbatim lines."""
    present = [i for i, line in enumerate(lines) if line.strip()]
    if not present:
        return []
    base = min(_indent(lines[i]) for i in present)

    def next_present(i: int) -> str | None:
        later = [j for j in present if j > i]
        return lines[later[0]] if later else None

    blocks: list = []
    loose: list[str] = []  # lines outside any item
    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        if not line or _indent(line) > base:
            loose.append(line)
            i += 1
            continue
        match = _TAG_AND_TEXT.fullmatch(line.strip())
        if not match and not _is_tag_alone(line, next_present(i)):
            loose.append(line)
            i += 1
            continue
        if loose:
            blocks.extend(_split_paragraphs(loose))
            loose = []
        body: list[str] = []
        if match:
            tag = match[1]
            body.append(" " * (base + match.start(2)) + match[2])
        else:
            tag = line.strip()
            while i + 1 < len(lines) and lines[i + 1].strip().startswith("["):
                i += 1
                tag += " " + lines[i].strip()
        i += 1
        # The item's text: deeper lines, and blank lines followed by deeper ones.
        while i < len(lines):
            following = lines[i].rstrip()
            if following and _indent(following) > base:
                body.append(following)
            elif not following and next_present(i) is not None and _indent(next_present(i)) > base:
                body.append("")
            else:
                break
            i += 1
        item = Item(tag, _split_paragraphs(body))
        if blocks and isinstance(blocks[-1], ItemList):
            blocks[-1].items.append(item)
        else:
            blocks.append(ItemList([item]))
    blocks.extend(_split_paragraphs(loose))
    return blocks


def _first_sentence(lines: list[str]) -> str:
    text = " ".join(lines)
    end = re.search(r"\.(\s|$)", text)
    return text[: end.start()] if end else text


def parse_help(text: str, program: str) -> HelpText:
    lines = text.rstrip("\n").split("\n")
    page = HelpText()
    free: list[str] = []  # description lines
    i = 0
    in_paragraph = False  # the line before is description text
    while i < len(lines):
        heading = _heading(lines, i, in_paragraph)
        if heading is None:
            free.append(lines[i])
            in_paragraph = bool(lines[i].strip())
            i += 1
            continue
        in_paragraph = False
        title, first = heading
        i += 1
        body: list[str] = []
        block_section = not first and i < len(lines) and _is_indented(lines[i])
        if block_section:
            # Indented lines and blank lines, up to the next line at the margin.
            while i < len(lines) and (not lines[i].strip() or lines[i][0] == " "):
                body.append(lines[i])
                i += 1
        else:
            # Its own lines up to the next blank line or heading.
            while i < len(lines) and lines[i].strip() and _heading(lines, i) is None:
                body.append(lines[i])
                i += 1
        key = title.lower()
        if key == program.lower() or key == "purpose":
            page.summary = page.summary or " ".join([first] + [line.strip() for line in body]).rstrip(".")
            if key == "purpose":
                free.extend([first] + body + [""])
        elif key in ("program", "version"):
            pass
        elif key == "usage":
            page.synopsis = [line.strip() for line in [first] + body if line.strip()]
        elif block_section:
            examples = key in ("example", "examples")
            blocks = [Verbatim(_dedent(body))] if examples else _parse_items(body)
            page.sections.append(Section(title, blocks))
        else:
            page.sections.append(Section(title, _split_paragraphs([first[:1].upper() + first[1:]] + body)))
    page.description = _split_paragraphs(free)
    if not page.summary:
        first = next((block for block in page.description if isinstance(block, Prose)), None)
        if first and first.lines[0].startswith(program + " "):
            page.summary = _first_sentence(first.lines)[len(program) + 1:]
    return page


def _dedent(lines: list[str]) -> list[str]:
    present = [line for line in lines if line.strip()]
    shift = min((_indent(line) for line in present), default=0)
    while lines and not lines[-1].strip():
        lines = lines[:-1]
    return [line[shift:].rstrip() for line in lines]
