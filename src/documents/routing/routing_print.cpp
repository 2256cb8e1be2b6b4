/*
 * Builds the pages shown and printed for a document's approval result. OpinionLines turns the
 * review grid into a list that two builders take: 回复意见生成 puts it into a stored template, and
 * BuildResultPage appends it as a table to the body's HTML, together with the text from 打印文件审批结果.
 * The table takes its width from 获取最大宽度, so that it lines up with the body. The builders return a
 * string and write nothing to the database; PrintOrPdf separately sends a loaded view to a printer
 * or a PDF file.
 */
#include "routing_print.h"

#include "platform/flexgrid.h"
#include "platform/storedfile.h"
#include "platform/web/webbodyview.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace documents::routing {

namespace {

const QString kQ = QStringLiteral("\"");
const QString kCrLf = QStringLiteral("\r\n");

// A NULL column gives an empty text. A value that does not convert to a date and time is shown as
// stored instead of vanishing from the page.
QString dateText(const db::Row &r, const QString &column)
{
    if (r.isNull(column))
        return QString();
    const QDateTime dt = r.value(column).toDateTime();
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : r.str(column);
}

// A missing row and a NULL value both return an empty text here, so a caller that must tell "not
// set" from "set to empty" has to pass `present`.
QString setting(const db::Db &db, const QString &code, bool *present = nullptr)
{
    const auto r = db.queryOne(QStringLiteral("SELECT Value FROM SystemSetup WHERE Code = ?"), {code});
    if (present)
        *present = r && !r->isNull(QStringLiteral("Value"));
    return r ? r->str(QStringLiteral("Value")) : QString();
}

// The CR LF pairs go first: "a\r\nb\nc" becomes "a<br />b<br />c". Replacing the single line feeds
// first would break up the pairs and leave stray carriage returns.
QString breaks(QString s) { return s.replace(kCrLf, QStringLiteral("<br />")).replace(QLatin1Char('\n'), QStringLiteral("<br />")); }

} // namespace

QList<OpinionLine> OpinionLines(const platform::FlexGrid *grid)
{
    QList<OpinionLine> out;
    if (!grid)
        return out;
    // Row 0 is passed over, so a grid with only that row gives an empty list, as does a null grid.
    for (int r = 1; r < grid->Rows(); ++r)
        out.append({grid->TextMatrix(r, 1), grid->TextMatrix(r, 2)});
    return out;
}

QString 意见打印模板获取(const db::Db &db) { return setting(db, QStringLiteral("行政回复意见模板")); }

// Reviewer lines are printed unless the setting is numerically 1. A missing or NULL setting gives
// true, "1" and "1.0" give false, and "0", an empty text or a word gives true.
bool 是否打印签名(const db::Db &db)
{
    bool present = false;
    const QString v = setting(db, QStringLiteral("行政回复意见无签名"), &present).trimmed();
    if (!present)
        return true;
    bool ok = false;
    const double n = v.toDouble(&ok);
    return !(ok && n == 1.0);
}

// The checks run in a fixed order and the first that fits decides: not an approval document, not
// ended, withdrawn, no decision recorded, then the decision itself. A withdrawn document without
// an end date is therefore still reported as in circulation.
QString 打印文件审批结果(const db::Db &db, qint64 documentId)
{
    const auto d = db.queryOne(QStringLiteral("SELECT 结束日期, 撤销日期, 是否同意, 审批文件 FROM XZ文件记录 WHERE UniqueID = ?"),
                               {documentId});
    // An unknown document id gets this text too. BuildResultPage compares against the same literal
    // to leave out the status row, so the two must be changed together.
    if (!d || d->toInt(QStringLiteral("审批文件")) != 1)
        return QStringLiteral("该文件是传阅件");
    if (d->isNull(QStringLiteral("结束日期"))) {
        // Among documents not yet ended, an unanswered row with 顺序 -1 means that only the seal is
        // awaited; without one the approval is still running.
        const bool sealWaiting = db.queryOne(QStringLiteral("SELECT UniqueID FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = -1"
                                                            " AND 回复日期 IS NULL LIMIT 1"),
                                             {documentId})
                                     .has_value();
        return sealWaiting ? QStringLiteral("审批通过，等待盖章") : QStringLiteral("审批未结束，正在流转。");
    }
    if (!d->isNull(QStringLiteral("撤销日期")))
        return QStringLiteral("文件已经撤销");
    // Ended without a recorded decision: the text is empty, and BuildResultPage still adds its
    // status row with an empty value cell.
    if (d->isNull(QStringLiteral("是否同意")))
        return QString();
    return d->toInt(QStringLiteral("是否同意")) ? QStringLiteral("审批通过") : QStringLiteral("审批未通过");
}

