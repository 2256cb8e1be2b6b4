// The custom print engine: one document per condition pair, laid out from a
// stored print format. A job checks the format, runs every query and reads
// every row before it draws anything, so a failure stops the job before a
// single page is printed; stored queries run only as one read-only SELECT
// with the caller's conditions bound, never spliced, through the read-only
// runner of typed queries (common/typedquery.h).
#pragma once

#include "print_format.h"
#include "print_surface.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace db {
class Db;
enum class Engine;
}

namespace printing {

// Why a stored query may not run on `engine` (empty when it may): it must be
// one SELECT statement that writes nothing (db::CheckTypedQuery).
QString CheckStoredQuery(const QString &sql, db::Engine engine);

// Stops a job (PrintError naming the format and element) for a row height
// above 0 that rounds to 0 mm, a font size that is no number, or a line style
// outside 1..7.
// A stored query that may not run on `engine` stops it too, and so does a
// format whose layout has no element at all (it would print nothing).
void ValidateFormat(const PrintFormat &format, const QList<PrintElement> &elements, db::Engine engine);

// Whole rows of `row` mm that fit between head and foot (heights rounded to
// whole mm, halves to even); at least 1; 1 without a list query or at 0.
int RowsPerPage(double printableHeight, double head, double foot, double row, bool hasListQuery);
int PageCount(qsizetype rows, int rowsPerPage);

struct ListLine {
    double y = 0, x1 = 0, x2 = 0;
    int style = 1, width = 1;
};

// A value as a document prints it: vb::CStr's text (a number as "%.15g"
// writes it, with "E"; NULL as "").
QString PrintedText(const QVariant &value);

// The list rows' values as printed text, one after another, held side by
// side in blocks of characters (no string of its own per value, and nothing
// copied again as the list grows).
class ListValues {
public:
    // Adds a value as PrintedText writes it.
    void append(const QVariant &value);
    QString at(qsizetype i) const;
    qsizetype size() const { return qsizetype(m_spans.size()); }

private:
    struct Span {
        quint32 block, off, len;
    };
    static constexpr size_t BlockChars = 16 * 1024;
    void add(const char16_t *text, size_t n);
    std::vector<std::vector<char16_t>> m_blocks;
    std::deque<Span> m_spans;
};

// The job state of one document.
struct Document {
    double printableHeight = 0;
    QString mainQuery, listQuery;
    QStringList headNames, headValues, footNames, footValues;
    QStringList listNames;
    // The list rows' values, row after row, one per list field name.
    ListValues listValues;
    qsizetype listRowCount = 0;
    QList<PrintElement> listColumns;
    QList<ListLine> verticalLines;   // x in x1
    QList<ListLine> horizontalLines;
    int rowsPerPage = 1;
    int pageCount = 1;
};

// Runs the document's queries. nullopt when it has head or foot fields and
// its main query returns no row (nothing is printed for it). Throws PrintError
// for a refused query and db::Error for a failing one.
std::optional<Document> Prepare(const db::Db &db, const PrintFormat &format, const QList<PrintElement> &elements,
                                const Condition &condition, const Condition &listCondition, double printableHeight);

// Draws a prepared document page by page (head and foot elements, then the
// list rows of the page).
void DrawDocument(Surface &surface, const QList<PrintElement> &elements, const PrintFormat &format,
                  const Document &doc, const QDateTime &now);

// A picture stored as pixel text, as an image of round(w·96/25.4) ×
// round(h·96/25.4) pixels on white.
QImage DecodePixelText(const QString &pixelText, double widthMm, double heightMm);

struct JobDocument {
    Condition condition, listCondition;
};

// One print job: every document prepared, then drawn, each followed by a page
// break; the job ends after the last. Throws PrintError / db::Error before
// anything is drawn when a check or query fails.
void PrintJob(Surface &surface, const db::Db &db, const PrintFormat &format, const QList<PrintElement> &elements,
              const QList<JobDocument> &documents, const QDateTime &now);

} // namespace printing
