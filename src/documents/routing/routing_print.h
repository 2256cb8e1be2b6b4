// Printing on the desk: the approval-result page (the body followed by a
// table of the review-status grid's opinions and the document's status, or
// the opinion print template filled with the document's data) shown in the
// print panel, and the body printed on its own. Without a printer the page
// goes to a PDF file in the work folder, which is then opened.
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>

class QPrinter;

namespace platform {
class FlexGrid;
class WebBodyView;
} // namespace platform

namespace documents::routing {

// One row of a review-status grid: the reviewer line (column 1) and the
// opinion (column 2).
struct OpinionLine {
    QString reviewer;
    QString opinion;
};
QList<OpinionLine> OpinionLines(const platform::FlexGrid *reviewStatus);

// Print modes: the view the page is built for.
enum class PrintMode { Processing = 0, ReadOnly = 1, Related = 2, OwnOpinions = 4 };

// 意见打印模板获取 and 是否打印签名 (SystemSetup).
QString 意见打印模板获取(const db::Db &db);
inline QString OpinionTemplate(const db::Db &db) { return 意见打印模板获取(db); }
bool 是否打印签名(const db::Db &db);
inline bool PrintReviewerLines(const db::Db &db) { return 是否打印签名(db); }

// 打印文件审批结果: the status text of a document.
QString 打印文件审批结果(const db::Db &db, qint64 documentId);
inline QString ApprovalStatusText(const db::Db &db, qint64 documentId) { return 打印文件审批结果(db, documentId); }

// 回复意见生成: the template filled with the document's data, result word
// and opinion block (mode OwnOpinions: only the rows ending with
// `userName`). Empty when the document is not found.
QString 回复意见生成(const db::Db &db, qint64 documentId, const QString &templ, const QList<OpinionLine> &lines,
                   PrintMode mode, bool reviewerLines, const QString &userName);
inline QString FillOpinionTemplate(const db::Db &db, qint64 documentId, const QString &templ, const QList<OpinionLine> &lines,
                                   PrintMode mode, bool reviewerLines, const QString &userName)
{
    return 回复意见生成(db, documentId, templ, lines, mode, reviewerLines, userName);
}

// 获取最大宽度: the width of the widest div of the HTML in centimetres
// (widths in px, mm, in or pt are converted; a bare number counts as cm) and
// that div's opening tag; 0 when no div has a width.
double 获取最大宽度(const QString &html, QString *widestTag);
inline double WidestDiv(const QString &html, QString *widestTag) { return 获取最大宽度(html, widestTag); }

// The built page: body, framed opinion table, status row (modes 0, 1, 2
// unless the status is "该文件是传阅件").
QString BuildResultPage(const QString &bodyHtml, const QList<OpinionLine> &lines, PrintMode mode, const QString &status);

// Prints the view once loaded: through the printer dialog when a printer
// exists, else into `pdfPath`, which is then opened (or, when no opener takes
// it, named in a message). False when nothing was printed.
bool PrintOrPdf(platform::WebBodyView *view, const QString &pdfPath);

} // namespace documents::routing
