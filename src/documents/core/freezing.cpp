/*
 * Turns an HTML form body into fixed text: FillBodyPlaceholders puts values in place of the 《…》
 * marks, and FreezeFormFields replaces input, textarea and select elements with SPAN or P markup,
 * copying other markup through. Both walk the body from left to right, with pos marking the end of
 * what has already been written out. A caller may supply its own converter for a kind of field;
 * the exported helpers read the fragments such converters receive and build the standard markup
 * from them. No state is kept between calls.
 */
#include "freezing.h"

#include "platform/htmltags.h"

namespace documents {

namespace html = platform::html;

QList<QPair<QString, QString>> PlaceholderPairs(const BodyPlaceholderValues &v)
{
    // Each mark includes its closing 》, so 《拟稿人》 cannot match at the start of 《拟稿人Eng》 and the
    // order of the pairs does not affect the result.
    return {
        {QStringLiteral("《标题》"), v.title},
        {QStringLiteral("《拟稿人》"), v.drafter},
        {QStringLiteral("《拟稿日期》"), v.draftDate},
        {QStringLiteral("《发送日期》"), v.sendTime},
        {QStringLiteral("《拟稿人Eng》"), v.drafterEnglish},
        {QStringLiteral("《拟稿部门》"), v.deptName},
        {QStringLiteral("《拟稿岗位》"), v.postName},
        {QStringLiteral("《到期日期》"), v.dueDate},
        {QStringLiteral("《紧急程度》"), v.urgency},
        {QStringLiteral("《附件数量》"), v.attachmentCount},
        {QStringLiteral("《审批部门》"), v.approverDept},
        {QStringLiteral("《审批岗位》"), v.approverPost},
        {QStringLiteral("《审批人》"), v.approver},
        {QStringLiteral("《审批人Eng》"), v.approverEnglish},
    };
}

QString FillBodyPlaceholders(QString htmlText, const BodyPlaceholderValues &values)
{
    // One pass over the body: every placeholder starts with 《. A value
    // is not searched again, so a title that reads "《拟稿人》" stays as typed.
    const QList<QPair<QString, QString>> pairs = PlaceholderPairs(values);
    // Holds the escaped values at the same indexes as pairs, so a mark that occurs several times
    // reuses one escaped text.
    QStringList escaped;
    for (const auto &p : pairs)
        escaped << html::escape(p.second);
    const QStringView body(htmlText);
    QString out;
    out.reserve(htmlText.size());
    qsizetype pos = 0;
    for (qsizetype at = body.indexOf(u'《'); at >= 0; at = body.indexOf(u'《', pos)) {
        const QStringView rest = body.mid(at);
        qsizetype match = -1;
        for (qsizetype i = 0; i < pairs.size() && match < 0; ++i)
            if (rest.startsWith(pairs[i].first))
                match = i;
        // An unknown mark stays in the text. Only its 《 is stepped over, so a known mark directly
        // behind it is still found: 《《标题》 gives 《 and then the title. Without moving pos, the
        // search would find the same character forever.
        if (match < 0) {
            out += body.mid(pos, at + 1 - pos);
            pos = at + 1;
            continue;
        }
        out += body.mid(pos, at - pos);
        out += escaped[match];
        pos = at + pairs[match].first.size();
    }
    out += body.mid(pos);
    return out;
}

namespace {

// Returns the whole attribute, quotes included, or an empty text when the tag has no style. A
// double quote inside the value, possible where the source used single quotes, would otherwise end
// the new attribute early.
QString quotedStyle(QStringView tag)
{
    const auto style = html::attribute(tag, u"style");
    if (!style || style->isEmpty())
        return {};
    QString v = *style;
    v.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return QStringLiteral("style=\"") + v + QLatin1Char('"');
}

// The value of one CSS property in a style text (case-insensitive name, a
// whole property name: "color" is not found inside "background-color"), up to
// the next ';' or the end, with its blanks; empty when absent.
QString cssValue(QStringView style, QStringView name)
{
    qsizetype from = 0;
    while (from < style.size()) {
        const qsizetype at = style.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        // The name must start a declaration.
        qsizetype b = at - 1;
        // Steps back over blanks to see what precedes the name. In "background-color:red;
        // color:blue" the first "color" follows '-' and is rejected; the second follows ';' and a
        // blank, so the result is "blue".
        while (b >= 0 && style[b].isSpace())
            --b;
        const bool starts = b < 0 || style[b] == QLatin1Char(';');
        qsizetype colon = at + name.size();
        while (colon < style.size() && style[colon].isSpace())
            ++colon;
        // Requiring the colon rejects longer names that merely begin alike, such as
        // "font-size-adjust" when "font-size" is sought.
        if (starts && colon < style.size() && style[colon] == QLatin1Char(':')) {
            qsizetype end = style.indexOf(QLatin1Char(';'), colon + 1);
            if (end < 0)
                end = style.size();
            return style.mid(colon + 1, end - colon - 1).toString();
        }
        from = at + name.size();
    }
    return {};
}

// An input without a type attribute is not a check box, so FreezeFormFields turns it into text.
bool isCheckBox(QStringView tag)
{
    const auto type = html::attribute(tag, u"type");
    return type && type->trimmed().compare(QLatin1String("checkbox"), Qt::CaseInsensitive) == 0;
}

// Gives the same markup as TextAreaParagraph does for the style and lines that ReadTextAreaField
// takes from the field. Blanks become &nbsp; so that runs of them keep their width, and each line,
// the last included, ends in a break: "a b" gives a&nbsp;b<br />.
QString textAreaParagraph(QStringView tag, QStringView content)
{
    QString out = QStringLiteral("<P ") + TextAreaParagraphStyle(tag) + QLatin1Char('>');
    for (QString line : TextAreaLines(content)) {
        line.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        out += line + QStringLiteral("<br />");
    }
    out += QStringLiteral("</P>");
    return out;
}

// The frozen form of a drop-down list whose start tag is `open` and whose
// options lie in [open.end, contentEnd).
QString listSpan(QStringView body, const html::Tag &open, qsizetype contentEnd)
{
    const QStringView tag = html::tagText(body, open);
    // Swaps the element name and keeps the attributes: from <select id="k"> the first seven
    // characters are cut, leaving <SPAN id="k">.
    QString opening = QStringLiteral("<SPAN") + tag.mid(1 + open.name.size()).toString();
    if (!opening.endsWith(QLatin1Char('>')))
        opening += QLatin1Char('>');

    QString first;
    bool haveFirst = false;
    QString chosen;
    bool haveChosen = false;
    qsizetype pos = open.end;
    while (pos < contentEnd) {
        const html::Tag opt = html::findTag(body, u"option", pos);
        if (!opt.valid() || opt.start >= contentEnd)
            break;
        // The option's text runs to the next tag.
        const html::Tag next = html::nextTag(body, opt.end);
        qsizetype textEnd = next.valid() ? next.start : body.size();
        // The last option may have no end tag, so its text is cut at the end of the list and
        // cannot take in what follows.
        if (textEnd > contentEnd)
            textEnd = contentEnd;
        const QString text = body.mid(opt.end, textEnd - opt.end).toString();
        if (!haveFirst) {
            first = text;
            haveFirst = true;
        }
        // The first option marked selected wins and ends the scan. Without one, the first option's
        // text is used, and a list without options gives a span holding just a blank.
        if (html::hasAttribute(html::tagText(body, opt), u"selected")) {
            chosen = text;
            haveChosen = true;
            break;
        }
        pos = opt.end;
    }
    return opening + QLatin1Char(' ') + (haveChosen ? chosen : first) + QStringLiteral("</SPAN>");
}

} // namespace

// The value comes back as an empty text when the tag has none, while the style is already a
// complete attribute, ready to be placed in a start tag.
InputField ReadInputField(QStringView inputTag)
{
    InputField f;
    f.style = quotedStyle(inputTag);
    f.value = html::attribute(inputTag, u"value").value_or(QString());
    return f;
}

QString TextAreaParagraphStyle(QStringView textareaTag)
{
    QString style = QStringLiteral("style=\"PADDING-BOTTOM: 1.5mm; PADDING-TOP: 1.5mm; BORDER-RIGHT-WIDTH: 0px; "
                                   "PADDING-LEFT: 1.5mm; PADDING-RIGHT: 1.5mm; WIDTH: 100%;");
    const auto raw = html::attribute(textareaTag, u"style");
    // Without a style on the textarea, the padding and width above are dropped too and the
    // paragraph gets no style attribute.
    if (!raw || raw->isEmpty())
        return {};
    // Only these properties carry over from the field. A style of "color:red;height:5px" appends "
    // COLOR:red;" and loses the height, so the paragraph can grow with its text.
    static const char *const names[] = {"FONT-FAMILY", "FONT-SIZE", "COLOR"};
    for (const char *name : names) {
        QString value = cssValue(*raw, QString::fromLatin1(name));
        value.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
        if (!value.isEmpty())
            style += QLatin1Char(' ') + QString::fromLatin1(name) + QLatin1Char(':') + value + QLatin1Char(';');
    }
    return style + QLatin1Char('"');
}

QStringList TextAreaLines(QStringView text)
{
    QString t = text.toString();
    // Folding CR LF into LF first keeps a stray CR off the line ends. Empty lines are kept, and an
    // empty text gives one empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

// Expects the start tag and content without the end tag, as FreezeFormFields hands them to a
// converter, because everything after the first tag counts as text. A fragment without a tag is
// taken wholly as text, with an empty style.
TextAreaField ReadTextAreaField(QStringView fragment)
{
    TextAreaField f;
    const html::Tag open = html::nextTag(fragment, 0);
    if (!open.valid()) {
        f.text = fragment.toString();
    } else {
        f.style = TextAreaParagraphStyle(html::tagText(fragment, open));
        f.text = fragment.mid(open.end).toString();
    }
    f.lines = TextAreaLines(f.text);
    return f;
}

// The style is the complete attribute as TextAreaParagraphStyle returns it, not the bare CSS.
QString TextAreaParagraph(const QString &style, const QStringList &lines)
{
    QString out = QStringLiteral("<P ") + style + QLatin1Char('>');
    for (QString line : lines) {
        line.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        out += line + QStringLiteral("<br />");
    }
    out += QStringLiteral("</P>");
    return out;
}

// The fragment begins with the list's start tag; options are read up to the fragment's end. A
// fragment without a tag comes back unchanged.
QString FrozenListSpan(QStringView fragment)
{
    const html::Tag open = html::nextTag(fragment, 0);
    if (!open.valid())
        return fragment.toString();
    return listSpan(fragment, open, fragment.size());
}

QString FreezeFormFields(QStringView body)
{
    return FreezeFormFields(body, FormFieldConverters{});
}

QString FreezeFormFields(QStringView body, const FormFieldConverters &converters)
{
    QString out;
    out.reserve(body.size());
    qsizetype pos = 0;
    while (pos < body.size()) {
        const html::Tag tag = html::nextTag(body, pos);
        if (!tag.valid()) {
            out += body.mid(pos);
            break;
        }
        out += body.mid(pos, tag.start - pos);
        const QStringView text = html::tagText(body, tag);
        // The end tags of frozen textareas and lists do not get here, since pos has already moved
        // past them; other end tags are copied.
        if (tag.closing) {
            out += text;
            pos = tag.end;
            continue;
        }
        if (tag.name == u"input") {
            // Check boxes are copied as they are, even when an input converter is set.
            if (isCheckBox(text)) {
                out += text;
            } else if (converters.input) {
                out += converters.input(text.toString());
            } else {
                const InputField f = ReadInputField(text);
                out += QStringLiteral("<SPAN ") + f.style + QLatin1Char('>') + f.value + QStringLiteral("</SPAN>");
            }
            pos = tag.end;
        } else if (tag.name == u"textarea") {
            // The content is consumed together with the field, so tags inside it are not converted
            // separately. An unclosed textarea takes the rest of the body and ends the loop.
            const html::Tag close = html::findEndTag(body, tag);
            const qsizetype contentEnd = close.valid() ? close.start : body.size();
            if (converters.textArea)
                out += converters.textArea(body.mid(tag.start, contentEnd - tag.start).toString());
            else
                out += textAreaParagraph(text, body.mid(tag.end, contentEnd - tag.end));
            pos = close.valid() ? close.end : body.size();
        } else if (tag.name == u"select") {
            // The converter receives the start tag and options without the end tag, the form
            // FrozenListSpan reads. An unclosed list likewise runs to the end of the body.
            const html::Tag close = html::findEndTag(body, tag);
            const qsizetype contentEnd = close.valid() ? close.start : body.size();
            if (converters.list)
                out += converters.list(body.mid(tag.start, contentEnd - tag.start).toString());
            else
                out += listSpan(body, tag, contentEnd);
            pos = close.valid() ? close.end : body.size();
        } else {
            out += text;
            pos = tag.end;
        }
    }
    return out;
}

} // namespace documents
