// The export dialog through which a list screen writes one of its grids into
// a worksheet of an .xlsx workbook: the caller hands over its grid, a sheet
// name and a title with Config and shows the dialog without waiting for it;
// the user picks the columns ("√" under a head), the file, the title and the
// sheet name and presses 确定.
//
//     frmToExcel::Show(grid, QStringLiteral("排序表"), title);
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace platform {
class FlexGrid;
}

class frmToExcel : public QWidget {
public:
    // The program's one dialog, created (centred in the main window, with an
    // empty path and Check1 ticked) when it is not open.
    static frmToExcel *instance();
    // The open dialog, or nullptr.
    static frmToExcel *openInstance();
    // Config on the one dialog, then shows it and brings it to the front.
    static frmToExcel *Show(platform::FlexGrid &grid, const QString &sheetName, const QString &title);

    // Lists the grid's columns, all ticked, each by its own head (the lower
    // row of a two-row head), a column without a head left out, and fills in
    // the title and the sheet name. The typed path stays.
    void Config(platform::FlexGrid &grid, const QString &sheetName, const QString &title);
    // Writes the ticked columns of every row of the grid under the title
    // block into the sheet named in Text1(2) of the workbook named in
    // Text1(0). False when nothing was written; lastError() tells why (empty
    // when the user was already told).
    bool To_Execl(platform::FlexGrid &grid);
    QString lastError() const { return m_lastError; }
    // The cell name for a 0-based column and a 1-based row ("A4", "AA10");
    // empty for column 156 and beyond.
    static QString RangeNom(int col, int row);

    // The subtitle written into the sheet's second row (the old Tag).
    QString Tag;

    // Controls.
    QLabel *Label1[3];
    QLineEdit *Text1[3];
    QToolButton *Command1;
    QCheckBox *Check1;
    QFrame *Shape1;
    platform::FlexGrid *Grid1;
    QPushButton *Command2;
    QPushButton *Command3;
    QStatusBar *StatusBar1;

private:
    explicit frmToExcel(QWidget *parent);
    void Command1_Click();
    void Command2_Click();
    void Grid1_Click(int row, int col);
    void Grid1_DblClick(int row, int col);

    QPointer<platform::FlexGrid> m_source;
    QString m_lastError;
    // The user chose not to write over the file of the completed name.
    bool m_notReplaced = false;
};
