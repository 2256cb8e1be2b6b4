/*
 * Scans HTML held as UTF-16 text without building a tree: tags are found as positions in the text,
 * and edits come back as new strings. nextTag goes from one '<' to the next and hands real tags to
 * readTag; findTag, findClosingTag and findEndTag loop over it, going on from the last tag's end.
 * The attribute functions take the text of a single tag, starting at its '<', and share
 * scanAttributes, which also decides where a tag ends. Positions hold only for the text they were
 * read from, so an edit makes them stale.
 */
#include "platform/htmltags.h"

#include <array>

namespace platform::html {

namespace {

// Narrower than QChar::isSpace: a no-break space (0xA0) does not count, so it stays part of a name
// or an unquoted value.
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

// Serves tag names and attribute names alike. '/' ends a name, so "br/" gives br, while ':' and
// '-' are accepted, which keeps a name like data-id whole.
bool isNameChar(QChar c)
{
    return !isSpace(c) && c != u'>' && c != u'/' && c != u'<' && c != u'=' && c != u'"' && c != u'\'';
}

// Elements whose content findEndTag reads as plain text, where a '<' opens no tag.
bool isRawText(QStringView name)
{
    for (const char *n : {"textarea", "script", "style", "title", "xmp"})
        if (name.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements without content: findEndTag gives up on them at once instead of pairing them with some
// later end tag.
bool isVoid(QStringView name)
{
    for (const char *n : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                          "param", "source", "track", "wbr"})
        if (name.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One attribute of a tag: where its name and value stand.
struct Attr {
    // Stays -1 when nothing was found, which is what the callers of findAttr test.
    qsizetype start = -1;       // first character of the name
    qsizetype end = -1;         // one past the value (or the name)
    // Views into the scanned text, which must outlive the Attr.
    QStringView name;
    QStringView value;
    bool hasValue = false;
};

// Scans a tag's attributes from `i` (just past the tag name). Calls `visit`
// for each; stops when visit returns true. Returns the position where the
// tag ends ('>' or the end of the text).
template <class Visit>
qsizetype scanAttributes(QStringView t, qsizetype i, Visit visit)
{
    // A stop by visit returns -1, not a position, so callers that need the tag's end pass a
    // visitor that returns false. For '/>' the result is the index of the '/', which lets readTag
    // see a self-closing tag.
    const qsizetype n = t.size();
    while (i < n) {
        // A '/' not followed by '>' separates attributes just as a space does.
        while (i < n && (isSpace(t[i]) || t[i] == u'/')) {
            if (t[i] == u'/' && i + 1 < n && t[i + 1] == u'>')
                break;
            ++i;
        }
        if (i >= n || t[i] == u'>' || (t[i] == u'/' && i + 1 < n && t[i + 1] == u'>'))
            return i;
        if (!isNameChar(t[i])) {
            ++i; // a stray quote or '=' where a name should be
            continue;
        }
        Attr a;
        a.start = i;
        while (i < n && isNameChar(t[i]))
            ++i;
        a.name = t.mid(a.start, i - a.start);
        // j looks ahead over spaces for a '=' while i stays at the end of the name. Without a '='
        // the attribute ends there, and the spaces after it are left to the next pass.
        qsizetype j = i;
        while (j < n && isSpace(t[j]))
            ++j;
        a.end = i;
        if (j < n && t[j] == u'=') {
            ++j;
            while (j < n && isSpace(t[j]))
                ++j;
            a.hasValue = true;
            if (j < n && (t[j] == u'"' || t[j] == u'\'')) {
                const QChar q = t[j];
                // The closing quote is looked for first, so a '>' inside a quoted value belongs to
                // the value and does not end the tag.
                qsizetype close = t.indexOf(q, j + 1);
                const qsizetype gt = t.indexOf(u'>', j + 1);
                if (close < 0) {
                    // Not closed: the value runs to the tag's next '>'.
                    close = gt < 0 ? n : gt;
                    a.value = t.mid(j + 1, close - j - 1);
                    // The end stays on the '>' itself, so that the next pass sees it and ends the
                    // tag there.
                    a.end = close;
                } else {
                    a.value = t.mid(j + 1, close - j - 1);
                    a.end = close + 1;
                }
            } else {
                // A '/' is part of an unquoted value: href=a/b is read whole, and class=x/> gives
                // the value "x/" in a tag that is not self-closing.
                qsizetype k = j;
                while (k < n && !isSpace(t[k]) && t[k] != u'>')
                    ++k;
                a.value = t.mid(j, k - j);
                a.end = k;
            }
            i = a.end;
        }
        if (visit(a))
            return -1;
    }
    return n;
}

// Position just past the tag name of the tag at `start` ('<' or '</').
qsizetype nameEnd(QStringView html, qsizetype from)
{
    qsizetype i = from;
    while (i < html.size() && isNameChar(html[i]))
        ++i;
    return i;
}

// Expects `start` on a '<' that the caller has already checked. The name is lowercased so that
// findEndTag can compare names with ==. For <br/> at 0 the name ends at 3, the scan stops on the
// '/' there, and end becomes 5, one past the '>'.
Tag readTag(QStringView html, qsizetype start)
{
    Tag t;
    t.start = start;
    qsizetype i = start + 1;
    if (i < html.size() && html[i] == u'/') {
        t.closing = true;
        ++i;
    }
    const qsizetype ne = nameEnd(html, i);
    t.name = html.mid(i, ne - i).toString().toLower();
    const qsizetype gt = scanAttributes(html, ne, [](const Attr &) { return false; });
    if (gt < html.size()) {
        t.selfClosing = html[gt] == u'/';
        t.end = std::min(html.indexOf(u'>', gt) + 1, html.size());
        if (t.end <= 0)
            t.end = html.size();
    } else {
        // The text ends inside the tag, which then reaches to the end of the text.
        t.end = html.size();
    }
    return t;
}

// Where the attribute `name` of a tag's text stands.
Attr findAttr(QStringView tag, QStringView name)
{
    Attr found;
    if (tag.isEmpty() || tag[0] != u'<')
        return found;
    const qsizetype ne = nameEnd(tag, 1);
    scanAttributes(tag, ne, [&](const Attr &a) {
        if (a.name.compare(name, Qt::CaseInsensitive) != 0)
            return false;
        // Stopping here makes the first of several attributes with the same name count.
        found = a;
        return true;
    });
    return found;
}

} // namespace

// Skips comments, '<!' and '<?' constructs, and a '<' not followed by a letter or by '/' and a
// letter, as in "1 < 2". A comment or construct left open swallows the rest, so no further tag is
// reported.
Tag nextTag(QStringView html, qsizetype from)
{
    qsizetype i = std::max<qsizetype>(from, 0);
    const qsizetype n = html.size();
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        if (lt < 0 || lt + 1 >= n)
            return {};
        const QChar c = html[lt + 1];
        // Tested before the general '<!' case, since a comment may contain a '>' and ends only at
        // '-->'.
        if (html.mid(lt, 4) == u"<!--") {
            const qsizetype close = html.indexOf(u"-->", lt + 4);
            if (close < 0)
                return {};
            i = close + 3;
            continue;
        }
        if (c == u'!' || c == u'?') {
            const qsizetype close = html.indexOf(u'>', lt + 2);
            if (close < 0)
                return {};
            i = close + 1;
            continue;
        }
        const bool letter = c.isLetter() || (c == u'/' && lt + 2 < n && html[lt + 2].isLetter());
        if (!letter) {
            i = lt + 1; // a '<' in text
            continue;
        }
        return readTag(html, lt);
    }
    return {};
}

Tag findTag(QStringView html, QStringView name, qsizetype from)
{
    for (Tag t = nextTag(html, from); t.valid(); t = nextTag(html, t.end)) {
        if (!t.closing && QStringView(t.name).compare(name, Qt::CaseInsensitive) == 0)
            return t;
        // Guards against looping forever: the search must move forward with each tag.
        if (t.end <= t.start)
            break;
    }
    return {};
}

Tag findClosingTag(QStringView html, QStringView name, qsizetype from)
{
    for (Tag t = nextTag(html, from); t.valid(); t = nextTag(html, t.end)) {
        if (t.closing && QStringView(t.name).compare(name, Qt::CaseInsensitive) == 0)
            return t;
        if (t.end <= t.start)
            break;
    }
    return {};
}

// Matches nested elements of the same name by counting. With one div inside another, depth goes 1,
// 2, 1, 0, and the second end tag is returned. The result is invalid for tags that can have no end
// tag and when none is found.
Tag findEndTag(QStringView html, const Tag &open)
{
    if (!open.valid() || open.closing || open.selfClosing || isVoid(open.name))
        return {};
    if (isRawText(open.name)) {
        // The content is text: the first end tag of the name closes it.
        for (qsizetype i = html.indexOf(u"</", open.end); i >= 0; i = html.indexOf(u"</", i + 2)) {
            // The name must end where the match ends, so "</titles" does not close a title
            // element.
            const QStringView rest = html.mid(i + 2, open.name.size());
            const qsizetype after = i + 2 + open.name.size();
            if (rest.compare(open.name, Qt::CaseInsensitive) == 0
                && (after >= html.size() || !isNameChar(html[after])))
                return readTag(html, i);
        }
        return {};
    }
    int depth = 1;
    for (Tag t = nextTag(html, open.end); t.valid(); t = nextTag(html, t.end)) {
        if (t.name == open.name) {
            if (t.closing && --depth == 0)
                return t;
            if (!t.closing && !t.selfClosing)
                ++depth;
        } else if (!t.closing && isRawText(t.name)) {
            // A raw-text element inside is jumped over whole, or a '<' in a script would be
            // counted as a tag. The call goes one level deep, since raw text is handled by the
            // branch above. If the inner element is not closed, the rest is its text and no end
            // tag can follow.
            const Tag inner = findEndTag(html, t);
            if (!inner.valid())
                return {};
            t = inner;
        }
        if (t.end <= t.start)
            break;
    }
    return {};
}

// nullopt means the attribute is absent; one without a value gives an empty string. Entities in
// the value are left as written; unescape decodes them.
std::optional<QString> attribute(QStringView tag, QStringView name)
{
    const Attr a = findAttr(tag, name);
    if (a.start < 0)
        return std::nullopt;
    return a.value.toString();
}

bool hasAttribute(QStringView tag, QStringView name)
{
    return findAttr(tag, name).start >= 0;
}

QString setAttribute(QStringView tag, QStringView name, QStringView value)
{
    QString v = value.toString();
    // Only the double quote is escaped, as the value is written in double quotes. '&' is left
    // alone, so entities already in `value` are not escaped twice.
    v.replace(u'"', QStringLiteral("&quot;"));
    const Attr a = findAttr(tag, name);
    if (a.start >= 0) // the name stays as the tag spells it
        return tag.left(a.start).toString() + a.name.toString() + QStringLiteral("=\"") + v + u'"'
            + tag.mid(a.end).toString();
    const QString written = name.toString() + QStringLiteral("=\"") + v + u'"';
    // Before the tag's end: '>' or '/>' (the end of the text when unclosed).
    const qsizetype ne = nameEnd(tag, 1);
    qsizetype at = scanAttributes(tag, ne, [](const Attr &) { return false; });
    if (at < 0 || at > tag.size())
        at = tag.size();
    QString head = tag.left(at).toString();
    // Keeps the new attribute apart from what stands before it and from a '/' after it: adding
    // class "a" to <br/> gives <br class="a" />.
    const bool needsSpace = !head.isEmpty() && !isSpace(head.back());
    return head + (needsSpace ? QStringLiteral(" ") : QString()) + written
        + (at < tag.size() && tag[at] == u'/' ? QStringLiteral(" ") : QString()) + tag.mid(at).toString();
}

QString removeAttribute(QStringView tag, QStringView name)
{
    const Attr a = findAttr(tag, name);
    if (a.start < 0)
        return tag.toString();
    qsizetype start = a.start;
    // Takes the spaces before the attribute along and leaves those after it, so its neighbours
    // stay separated by what followed it.
    while (start > 0 && isSpace(tag[start - 1]))
        --start;
    return tag.left(start).toString() + tag.mid(a.end).toString();
}

// Rewrites the charset in each meta tag that declares one, in a charset attribute or inside
// content; if there is none, a new meta goes right after the head tag, or to the very front
// without a head. Only the declaration changes: encoding the text is left to the caller.
QString withUtf8Charset(QStringView html)
{
    QString out = html.toString();
    bool declared = false;
    for (Tag t = findTag(out, u"meta"); t.valid(); t = findTag(out, u"meta", t.end)) {
        const QStringView text = tagText(out, t);
        QString changed;
        if (hasAttribute(text, u"charset")) {
            changed = setAttribute(text, u"charset", u"utf-8");
        } else if (const auto content = attribute(text, u"content")) {
            const qsizetype at = content->indexOf(u"charset", 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            qsizetype eq = content->indexOf(u'=', at);
            if (eq < 0)
                continue;
            // The charset name runs to the next ';' or space. In "text/html; charset=iso-8859-1"
            // the '=' is at 18, so the 10 characters from 19 on are replaced.
            qsizetype end = eq + 1;
            while (end < content->size() && (*content)[end] != u';' && (*content)[end] != u' ')
                ++end;
            QString value = *content;
            value.replace(eq + 1, end - eq - 1, QStringLiteral("utf-8"));
            changed = setAttribute(text, u"content", value);
        } else {
            continue;
        }
        declared = true;
        out.replace(t.start, t.length(), changed);
        // The new tag may differ in length, so the end is set anew; the search then goes on just
        // past it.
        t.end = t.start + changed.size();
    }
    if (declared)
        return out;
    const QString meta = QStringLiteral("<meta charset=\"utf-8\">");
    const Tag head = findTag(out, u"head");
    if (head.valid())
        return out.insert(head.end, meta);
    return meta + out;
}

// The apostrophe is not escaped, so the result fits element text and double-quoted attribute
// values.
QString escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and not "<". What is not recognised stays
// as written.
QString unescape(QStringView text)
{
    static const std::array<std::pair<const char16_t *, char16_t>, 6> named = {{
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0},
    }};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        // At most 9 characters may stand between '&' and ';', so a plain '&' is not paired with a
        // distant semicolon.
        if (semi < 0 || semi - i > 10) {
            out += text[i];
            continue;
        }
        const QStringView entity = text.mid(i + 1, semi - i - 1);
        bool done = false;
        if (entity.startsWith(u'#')) {
            bool ok = false;
            // "&#x41;" is read as hexadecimal 41 and "&#65;" as decimal 65, both giving "A".
            const uint code = entity.size() > 1 && (entity[1] == u'x' || entity[1] == u'X')
                ? entity.mid(2).toUInt(&ok, 16) : entity.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                // Code points above 0xFFFF become a surrogate pair, which a single QChar could not
                // hold.
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                done = true;
            }
        } else {
            for (const auto &[nameText, ch] : named) {
                if (entity.compare(QStringView(nameText), Qt::CaseInsensitive) == 0) {
                    out += QChar(ch);
                    done = true;
                    break;
                }
            }
        }
        // Once decoded, the index moves to the ';' and the loop steps past it. Otherwise only the
        // '&' is copied, and the characters after it are read as ordinary text.
        if (done)
            i = semi;
        else
            out += text[i];
    }
    return out;
}

} // namespace platform::html
