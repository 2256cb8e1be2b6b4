// A sheet that cannot be saved (审批中, 已作废) opened from the main window's
// menu on the demo database: its 保存 is greyed and none of its fields takes
// typing or a choice; the sheet that can be saved takes them again.
#include "demo_screen_fixture.h"
#include "grid_rows.h"

#include "app/areascreens.h"
#include "expenses/allocation/ui/allocation_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>

namespace {

using expenses::allocation::gui::frm费用分摊;

class SheetStates : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    // The controls of the sheet that take typing or a choice.
    static QStringList editableFields(const frm费用分摊 *a)
    {
        QStringList open;
        for (const QLineEdit *box : a->Picture2->findChildren<QLineEdit *>())
            if (box->isVisibleTo(a->Picture2) && !box->isReadOnly() && box->isEnabled())
                open << box->objectName();
        for (const QComboBox *c : a->Picture2->findChildren<QComboBox *>())
            if (c->isVisibleTo(a->Picture2) && c->isEnabled())
                open << c->objectName();
        for (const QRadioButton *o : a->Picture2->findChildren<QRadioButton *>())
            if (o->isVisibleTo(a->Picture2) && o->isEnabled())
                open << o->objectName();
        return open;
    }
};

TEST_F(SheetStates, ASheetThatCannotBeSavedCannotBeTypedInto)
{
    const QString draft = d.scalar(QStringLiteral("SELECT 分摊单编号 FROM 分摊单表 WHERE 状态 = '未提交' AND 作废日期 IS NULL"))
                              .toString();
    const QString voided = d.scalar(QStringLiteral("SELECT MAX(分摊单编号) FROM 分摊单表 WHERE 分摊单编号 <> ? AND 状态 = '未提交'"
                                                   " AND 分摊部门 = (SELECT s.分摊部门 FROM 分摊单表 s WHERE s.分摊单编号 = ?)"),
                                    {draft, draft}).toString();
    ASSERT_FALSE(voided.isEmpty()) << "a second draft to void";
    d.exec(QStringLiteral("UPDATE 分摊单表 SET 作废日期 = ? WHERE 分摊单编号 = ?"), {today, voided});
    // The demo's sheet under approval, listed with the user's own.
    d.exec(QStringLiteral("UPDATE 分摊单表 SET 分摊部门 = (SELECT s.分摊部门 FROM 分摊单表 s WHERE s.分摊单编号 = ?)"
                          " WHERE 分摊单编号 = 'FT-0001'"),
           {draft});
    ASSERT_TRUE(session.login(QStringLiteral("1014")));
    QApplication::processEvents(); // the desk the login opens
    session.open(QStringLiteral("费用分摊"));
    frm费用分摊 *a = nullptr;
    for (QMdiSubWindow *sub : session.mdi()->subWindowList())
        if (auto *w = dynamic_cast<frm费用分摊 *>(sub->widget()))
            a = w;
    ASSERT_TRUE(a);
    if (!a->Check1->isChecked())
        QTest::mouseClick(a->Check1, Qt::LeftButton); // 显示所有单据: the voided sheet too
    QApplication::processEvents();
    const struct {
        const char *state;
        QString number;
        bool saves;
    } sheets[] = {{"审批中", QStringLiteral("FT-0001"), false}, {"未提交", draft, true}, {"已作废", voided, false},
                  {"未提交, after one that cannot be saved", draft, true}};
    for (const auto &sheet : sheets) {
        SCOPED_TRACE(sheet.state);
        const int row = testsupport::RowWithText(a->MSFlexGrid5, sheet.number);
        ASSERT_GT(row, 0) << sheet.number.toStdString();
        a->MSFlexGrid5->setRow(row);
        Q_EMIT a->MSFlexGrid5->DblClick(row, 1);
        ASSERT_EQ(a->Label3->text(), sheet.number);
        EXPECT_EQ(a->Command2->isEnabled(), sheet.saves);
        const QStringList open = editableFields(a);
        if (sheet.saves) {
            for (const char *field : {"Text7", "Text2", "Text15", "Combo1", "Combo2", "Combo4", "Option2_0", "Option3_0"})
                EXPECT_TRUE(open.contains(QString::fromLatin1(field))) << field;
        } else {
            EXPECT_EQ(open, QStringList()) << "fields that take typing on a sheet that cannot be saved";
            // Typed into all the same: nothing changes.
            const QString summary = a->Text7->text();
            a->Text7->setFocus();
            QTest::keyClicks(a->Text7, QStringLiteral("x"));
            EXPECT_EQ(a->Text7->text(), summary);
        }
    }
    session.end();
}

} // namespace
