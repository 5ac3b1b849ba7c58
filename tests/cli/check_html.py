#!/usr/bin/env python3
"""Checks report pages: well-formed (every element closed in order, nothing stray), only the
elements a report uses, one inline script and no other, no event handler attributes, and
nothing that fetches: no src attribute, links only within the report.

    check_html.py PAGE...     exit status 0 when every page passes, 1 with the reasons
"""
import html.parser
import re
import sys

VOID = {"meta", "col", "br"}
ALLOWED = VOID | {"html", "head", "title", "style", "script", "body", "h1", "h2", "p", "ul",
                  "li", "code", "pre", "a", "section", "header", "nav", "span", "table",
                  "colgroup", "thead", "tbody", "tr", "th", "td"}
LINK = re.compile(r"^(?=.)((\.\./)?[A-Za-z0-9._/%-]+\.html)?(#d[0-9]+)?$")


class Checker(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.problems, self.scripts, self.doctype = [], [], 0, False

    def problem(self, text):
        line, column = self.getpos()
        self.problems.append(f"line {line}, column {column}: {text}")

    def handle_decl(self, decl):
        self.doctype = self.doctype or decl.lower() == "doctype html"

    def handle_starttag(self, tag, attrs):
        if tag not in ALLOWED:
            self.problem(f"element <{tag}> is no part of a report")
        if tag == "script":
            self.scripts += 1
        for name, value in attrs:
            if name.startswith("on") or name == "src":
                self.problem(f"attribute {name} on <{tag}>")
            if name == "href" and not LINK.match(value or ""):
                self.problem(f"link {value!r} leads out of the report")
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.problem(f"</{tag}> closes {self.stack[-1] if self.stack else 'nothing'}")
            return
        self.stack.pop()


def check(path):
    checker = Checker()
    with open(path, encoding="utf-8") as page:
        checker.feed(page.read())
    checker.close()
    problems = checker.problems
    if not checker.doctype:
        problems.append("no <!DOCTYPE html>")
    if checker.stack:
        problems.append("never closed: " + " ".join(checker.stack))
    if checker.scripts != 1:
        problems.append(f"{checker.scripts} scripts instead of the one of the report")
    return [f"{path}: {text}" for text in problems]


def main():
    problems = [text for path in sys.argv[1:] for text in check(path)]
    print("\n".join(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
