// What the two legacy drafting windows share: small widget helpers, the
// overlay editors of the new-standards grid, the estate list and room tree,
// the former-standards grid, the save with its messages, the attachments
// filed after the save and 取消.
#pragma once

#include "signreports/legacy/legacy_form.h"
#include "signreports/legacy/legacy_save.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace db { class Db; class Error; }
namespace platform { class FlexGrid; }

namespace signreports::legacy::gui {

// The error box of a guarded handler; `information` gives it the information
// icon and the program's name as title.
void ErrorBox(const db::Error &e, bool information = false);
QDateEdit *DatePicker(QWidget *parent);
QLabel *Caption(const QString &text, QWidget *parent, const char *colour = nullptr);
// A cell's text as "0.00" formats it; a text that is no number unchanged.
QString Amount(const QString &text);
// The left column of a drafting window into `outer`: the label 小区 with
// the estate list, and the frame 室选择 with the room tree.
void AddRoomPicker(QWidget *window, QBoxLayout *outer, QComboBox *&estates, QTreeWidget *&tree);
// Closes the window (its MDI frame when it has one).
void CloseWindow(QWidget *window);
// Centres the window in the main window and runs `onActivate` now and each
// time its MDI frame becomes the active one. Called from its first show.
void CentreAndWatchActivation(QWidget *window, const std::function<void()> &onActivate);

// The fee-item list (Combo5) and amount box (Text2) floating over the
// new-standards grid: a click opens the editor of the clicked cell, Enter
// walks fee item → standard amount → amount charged → the next row's fee
// item, appending a row after the last one.
class StandardsEditor : public QObject {
public:
    // `roomChosen` says whether a room is chosen (else a click says
    // "请选择需要调整的业主"); `formatWhileTyping` writes the amount into the
    // cell as "0.00" at each keystroke (else as typed, Enter formats it);
    // `editableItem` lets the fee item be typed as well as chosen.
    StandardsEditor(platform::FlexGrid *grid, std::function<bool()> roomChosen, bool formatWhileTyping,
                    bool editableItem);

    QComboBox *Combo5 = nullptr;
    QLineEdit *Text2 = nullptr;

    void gridClick();
    void comboClick();
    void comboKeyDown(int key);
    void amountChange();
    void amountKeyDown(int key);
    // What was typed without Enter into the open editor, into its cell as
    // Enter puts it (a typed fee item as it stands, an amount as "0.00"):
    // the windows call it before they save.
    void takeOpenEntry();

private:
    void place(QWidget *editor, int row, int col);
    void showFeeItems(int row);
    platform::FlexGrid *m_grid;
    std::function<bool()> m_roomChosen;
    bool m_formatWhileTyping;
};

// Fills the estate list with the session user's estates, none chosen, and
// clears the room tree.
void FillEstates(QComboBox *estates, QTreeWidget *tree);
// The estate code of the chosen item.
QString EstateCode(const QComboBox *estates);
// The room tree of the chosen estate (hourglass meanwhile; the error box on a
// database error): a node per building, its rooms made when it is first
// opened (its arrow shown until then).
void FillRoomTree(QComboBox *estates, QTreeWidget *tree);
// The node of room `sId` in a filled room tree, its building's rooms made
// first when that building was not opened yet; null when the tree has none.
QTreeWidgetItem *RoomNode(QTreeWidget *tree, qint64 sId);
// The room of a room node ("S" key), 0 for a building node or none.
qint64 RoomOfNode(const QTreeWidgetItem *node);
// The former-standards grid of a room; amounts "0.00"-formatted when
// `formatAmounts`. Throws db::Error.
void FillFormerGrid(platform::FlexGrid *grid, QWidget *window, qint64 room, const QDate &today, bool formatAmounts);
// The number shown when a window opens (empty without a numbering rule).
QString OpeningNumber(const QString &kindCode, const QDate &today);
// The grid rows the save reads: `columns` cells from column 1 of each data row.
QList<QStringList> GridRows(const platform::FlexGrid *grid, int columns);

// Checks and saves a draft as 确定 does: a refusal's message (and the focus
// through `focus`), or the database error box; after a save the number field
// shows the saved number and the box "已成功拟定签报" is shown. Returns
// whether the report was saved.
bool SaveFromWindow(LegacyDraft &draft, QLineEdit *numberField, const std::function<void(const QString &)> &focus);

// Opens the attachment window for `number` of kind `kindCode` and adds the
// rows it filed to `filed`.
void FileAttachments(const QString &number, const QString &kindCode, QList<qint64> &filed);
// 取消: removes the attachment rows this window filed under `number`, then
// closes it. The error box (information icon) on a database error.
void CancelDraft(QWidget *window, const QString &number, const QList<qint64> &filed);

} // namespace signreports::legacy::gui
