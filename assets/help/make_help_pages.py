#!/usr/bin/env python3
"""Writes the editor's help pages from topics.txt: <out>/<id>.htm for every topic,
<out>/index.htm, the contents, which every page links back to, <out>/keywords.htm, the index of
the terms the topics explain (their titles and bold words), and <out>/search.htm, which finds the
topics holding the words typed (in the page itself: nothing leaves the computer). The program opens the page of a
topic in the user's browser (and the contents for a topic without a page).

    make_help_pages.py <topics.txt> <out folder>"""

import html
import json
import os
import re
import sys

STYLE = """  body { font-family: "DejaVu Sans", sans-serif; max-width: 44em; margin: 2em auto; padding: 0 1em;
         color: #2b1d0e; background: #f6eedf; line-height: 1.45; }
  h1 { color: #5a3a17; border-bottom: 2px solid #b08850; padding-bottom: .2em; }
  a { color: #7a4a12; }
  kbd { background: #fff; border: 1px solid #b08850; border-radius: 3px; padding: 0 .3em; }
  code { background: #fff8ea; padding: 0 .2em; }
  .nav { font-size: 90%; margin-top: 2em; border-top: 1px solid #c9ab7c; padding-top: .5em; }
  ul { columns: 2; }"""


def read_topics(path):
    topics = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("|"):
                if not topics:
                    sys.exit(f"{path}:{number}: a continuation before the first topic")
                topics[-1][2].append(line[1:].strip())
                continue
            parts = [p.strip() for p in line.split("|", 2)]
            if len(parts) != 3 or not parts[0].isdigit():
                sys.exit(f"{path}:{number}: expected '<id> | <title> | <text>'")
            if any(t[0] == int(parts[0]) for t in topics):
                sys.exit(f"{path}:{number}: topic {parts[0]} twice")
            topics.append((int(parts[0]), parts[1], [parts[2]]))
    return topics


def page(title, body):
    return (f"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>Tarnwick Studio Help - {html.escape(title)}</title>\n<style>\n{STYLE}\n</style>\n</head>\n"
            f"<body>\n{body}</body>\n</html>\n")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    topics = read_topics(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for number, title, paragraphs in topics:
        body = f"<h1>{html.escape(title)}</h1>\n"
        body += "".join(f"<p>{p}</p>\n" for p in paragraphs)
        body += "<p class=\"nav\"><a href=\"index.htm\">All help topics</a></p>\n"
        with open(os.path.join(out, f"{number}.htm"), "w", encoding="utf-8") as f:
            f.write(page(title, body))
    items = "".join(f"<li><a href=\"{n}.htm\">{html.escape(t)}</a></li>\n"
                    for n, t, _ in sorted(topics, key=lambda t: t[1].lower()))
    body = ("<h1>Tarnwick Studio Help</h1>\n<p>Press <kbd>F1</kbd> or a dialog's <b>Help</b> button to "
            "open the page about what you are doing. All topics:</p>\n" + f"<ul>\n{items}</ul>\n")
    with open(os.path.join(out, "index.htm"), "w", encoding="utf-8") as f:
        f.write(page("Contents", body))

    # The index: each title and each bold term, with the topics it appears in.
    terms = {}
    for number, title, paragraphs in topics:
        found = [title] + [re.sub(r"<[^>]+>", "", b) for p in paragraphs for b in re.findall(r"<b>(.*?)</b>", p)]
        for term in found:
            term = html.unescape(term).strip()
            if term:
                terms.setdefault(term.lower(), (term, []))[1].append((number, title))
    rows = ""
    for key in sorted(terms):
        term, where = terms[key]
        links = ", ".join(f"<a href=\"{n}.htm\">{html.escape(t)}</a>" for n, t in dict(where).items())
        rows += f"<li>{html.escape(term)}: {links}</li>\n"
    body = "<h1>Index</h1>\n" + f"<ul>\n{rows}</ul>\n" + "<p class=\"nav\"><a href=\"index.htm\">All help topics</a></p>\n"
    with open(os.path.join(out, "keywords.htm"), "w", encoding="utf-8") as f:
        f.write(page("Index", body))

    # The search: the topics' plain text in the page, filtered as the words are typed.
    records = [{"id": n, "title": t, "text": re.sub(r"<[^>]+>", "", " ".join(ps))} for n, t, ps in topics]
    body = ("<h1>Search</h1>\n<p><input id=\"q\" size=\"40\" placeholder=\"Words to find\" autofocus></p>\n"
            "<ul id=\"hits\"></ul>\n<p class=\"nav\"><a href=\"index.htm\">All help topics</a></p>\n"
            "<script>\nconst topics = " + json.dumps(records) + ";\n"
            "const q = document.getElementById('q'), hits = document.getElementById('hits');\n"
            "function show() {\n  const words = q.value.toLowerCase().split(/\\s+/).filter(w => w);\n"
            "  hits.replaceChildren();\n  for (const t of topics) {\n"
            "    const text = (t.title + ' ' + t.text).toLowerCase();\n"
            "    if (words.length && !words.every(w => text.includes(w))) continue;\n"
            "    const li = document.createElement('li'), a = document.createElement('a');\n"
            "    a.href = t.id + '.htm'; a.textContent = t.title; li.appendChild(a); hits.appendChild(li);\n  }\n}\n"
            "q.addEventListener('input', show);\nshow();\n</script>\n")
    with open(os.path.join(out, "search.htm"), "w", encoding="utf-8") as f:
        f.write(page("Search", body))


if __name__ == "__main__":
    main()
