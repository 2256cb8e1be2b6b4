// The upload window's 新增文件 and 修改文件, as "确定" calls them once its
// checks have passed: what a refusal leaves on the window and what a write
// changes.
#include "files_fixture.h"

#include "files/ui/company_file_windows.h"
#include "files/ui/file_list_grid.h"

namespace {

using files::gui::Frm公司文件上传;

void fillInputs(Frm公司文件上传 &w, const QString &number, const QString &title, const QString &path)
{
    w.Text1[0]->setText(number);
    w.Text1[1]->setText(title);
    w.Text4->setText(QStringLiteral("1"));
    w.Combo1->setCurrentText(QStringLiteral("管理制度"));
    w.Text2->setText(path);
}

TEST_F(CompanyFiles, UploadWindowAddAndChangeProcedures)
{
    grant(QStringLiteral("G"), 2);
    Frm公司文件上传 w;
    const QString file = writeFile(QStringLiteral("手册.pdf"), pdf(QStringLiteral("手册")));
    const auto stored = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(); };

    struct AddCase {
        const char16_t *number;
        const char16_t *message;
        int storedAfter;
        bool inputsCleared;
    } adds[] = {
        {u"ZD-1", u"新增成功!", 1, true},
        {u"ZD-1", u"文件编号已经存在,不能新增!", 1, false}, // the user may change the number and try again
        {u"ZD-2", u"新增成功!", 2, true},
    };
    for (const AddCase &c : adds) {
        w.Command1->click(); // 新增
        fillInputs(w, QString::fromUtf16(c.number), QStringLiteral("员工手册"), file);
        w.新增文件();
        EXPECT_EQ(dialogs.lastText(), QString::fromUtf16(c.message)) << QString::fromUtf16(c.number).toStdString();
        EXPECT_EQ(stored(), c.storedAfter);
        EXPECT_EQ(w.Text1[0]->text().isEmpty(), c.inputsCleared);
        if (!c.inputsCleared)
            w.Command1->click(); // 取消
    }
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 3);

    // Changing the second listed file keeps it the current row, its inputs shown.
    int row = -1;
    for (int r = 1; r < w.MSFlexGrid1->Rows(); ++r)
        if (w.MSFlexGrid1->TextMatrix(r, 1) == QStringLiteral("ZD-2"))
            row = r;
    ASSERT_GT(row, 0);
    w.MSFlexGrid1->setRow(row);
    Q_EMIT w.MSFlexGrid1->Click(row, 1);
    w.Text1[1]->setText(QStringLiteral("员工手册（修订）"));
    w.修改文件();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("修改成功!"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(w.MSFlexGrid1->Row(), 1), QStringLiteral("ZD-2"));
    EXPECT_EQ(w.Text1[1]->text(), QStringLiteral("员工手册（修订）"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 文件名称 FROM 公司文件信息 WHERE 编号 = 'ZD-2'")).toString(), QStringLiteral("员工手册（修订）"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 文件名称 FROM 公司文件信息 WHERE 编号 = 'ZD-1'")).toString(), QStringLiteral("员工手册"));
}

} // namespace
