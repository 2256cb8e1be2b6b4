/*
 * These helpers restrict typing in line edits and handle FlexGrid rows, with thin wrappers over
 * the program's message box. Numeric input passes two gates: an event filter refuses single keys
 * with a beep, and a validator judges the whole text. The grid functions take the last column as
 * the record id, and RenumberRows writes row numbers into column 0.
 */
#include "ui_common.h"

#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace evaluation::gui {

void InfoBox(const QString &text) { ui::MsgBox(text, ui::vbInformation); }

void PlainBox(const QString &text) { ui::MsgBox(text, ui::vbOKOnly); }

bool AskYesNo(const QString &text, int icon) { return ui::MsgBox(text, ui::vbYesNo | icon) == ui::vbYes; }

namespace {

class DigitFilter : public QObject {
public:
    DigitFilter(QLineEdit *box, bool point) : QObject(box), m_box(box), m_point(point) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Returning false lets the key go on to the box. Paste has to pass here because the key
        // event does not carry the clipboard text; the validator judges the result instead.
        if (key->key() == Qt::Key_Backspace || text.isEmpty() || key->matches(QKeySequence::Paste)
            || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)
            || key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Undo))
            return false;
        const QChar c = text.at(0);
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Only one point is accepted: with "12.5" in the box another "." is refused, while "12"
        // still takes one.
        const bool point = m_point && c == QLatin1Char('.') && !m_box->text().contains(QLatin1Char('.'));
        if (text.size() == 1 && (digit || point))
            return false;
        QApplication::beep();
        return true;
    }

private:
    QLineEdit *m_box;
    bool m_point;
};

} // namespace

void InstallDigitFilter(QLineEdit *box, bool point, int maxLength)
{
    // The filter and the validator are both children of the box, so Qt deletes them with it and
    // the filter's m_box pointer stays valid.
    box->installEventFilter(new DigitFilter(box, point));
    const QString pattern = point ? QStringLiteral("^[0-9]*(\\.[0-9]*)?$") : QStringLiteral("^[0-9]*$");
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
}

qint64 RowId(const platform::FlexGrid *grid, int row)
{
    if (row < grid->FixedRows() || row >= grid->Rows())
        return 0;
    bool ok = false;
    const qint64 id = grid->TextMatrix(row, grid->Cols() - 1).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

void FitColumns(platform::FlexGrid *grid, int row, int first, int last, const QWidget *form)
{
    const QFontMetrics fm(form->font());
    for (int c = first; c <= last; ++c) {
        const int w = platform::PixelsToTwipsX(fm.horizontalAdvance(grid->TextMatrix(row, c))) + 90;
        if (w > grid->ColWidth(c))
            grid->setColWidth(c, w);
    }
}

void RenumberRows(platform::FlexGrid *grid)
{
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        grid->setTextMatrix(r, 0, QString::number(r));
}

void ResetToBlankRow(platform::FlexGrid *grid, int col)
{
    // Two rows mean one heading and one data row, so the grid must have exactly one fixed row.
    grid->setRows(2);
    for (int c = 0; c < grid->Cols(); ++c)
        grid->setTextMatrix(1, c, QString());
    grid->setRow(1);
    grid->setCol(col);
}

void HighlightRow(platform::FlexGrid *grid, int row)
{
    if (row < grid->FixedRows() || row >= grid->Rows())
        return;
    grid->setRow(row);
    grid->setCol(0);
    grid->setColSel(grid->Cols() - 1);
}

} // namespace evaluation::gui
