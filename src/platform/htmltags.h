// A small tag scanner for the HTML document bodies: finds tags by name, reads
// and writes their attributes and finds the matching end tag. Tag and
// attribute names match in any letter case, so it reads the old upper-case
// serialisation (<INPUT value=x style="WIDTH: 80px">) as well as the one of
// the web view (<input value="x" style="width: 80px;">). Values may be quoted
// with " or ' or not at all. It does not build a tree and never fails: a tag
// that is not closed ends at the end of the text, a quoted value that is not
// closed ends at the tag's next '>', an end tag that is missing is reported
// as not found.
//
// Attribute values are handled as written in the markup (entities stay
// entities); escape() and unescape() convert plain text.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace platform::html {

struct Tag {
    qsizetype start = -1;   // the '<'
    qsizetype end = -1;     // one past the '>' (the end of the text when unclosed)
    QString name;           // lower case
    bool closing = false;   // an end tag: </name>
    bool selfClosing = false; // <name ... />
    bool valid() const { return start >= 0; }
    qsizetype length() const { return end - start; }
};

// The next tag of any name at or after `from`; comments, <!...> and <?...>
// declarations are passed over.
Tag nextTag(QStringView html, qsizetype from = 0);
// The next start tag called `name` at or after `from`.
Tag findTag(QStringView html, QStringView name, qsizetype from = 0);
// The next end tag called `name` at or after `from`.
Tag findClosingTag(QStringView html, QStringView name, qsizetype from = 0);
// The end tag that closes the start tag `open`, counting nested elements of
// the same name. Text areas, scripts, styles and titles end at their first
// end tag; elements without content (input, img, br, ...) have none. Invalid
// when there is none.
Tag findEndTag(QStringView html, const Tag &open);

// The tag's text, from '<' through '>'.
inline QStringView tagText(QStringView html, const Tag &t)
{
    return t.valid() ? html.mid(t.start, t.end - t.start) : QStringView();
}

// An attribute of one tag's text: its value as written, without quotes;
// an empty value for an attribute without one (<option selected>); nullopt
// when the tag has no such attribute.
std::optional<QString> attribute(QStringView tag, QStringView name);
bool hasAttribute(QStringView tag, QStringView name);
// The tag's text with the attribute set to `value` (written in double
// quotes, a double quote in it as &quot;), replacing an earlier value or
// added before the tag's '>'.
QString setAttribute(QStringView tag, QStringView name, QStringView value);
// The tag's text without the attribute.
QString removeAttribute(QStringView tag, QStringView name);

// The HTML with its character set declared as UTF-8: a charset given in a
// <meta> tag is changed to utf-8; without one, <meta charset="utf-8"> is put
// after <head> (or in front of the text when it has no head). For working
// files written as UTF-8 from bodies that once declared GB2312.
QString withUtf8Charset(QStringView html);

// Plain text as markup (& < > " escaped) and back (named entities amp, lt,
// gt, quot, apos, nbsp and numeric ones).
QString escape(QStringView text);
QString unescape(QStringView text);

} // namespace platform::html
