/*
 * Flattens paragraphs and table rows to text: a paragraph "ab" gives "ab\n", a row with cells "x"
 * and "y" gives "x\ty\t\n", and "\n" separates paragraphs inside one cell.
 */
#include "platform/rtfmodel.h"

namespace platform::rtf {

QString Paragraph::text() const
{
    QString s;
    for (const Run &r : runs)
        s += r.text;
    return s;
}

QString Document::plainText() const
{
    QString s;
    for (const Block &b : blocks) {
        if (!b.row) {
            s += b.paragraph.text() + u'\n';
            continue;
        }
        for (const Cell &c : b.row->cells) {
            for (qsizetype i = 0; i < c.paragraphs.size(); ++i)
                s += (i ? QStringLiteral("\n") : QString()) + c.paragraphs[i].text();
            s += u'\t';
        }
        s += u'\n';
    }
    return s;
}

} // namespace platform::rtf
