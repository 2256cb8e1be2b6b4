// What the result windows share: the maximise-on-activation of an MDI child,
// the error and plain boxes, and grid sizing in the window's font.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "evaluation/results/results_common.h"

class QComboBox;
class QMdiSubWindow;

namespace platform { class FlexGrid; }

namespace evaluation::results::gui {

// A result window: maximised at every activation of its MDI sub-window (the
// first showing included), which then runs `onActivate`.
class ResultWindow : public QWidget {
public:
    explicit ResultWindow(QWidget *parent = nullptr) : QWidget(parent) {}
    QMdiSubWindow *subWindow() const { return m_sub; }

protected:
    void showEvent(QShowEvent *e) override;
    // Runs after the window was maximised, at every activation.
    virtual void onActivate() {}
    bool m_maximise = true;

private:
    QMdiSubWindow *m_sub = nullptr;
    bool m_firstShow = true;
};

// The error box of the report windows: the text with the information icon,
// titled with the program's name.
void ErrorBox(const QString &text);
// A plain box with the program's default title.
void PlainBox(const QString &text);
bool AskYesNo(const QString &text);

// Widens a column to a cell's text in the window's font + 120 twips; never
// narrows. Returns the column's width.
int GrowColumn(platform::FlexGrid *grid, int row, int col, const QWidget *form);
// GrowColumn for every cell of a column from `fromRow` down, the texts
// measured together.
int GrowColumnToTexts(platform::FlexGrid *grid, int col, int fromRow, const QWidget *form);
// The height of `lines` lines of `sample` in the window's font, in twips.
int LinesHeight(const QWidget *form, int lines, const QString &sample);
// The width of a text in the window's font, in twips.
int TextWidth(const QWidget *form, const QString &text);

// Refills a scheme list ("体系编号 体系名称", keyed by 标识ID) or a round
// list (its entry texts), nothing chosen.
void FillSchemeCombo(QComboBox *box, const QList<SchemeEntry> &schemes);
void FillRoundCombo(QComboBox *box, const QList<RoundKey> &rounds);

// Runs fn; a database or other failure shows ErrorBox with its description.
// True when fn ran to its end.
bool Guarded(const std::function<void()> &fn);

} // namespace evaluation::results::gui