// Each marker in the template is replaced wherever it occurs, and a template lacking a marker
// simply loses that item. Both joins are inner joins, so a document whose department or drafter
// has no matching record also returns an empty text, just like an unknown id.
QString 回复意见生成(const db::Db &db, qint64 documentId, const QString &templ, const QList<OpinionLine> &lines,
                            PrintMode mode, bool reviewerLines, const QString &userName)
{
    const auto d = db.queryOne(QStringLiteral("SELECT XZ文件记录.编号, XZ文件记录.文件标题, XZ文件记录.发送日期, XZ文件记录.是否同意,"
                                              " XZ文件记录.结束日期, 职能部门new.职能部门名称, XZ文件记录.是否通知, XZ文件记录.是否公告,"
                                              " XZ文件记录.审批文件, 员工档案.姓名"
                                              " FROM XZ文件记录 INNER JOIN 职能部门new ON XZ文件记录.部门 = 职能部门new.职能部门编号"
                                              " INNER JOIN 员工档案 ON XZ文件记录.拟稿人 = 员工档案.工号"
                                              " WHERE XZ文件记录.UniqueID = ?"),
                               {documentId});
    if (!d)
        return QString();
    QString out = templ;
    out.replace(QStringLiteral("《文件标题》"), d->str(QStringLiteral("文件标题")));
    out.replace(QStringLiteral("《文件编号》"), d->str(QStringLiteral("编号")));
    out.replace(QStringLiteral("《部门》"), d->str(QStringLiteral("职能部门名称")));
    out.replace(QStringLiteral("《提交日期》"), dateText(*d, QStringLiteral("发送日期")));
    out.replace(QStringLiteral("《发文人》"), d->str(QStringLiteral("姓名")));
    QString result;
    if (!d->isNull(QStringLiteral("结束日期"))) {
        out.replace(QStringLiteral("《结束时间》"), dateText(*d, QStringLiteral("结束日期")));
        // Only an approval document that is neither a notice nor an announcement gets a word of
        // agreement or refusal; other ended documents just read as ended.
        const bool approval = d->toInt(QStringLiteral("审批文件")) && !d->toInt(QStringLiteral("是否公告"))
                              && !d->toInt(QStringLiteral("是否通知"));
        result = approval ? (d->toInt(QStringLiteral("是否同意")) ? QStringLiteral("同意") : QStringLiteral("不同意"))
                          : QStringLiteral("结束");
    } else {
        // The marker has to be cleared here as well, or its raw text would show up on the page of
        // a running document.
        out.replace(QStringLiteral("《结束时间》"), QString());
        result = QStringLiteral("未结束");
    }
    out.replace(QStringLiteral("《结果》"), result);
    QString block = QStringLiteral("<BR>");
    const QString separator = QString(37, QChar(0x2014));
    for (int i = 0; i < lines.size(); ++i) {
        const OpinionLine &l = lines[i];
        if (mode == PrintMode::OwnOpinions) {
            // The last part after splitting at blanks must equal the user name exactly. A plain
            // ends-with test would also accept a longer name that has this one as its tail.
            const QStringList parts = l.reviewer.split(QLatin1Char(' '));
            if (parts.isEmpty() || parts.last() != userName)
                continue;
        }
        block += l.opinion + QStringLiteral("<BR>");
        if (reviewerLines)
            block += l.reviewer + QStringLiteral("<BR>");
        block += i + 1 < lines.size() ? QStringLiteral("<BR>") + separator + QStringLiteral("<BR>") : QStringLiteral("<BR>");
    }
    // The opinions go in last, so a marker typed inside an opinion stays as typed and is not
    // filled with document data.
    out.replace(QStringLiteral("《审阅意见》"), block);
    return out;
}

// Scans the opening div tags one by one and converts the first width found in each to centimetres.
// For example 190mm gives 19, 96px gives 2.54 and 72pt gives 2.54. `widestTag` may be null, and it
// is left untouched when no div has a width above 0.
double 获取最大宽度(const QString &html, QString *widestTag)
{
    static const QRegularExpression width(QStringLiteral("width:\\s*([0-9]+(?:\\.[0-9]+)?)\\s*(cm|mm|px|in|pt)?"),
                                          QRegularExpression::CaseInsensitiveOption);
    double best = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = html.indexOf(QStringLiteral("<div"), from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype end = html.indexOf(QLatin1Char('>'), at);
        // A tag that is never closed is read to the end of the text, and the scan then stops
        // because `from` is set to the full length.
        const QString tag = html.mid(at, end < 0 ? -1 : end - at);
        from = end < 0 ? html.size() : end;
        const auto m = width.match(tag);
        if (!m.hasMatch())
            continue;
        double w = m.captured(1).toDouble();
        const QString unit = m.captured(2).toLower();
        if (unit == QLatin1String("mm"))
            w /= 10.0;
        else if (unit == QLatin1String("px"))
            w = w * 2.54 / 96.0;
        else if (unit == QLatin1String("in"))
            w *= 2.54;
        else if (unit == QLatin1String("pt"))
            w = w * 2.54 / 72.0;
        // The comparison is strict, so among equally wide divs the first one is kept. The tag was
        // cut before its ">", which is put back to make it usable as markup.
        if (w > best) {
            best = w;
            if (widestTag)
                *widestTag = tag + QLatin1Char('>');
        }
    }
    return best;
}

