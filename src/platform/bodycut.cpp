#include "platform/bodycut.h"

#include "platform/htmltags.h"

#include <QList>

namespace platform::html {

namespace {

bool isOneOf(QStringView name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == QLatin1StringView(n))
            return true;
    return false;
}

// Containers whose children the browser takes as written: a cut may fall
// between them.
bool isContainer(QStringView name) { return isOneOf(name, {"div", "center", "blockquote", "section", "article"}); }

bool isVoidElement(QStringView name)
{
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "image", "input", "link", "meta", "param",
                          "source", "track", "wbr", "keygen"});
}

bool isRawTextElement(QStringView name)
{
    return isOneOf(name, {"textarea", "script", "style", "title", "xmp", "noembed", "noframes", "iframe"});
}

// Start tags that close an open paragraph (a table does not in quirks mode,
// which bodies without a doctype are in: it is left out).
bool closesParagraph(QStringView name)
{
    return isOneOf(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                          "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
                          "header", "hgroup", "hr", "main", "menu", "nav", "ol", "p", "pre", "listing", "section",
                          "summary", "ul"});
}

// Formatting elements: one the browser closes without its end tag is opened
// again around the text that follows, which a part parsed on its own would
// not do.
bool isFormatting(QStringView name)
{
    return isOneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// Elements an end tag does not look past for its start tag.
bool isScopeBoundary(QStringView name)
{
    return isOneOf(name, {"table", "td", "th", "caption", "marquee", "object", "applet", "template", "svg", "math"});
}

struct Scanner {
    QList<QString> open; // the elements open inside the body, outermost first
    bool lost = false;   // the browser's tree can no longer be told from the tags

    // Closes the open elements from index `to` on, `target` the one an end
    // tag or a new block names.
    void popTo(qsizetype to, const QString &target)
    {
        while (open.size() > to) {
            // A formatting element or a form closed without its end tag
            // still shapes what follows (it is opened again; a later form is
            // ignored).
            if (open.last() != target && (isFormatting(open.last()) || open.last() == u"form"))
                lost = true;
            open.removeLast();
        }
    }

    qsizetype find(QStringView name) const
    {
        for (qsizetype i = open.size() - 1; i >= 0; --i) {
            if (open[i] == name)
                return i;
            if (isScopeBoundary(open[i]))
                return -1;
        }
        return -1;
    }

    bool allContainers() const
    {
        for (const QString &n : open)
            if (!isContainer(n))
                return false;
        return true;
    }

    bool inForeign() const { return open.contains(QStringLiteral("svg")) || open.contains(QStringLiteral("math")); }
};

} // namespace

BodyCut cutBody(QStringView page, qsizetype firstChars)
{
    BodyCut whole{page.toString(), {}};
    const Tag body = findTag(page, u"body");
    if (!body.valid())
        return whole;
    Scanner s;
    qsizetype cutAt = -1;
    QList<qsizetype> closedAt, resumedAt; // per level open at the cut: its end tag's start and end
    qsizetype levels = 0, levelsOpen = 0;
    // Once cut, the scan goes on until every container open at the cut is
    // closed.
    for (Tag t = nextTag(page, body.end); t.valid() && !s.lost && (cutAt < 0 || levelsOpen > 0); t = nextTag(page, t.end)) {
        const bool pageEnd = t.closing && (t.name == u"body" || t.name == u"html");
        if (cutAt < 0 && t.start >= body.end + firstChars && !pageEnd && s.allContainers()) {
            cutAt = t.start;
            levels = levelsOpen = s.open.size();
            closedAt = QList<qsizetype>(levels, page.size());
            resumedAt = QList<qsizetype>(levels, page.size());
        }
        if (t.closing) {
            const qsizetype at = s.find(t.name);
            if (at >= 0)
                s.popTo(at, t.name);
        } else if (t.name == u"plaintext") {
            s.lost = true; // the rest of the page is its text
            break;
        } else if (isRawTextElement(t.name)) {
            const Tag end = findEndTag(page, t);
            if (!end.valid())
                break; // its text runs to the end of the page
            t = end;
        } else if (!isVoidElement(t.name) && !isOneOf(t.name, {"html", "body", "head", "frameset"})) {
            if (closesParagraph(t.name)) {
                const qsizetype p = s.find(u"p");
                if (p >= 0)
                    s.popTo(p, QStringLiteral("p"));
            }
            if (!(t.selfClosing && s.inForeign()))
                s.open.append(t.name);
        }
        // The levels open at the cut that this tag closed.
        for (; levelsOpen > s.open.size(); --levelsOpen) {
            closedAt[levelsOpen - 1] = t.start;
            resumedAt[levelsOpen - 1] = t.end;
        }
        if (t.end <= t.start)
            break;
    }
    if (cutAt < 0 || s.lost)
        return whole;
    BodyCut cut{page.left(cutAt).toString(), {}};
    // rest[levels] runs from the cut to the innermost container's end tag;
    // each outer one from the end tag of the one inside it to its own.
    QStringList parts;
    qsizetype from = cutAt;
    for (qsizetype level = levels - 1; level >= 0; --level) {
        parts.prepend(page.mid(from, std::max<qsizetype>(0, closedAt[level] - from)).toString());
        from = std::min(resumedAt[level], page.size());
    }
    parts.prepend(page.mid(from).toString());
    cut.rest = parts;
    return cut;
}

} // namespace platform::html