// Appends to the body a div holding the opinion table and, where it applies, the status row. Texts
// are inserted as HTML, with line ends turned into breaks by breaks().
QString BuildResultPage(const QString &bodyHtml, const QList<OpinionLine> &lines, PrintMode mode, const QString &status)
{
    const bool processing = mode == PrintMode::Processing;
    const QString defaultDiv = processing ? QStringLiteral("margin-right: auto; margin-left: auto;margin-bottom: auto; width:19cm;")
                                          : QStringLiteral("margin-right: auto; margin-left: auto; width:19cm;");
    const QString opinionStyle = mode == PrintMode::ReadOnly
                                     ? QStringLiteral("border-width: 1px;border-right-style: solid;border-bottom-style: solid;")
                                     : QStringLiteral("border-width: 1px; border-right-style: solid;border-bottom-style: solid;");
    const QString labelStyle = mode == PrintMode::ReadOnly
                                   ? QStringLiteral("border-width: 1px; width:11cm;height:1cm; border-right-style: solid;border-bottom-style: solid")
                                   : QStringLiteral("border-width: 1px; width:8cm;height:1cm; border-right-style: solid;border-bottom-style: solid");
    QString div;
    // The opening tag of the body's widest div is reused for the table's own div, which carries
    // its margins and other styles over. Without a usable width a centred 19cm div stands in, so
    // `div` is an opening tag in either case and the closing </div> at the end has its partner.
    double w = WidestDiv(bodyHtml, &div);
    if (w <= 0) {
        w = 19;
        div = QStringLiteral("<div style=") + kQ + defaultDiv + kQ + QLatin1Char('>');
    }
    QString page = bodyHtml;
    page += div + kCrLf;
    // The width is written with four significant digits: a body div of 700px is about 18.5208cm
    // and comes out as 18.52cm.
    page += QStringLiteral("<table cellspacing=") + kQ + QLatin1Char('0') + kQ + QStringLiteral(" cellpadding=") + kQ + QLatin1Char('0') + kQ
            + QStringLiteral(" Style = ") + kQ + QStringLiteral("border-width: 1px; width:") + QString::number(w, 'g', 4)
            + QStringLiteral("cm;border-top-style: solid; border-left-style: solid; border-color:#000000") + kQ
            + QStringLiteral(" Align = ") + kQ + QStringLiteral("left") + kQ + QStringLiteral(" > ") + kCrLf;
    const QString para = QStringLiteral("<p style=") + kQ + QStringLiteral("padding: 5px 5px 0px 5px;") + kQ + QLatin1Char('>');
    for (const OpinionLine &l : lines) {
        page += QStringLiteral("<tr><td Style = ") + kQ
                + QStringLiteral("border-width: 1px; width:11cm; border-right-style: solid;border-bottom-style: solid;") + kQ
                + QLatin1Char('>') + para + breaks(l.reviewer) + QStringLiteral("</p></td>");
        page += QStringLiteral("<td Style = ") + kQ + opinionStyle + kQ + QStringLiteral("><p style=") + kQ
                + QStringLiteral("padding: 5px 5px 0px 5px;width:100%;") + kQ + QLatin1Char('>') + breaks(l.opinion)
                + QStringLiteral("</p></td></tr>");
    }
    if (mode != PrintMode::OwnOpinions && status != QStringLiteral("该文件是传阅件")) {
        page += QStringLiteral("<tr><td bgcolor=#99FFCC Style = ") + kQ + labelStyle + kQ + QStringLiteral("><p style=") + kQ
                + QStringLiteral("font-size:15px; color:#6666FF; padding: 12px 5px 0px 5px;") + kQ
                + QStringLiteral(">文件审批结果：</p></td>");
        page += QStringLiteral("<td bgcolor=#99FFCC Style = ") + kQ
                + QStringLiteral("border-width: 1px; width:19cm;height:1cm; border-right-style: solid;border-bottom-style: solid; ") + kQ
                + QStringLiteral("><p style=") + kQ + QStringLiteral("font-size:15px; color:#6666FF;padding: 5px 5px 0px 5px;") + kQ
                + QLatin1Char('>') + status + QStringLiteral("</p></td></tr>");
    }
    page += QStringLiteral("</table></div>");
    return page;
}

// The view must have finished loading before this is called. With a printer installed the result
// of the view's own Print is returned and `pdfPath` is not used.
bool PrintOrPdf(platform::WebBodyView *view, const QString &pdfPath)
{
    if (!view)
        return false;
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return view->Print(true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    if (!view->Print(false, &printer))
        return false;
    // Reached only after the PDF was printed, and the result is true however the opening turns
    // out: the file exists by then.
    platform::OpenWrittenFile(pdfPath);
    return true;
}

} // namespace documents::routing
