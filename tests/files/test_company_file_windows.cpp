#include "files_fixture.h"

#include "common/blob.h"

#include "files/ui/company_file_screens.h"
#include "files/ui/company_file_windows.h"
#include "platform/dialogregistry.h"
#include "files/ui/file_list_grid.h"

#include "platform/twips.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>

namespace {

using files::gui::Frm公司文件上传;
using files::gui::Frm公司文件查询;
using files::gui::Frm公司文件浏览;

void clickRow(files::gui::FileListGrid *grid, int row, bool twice = false)
{
    grid->setRow(row);
    if (twice)
        Q_EMIT grid->DblClick(row, 1);
    else
        Q_EMIT grid->Click(row, 1);
}

int rowOf(files::gui::FileListGrid *grid, const QString &number)
{
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, 1) == number)
            return r;
    return -1;
}

TEST_F(CompanyFiles, UploadWindowAddsChangesAndDeletes)
{
    grant(QStringLiteral("G"), 2);
    Frm公司文件上传 w;
    EXPECT_FALSE(w.Text2->isEnabled());
    EXPECT_EQ(w.Combo2->count(), 1); // "全部" alone, nothing selected
    EXPECT_EQ(w.Combo2->currentIndex(), -1);

    // "确定" on an empty grid outside add mode.
    w.Text1[0]->setText(QStringLiteral("N"));
    w.Text1[1]->setText(QStringLiteral("T"));
    w.Text4->setText(QStringLiteral("1"));
    w.Combo1->setCurrentText(QStringLiteral("C"));
    w.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有可以编辑的信息,请重新选择或新增项目!"));

    w.Command1->click();
    EXPECT_EQ(w.Command1->text(), QStringLiteral("取消"));
    EXPECT_TRUE(w.Text1[0]->text().isEmpty());
    w.Text1[0]->setText(QStringLiteral("ZD-1"));
    w.Text1[1]->setText(QStringLiteral("员工手册"));
    w.Text1[2]->setText(QStringLiteral("行为规范"));
    w.Text4->setText(QStringLiteral("2"));
    w.Combo1->setCurrentText(QStringLiteral("管理制度"));
    w.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("无文件加载,文件路径不能为空!"));
    dialogs.files << writeFile(QStringLiteral("手册.pdf"), pdf(QStringLiteral("手册")));
    w.Command5->click();
    EXPECT_TRUE(w.Text2->text().endsWith(QStringLiteral("手册.pdf")));
    w.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("新增成功!"));
    EXPECT_EQ(w.Command1->text(), QStringLiteral("新增"));
    EXPECT_TRUE(w.Text1[0]->text().isEmpty());
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("ZD-1"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 7), QStringLiteral("李晓梅"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 9), QStringLiteral("×"));
    EXPECT_EQ(w.Combo2->itemText(1), QStringLiteral("管理制度"));

    // A click loads the row; "确定" then changes it.
    clickRow(w.MSFlexGrid1, 1);
    EXPECT_EQ(w.Text1[1]->text(), QStringLiteral("员工手册"));
    EXPECT_EQ(w.Text4->text(), QStringLiteral("2"));
    EXPECT_FALSE(w.DownLoad->isChecked());
    w.Text1[1]->setText(QStringLiteral("员工手册（2026版）"));
    w.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("修改成功!"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 文件名称 FROM 公司文件信息")).toString(), QStringLiteral("员工手册（2026版）"));
    EXPECT_EQ(w.Text1[1]->text(), QStringLiteral("员工手册（2026版）"));

    // A file above the user's level is stored but no longer listed.
    w.Command1->click();
    w.Text1[0]->setText(QStringLiteral("ZC-1"));
    w.Text1[1]->setText(QStringLiteral("章程"));
    w.Text4->setText(QStringLiteral("3"));
    w.Combo1->setCurrentText(QStringLiteral("章程"));
    w.DownLoad->setChecked(true);
    dialogs.files << writeFile(QStringLiteral("章程.doc"), "doc");
    w.Command5->click();
    w.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("新增成功!"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(), 2);
    EXPECT_EQ(w.MSFlexGrid1->Rows(), 2);

    // A search above the level is refused and empties the list.
    w.txtJB->setText(QStringLiteral("3"));
    w.comLook->click();
    EXPECT_EQ(dialogs.lastText(), files::LevelRefusal(QStringLiteral("3")));
    clickRow(w.MSFlexGrid1, 1);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有可以显示的信息,请重新选择或新增项目!"));
    w.txtJB->clear();
    w.comLook->click();
    ASSERT_EQ(w.MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("ZD-1"));

    // Delete asks with the number; No keeps the row, Yes deletes it.
    clickRow(w.MSFlexGrid1, 1);
    dialogs.answers << ui::vbNo;
    w.Command3->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("是否要删除  编号为ZD-1的信息?"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(), 2);
    dialogs.answers << ui::vbYes;
    w.Command3->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("删除成功!"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(), 1);
}

TEST_F(CompanyFiles, QueryWindowListsDownloadsAndOpens)
{
    grant(QStringLiteral("G"), 2);
    addRow("A", "手册", "管理制度", 1, false, "pdf", pdf(QStringLiteral("手册")), 3);
    addRow("B", "范本", "合同范本", 2, true, "doc", "word-bytes", 2);
    addRow("C", "章程", "章程", 3, true, "pdf", pdf(QStringLiteral("章程")), 1);
    Frm公司文件查询 w;
    EXPECT_FALSE(w.comDownLoad->isEnabled());
    EXPECT_EQ(w.Label2->text(), QStringLiteral("* 注意事项：当双击列表信息时显示文件浏览。"));
    EXPECT_EQ(w.Combo1->itemText(0), QStringLiteral("全部"));
    EXPECT_EQ(w.Combo1->count(), 4);

    w.comLook->click();
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("统计完成,请查阅!"));
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("B"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(0, 9), QStringLiteral("下载"));
    EXPECT_EQ(w.MSFlexGrid1->cellBackColor(2, 1), QColor(208, 218, 250)); // even rows tinted
    EXPECT_NE(w.MSFlexGrid1->cellBackColor(1, 1), QColor(208, 218, 250));
    EXPECT_NE(w.MSFlexGrid1->cellBackColor(2, 0), QColor(208, 218, 250));

    const int b = rowOf(w.MSFlexGrid1, QStringLiteral("B"));
    const int a = rowOf(w.MSFlexGrid1, QStringLiteral("A"));
    clickRow(w.MSFlexGrid1, b);
    EXPECT_TRUE(w.comDownLoad->isEnabled());
    clickRow(w.MSFlexGrid1, a);
    EXPECT_FALSE(w.comDownLoad->isEnabled());

    // Download: a name the save dialog saw whole was asked about there (as
    // the user said Yes to it), and the window does not ask again.
    clickRow(w.MSFlexGrid1, b);
    const QString target = writeFile(QStringLiteral("existing.doc"), "a longer file that is there already");
    dialogs.clear();
    dialogs.files << target;
    w.comDownLoad->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("文件下载成功!")});
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("word-bytes"));
    t.close();
    // A name typed without the file's extension takes it.
    const QString bare = QFileInfo(target).absolutePath() + QStringLiteral("/范本下载");
    dialogs.files << bare;
    w.comDownLoad->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("文件下载成功!"));
    EXPECT_FALSE(QFileInfo::exists(bare));
    QFile named(bare + QStringLiteral(".doc"));
    ASSERT_TRUE(named.open(QIODevice::ReadOnly));
    EXPECT_EQ(named.readAll(), QByteArray("word-bytes"));
    named.close();
    // The same bare name again: the completed name is there now, so the one
    // replace question is asked of it, once. Enter (its default, No) keeps
    // the old bytes and goes back to the dialog, here cancelled; Yes writes.
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write("kept as it was");
    named.close();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "Enter");
        dialogs.clear();
        dialogs.files << bare;
        if (yes)
            dialogs.answers << ui::vbYes;
        w.comDownLoad->click();
        ASSERT_FALSE(dialogs.messages.isEmpty());
        const ui::Message &asked = dialogs.messages[0];
        EXPECT_EQ(asked.text, ui::ReplaceFileQuestion(named.fileName()));
        EXPECT_EQ(asked.buttons(), ui::vbYesNo);
        EXPECT_TRUE(asked.flags & ui::vbDefaultButton2) << "No is the default";
        EXPECT_EQ(dialogs.texts().count(ui::ReplaceFileQuestion(named.fileName())), 1) << "asked once";
        EXPECT_EQ(dialogs.saveDialogs.size(), yes ? 1 : 2);
        EXPECT_EQ(dialogs.lastText(), yes ? QStringLiteral("文件下载成功!") : asked.text);
        ASSERT_TRUE(named.open(QIODevice::ReadOnly));
        EXPECT_EQ(named.readAll(), yes ? QByteArray("word-bytes") : QByteArray("kept as it was"));
        named.close();
    }

    // "下载" on a row the keyboard moved to, not marked for download.
    w.MSFlexGrid1->setRow(a);
    w.comDownLoad->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("该文件不允许下载!"));

    // A double-click on a downloadable doc writes a copy and opens it.
    clickRow(w.MSFlexGrid1, b, true);
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    EXPECT_TRUE(QFileInfo(dialogs.shellOpened[0]).fileName().startsWith(QStringLiteral("范本_")));
    EXPECT_EQ(files::QueryWindowFileId, w.MSFlexGrid1->TextMatrix(b, 10).toLongLong());

    // A double-click on a file shown only in the viewer opens it modally.
    QString shownTitle;
    int status = -99;
    QString workCopy;
    dialogs.onExec = [&](QDialog *d) {
        auto *v = dynamic_cast<Frm公司文件浏览 *>(d);
        shownTitle = v->Title->text();
        status = v->ViewerStatus();
        workCopy = v->WorkingPath();
        EXPECT_TRUE(QFileInfo::exists(workCopy));
        return 0;
    };
    clickRow(w.MSFlexGrid1, a, true);
    EXPECT_EQ(shownTitle, QStringLiteral("文件编号: A     文件类别: 管理制度     文件名称: 手册"));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(QFileInfo::exists(workCopy)) << "the working copy is removed on close";

    // Columns widen to their widest text, the upload window's do not.
    const QString longTitle = QStringLiteral("关于二〇二六年度物业管理费用标准调整的通知（全文）");
    addRow("D", longTitle, "管理制度", 1, false, "pdf", pdf(QStringLiteral("长")), 4);
    w.comLook->click();
    const int needed = platform::PixelsToTwipsX(w.MSFlexGrid1->fontMetrics().horizontalAdvance(longTitle)) + 90;
    EXPECT_GE(w.MSFlexGrid1->ColWidth(3), needed - 15);
    EXPECT_LE(w.MSFlexGrid1->ColWidth(3), needed + 15 + 15);
    EXPECT_EQ(w.MSFlexGrid1->ColWidth(6), platform::PixelsToTwipsX(platform::TwipsToPixelsX(800))); // "1" is narrower
    EXPECT_EQ(w.MSFlexGrid1->Row(), w.MSFlexGrid1->Rows() - 1) << "the last row listed is current";

    // Level refusal and the empty row it leaves.
    w.txtJB->setText(QStringLiteral("5"));
    w.comLook->click();
    EXPECT_TRUE(dialogs.texts().contains(files::LevelRefusal(QStringLiteral("5"))));
    EXPECT_EQ(w.MSFlexGrid1->Rows(), 2);
    EXPECT_TRUE(w.MSFlexGrid1->TextMatrix(1, 1).isEmpty());
}

TEST_F(CompanyFiles, ModelessViewerShowsTheNewChoiceAndCorruptFilesSaySo)
{
    files::RegisterCompanyFileScreens();
    const qint64 first = addRow("A", "手册", "制度", 1, false, "pdf", pdf(QStringLiteral("一")));
    const qint64 second = addRow("B", "章程", "制度", 1, false, "pdf", pdf(QStringLiteral("二")));
    const qint64 corrupt = addRow("C", "坏文件", "制度", 1, false, "pdf", "%PDF-not really");
    files::UploadWindowFileId = first;
    auto *viewer = dynamic_cast<Frm公司文件浏览 *>(platform::ShowRegisteredWindow(files::gui::ViewerScreen, {}));
    ASSERT_NE(viewer, nullptr);
    viewer->LoadChosenFile();
    EXPECT_TRUE(viewer->Title->text().contains(QStringLiteral("手册")));
    const QString firstCopy = viewer->WorkingPath();
    files::UploadWindowFileId = second;
    EXPECT_EQ(platform::ShowRegisteredWindow(files::gui::ViewerScreen, {}), viewer);
    viewer->LoadChosenFile();
    EXPECT_TRUE(viewer->Title->text().contains(QStringLiteral("章程")));
    EXPECT_FALSE(QFileInfo::exists(firstCopy));
    files::UploadWindowFileId = corrupt;
    viewer->LoadChosenFile();
    EXPECT_LT(viewer->ViewerStatus(), 0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("该文件不是可以显示的PDF文件，无法打开!"));
    const QString copy = viewer->WorkingPath();
    viewer->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(copy));
    platform::UnregisterDialog(files::gui::ViewerScreen);
}

// After a query every measured column (1–9) is as wide as its widest listed
// text measured whole plus the padding, or keeps its first width when that is
// wider; many texts of equal summed widths, both download marks, several
// days and levels of different widths included.
TEST_F(CompanyFiles, QueryWindowColumnsFitTheirWidestTexts)
{
    grant(QStringLiteral("G"), 3);
    for (int i = 0; i < 80; ++i)
        addRow(QStringLiteral("F-%1").arg(100 + i), QStringLiteral("二〇二六年度物业服务文件%1").arg(100 + i),
               i % 2 ? QStringLiteral("物业管理制度汇编（二〇二六）") : QStringLiteral("AVAWAVA"), i % 4, i % 3 == 0, QStringLiteral("pdf"), pdf(QStringLiteral("x")), i * 37,
               i == 7 ? QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW") : QStringLiteral("摘要%1").arg(i),
               i == 11 ? QStringLiteral("关键字，关键字，关键字") : QString());
    Frm公司文件查询 w;
    w.resize(1100, 640);
    const QList<int> firstWidths = [&] {
        QList<int> widths;
        for (int c = 0; c <= 9; ++c)
            widths << w.MSFlexGrid1->columnWidth(c);
        return widths;
    }();
    w.comLook->click();
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 81);
    const QFontMetrics fm = w.MSFlexGrid1->fontMetrics();
    const int pad = platform::TwipsToPixelsX(90);
    for (int c = 1; c <= 9; ++c) {
        SCOPED_TRACE(c);
        int widest = 0;
        for (int r = 1; r < w.MSFlexGrid1->Rows(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(w.MSFlexGrid1->TextMatrix(r, c)));
        const int width = w.MSFlexGrid1->columnWidth(c);
        EXPECT_GE(width, std::max(firstWidths[c], widest + pad));
        if (width > firstWidths[c]) {
            EXPECT_LE(width, widest + pad + 12) << "widened no further than its text and margins";
        }
    }
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 8), QStringLiteral("2026-06-01"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(80, 8), QDate(2026, 6, 1).addDays(-79 * 37).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 9), QStringLiteral("√"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 9), QStringLiteral("×"));
}

// The query window lists exactly what the module reads, cell by cell: NULL
// texts and an uploader who is not on file show empty, texts of any script
// whole, days as yyyy-MM-dd, the download mark, the hidden ID; and a second
// "查询" over changed rows shows the new rows and widths, not the old ones.
TEST_F(CompanyFiles, QueryWindowCellsAreTheModulesRows)
{
    grant(QStringLiteral("G"), 3);
    addRow(QStringLiteral("Q-1"), QStringLiteral("😀 表情 title"), QStringLiteral("类别"), 0, true, QStringLiteral("pdf"),
           pdf(QStringLiteral("x")), 0, QStringLiteral("摘要 abstract"), QStringLiteral("k1,k2"));
    addRow(QStringLiteral("Q-2"), QStringLiteral("无摘要"), QStringLiteral("类别"), 3, false, QStringLiteral("pdf"),
           pdf(QStringLiteral("x")), 400); // NULL abstract and keywords
    const qint64 lost = addRow(QStringLiteral("Q-3"), QStringLiteral("上传人已离职"), QStringLiteral("其他"), 2, true,
                               QStringLiteral("doc"), "d", 9000);
    db.exec(QStringLiteral("UPDATE 公司文件信息 SET 上传人工号 = NULL WHERE ID = ?"), {lost});

    Frm公司文件查询 w;
    w.resize(1100, 640);
    w.comLook->click();
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        const files::ListResult listed = files::SearchFiles(db, 3, {});
        ASSERT_EQ(w.MSFlexGrid1->Rows(), listed.rows.size() + 1);
        int r = 1;
        for (const files::ListedFile &f : listed.rows) {
            const QString expected[] = {QString::number(r), f.number, f.category, f.title, f.abstract, f.keywords, f.level,
                                        f.uploaderName, f.uploaded.toString(QStringLiteral("yyyy-MM-dd")),
                                        f.downloadable ? QStringLiteral("√") : QStringLiteral("×"), QString::number(f.id)};
            for (int c = 0; c < 11; ++c)
                EXPECT_EQ(w.MSFlexGrid1->TextMatrix(r, c), expected[c]) << "row " << r << " column " << c;
            ++r;
        }
    };
    check("first list");
    // The rows as stored, not only as the module reads them.
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 3), QStringLiteral("😀 表情 title"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 4), QString());
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 5), QString());
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 6), QStringLiteral("3"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(3, 7), QString());
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 7), QStringLiteral("李晓梅"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(3, 8), QDate(2026, 6, 1).addDays(-9000).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(3, 9), QStringLiteral("√"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 9), QStringLiteral("×"));

    // Listed again after a longer title came: the column widens to it.
    const int titleWidth = w.MSFlexGrid1->columnWidth(3);
    const QString longer = QStringLiteral("关于二〇二六年度物业管理费用标准调整及其执行办法的通知（修订稿）");
    db.exec(QStringLiteral("UPDATE 公司文件信息 SET 文件名称 = ? WHERE ID = ?"), {longer, lost});
    w.comLook->click();
    check("listed again");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(3, 3), longer);
    EXPECT_GE(w.MSFlexGrid1->columnWidth(3), w.MSFlexGrid1->fontMetrics().horizontalAdvance(longer));
    EXPECT_GT(w.MSFlexGrid1->columnWidth(3), titleWidth);
}

// The list shows the module's rows cell by cell, and nothing more.
void expectCellsAre(files::gui::FileListGrid *grid, const files::FileRows &rows)
{
    ASSERT_EQ(grid->Rows(), std::max(rows.size(), 1) + 1);
    if (rows.isEmpty()) {
        for (int c = 0; c < files::gui::kFileListCols; ++c)
            EXPECT_EQ(grid->TextMatrix(1, c), QString()) << "column " << c;
        return;
    }
    int r = 1;
    for (const files::ListedFile &f : rows) {
        const QString expected[] = {QString::number(r), f.number, f.category, f.title, f.abstract, f.keywords, f.level,
                                    f.uploaderName, f.uploaded.toString(QStringLiteral("yyyy-MM-dd")),
                                    f.downloadable ? QStringLiteral("√") : QStringLiteral("×"), QString::number(f.id)};
        for (int c = 0; c < files::gui::kFileListCols; ++c)
            EXPECT_EQ(grid->TextMatrix(r, c), expected[c]) << "row " << r << " column " << c;
        ++r;
    }
}

// Searching again reads into the rows of the list shown before: a narrower
// search, a refused one, one that finds nothing and one whose read fails each
// leave exactly their own rows (one empty row when none), and a full list
// after them is whole again.
TEST_F(CompanyFiles, QueryWindowSearchesAgainAfterEveryKindOfSearch)
{
    grant(QStringLiteral("G"), 3);
    for (int i = 0; i < 12; ++i)
        addRow(QStringLiteral("R-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("文件标题%1").arg(QString(i, u'长')),
               i % 3 == 0 ? QStringLiteral("制度") : QStringLiteral("通知"), i % 4, i % 2 == 0, QStringLiteral("pdf"),
               pdf(QStringLiteral("x")), 30 - i, i % 5 == 0 ? QString() : QStringLiteral("摘要%1").arg(i),
               i % 3 == 1 ? QString() : QStringLiteral("k%1").arg(i));
    Frm公司文件查询 w;
    w.resize(1100, 640);
    struct Step { const char *what; const char *number, *level; bool failing; const char *message; };
    const Step steps[] = {
        {"everything", "", "", false, nullptr},
        {"narrower", "R-0", "", false, nullptr},
        {"refused", "", "9", false, "refused"},
        {"nothing found", "无此编号", "", false, nullptr},
        {"everything again", "", "", false, nullptr},
        {"a failed read", "", "", true, "failed"},
        {"everything after the failure", "", "", false, nullptr},
        {"one level", "", "2", false, nullptr},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        dialogs.clear();
        w.txtBH->setText(QString::fromUtf8(s.number));
        w.txtJB->setText(QString::fromUtf8(s.level));
        if (s.failing)
            db.exec(QStringLiteral("ALTER TABLE 员工档案 RENAME TO 员工档案_暂存"));
        w.comLook->click();
        if (s.failing)
            db.exec(QStringLiteral("ALTER TABLE 员工档案_暂存 RENAME TO 员工档案"));
        const files::Criteria c{QString::fromUtf8(s.number), {}, {}, {}, QString::fromUtf8(s.level), {}};
        const files::ListResult listed = files::SearchFiles(db, 3, c);
        if (!s.message) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
            expectCellsAre(w.MSFlexGrid1, listed.rows);
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1);
            if (qstrcmp(s.message, "refused") == 0) {
                EXPECT_EQ(dialogs.lastText(), files::LevelRefusal(QStringLiteral("9")));
            }
            expectCellsAre(w.MSFlexGrid1, files::FileRows());
        }
    }
}

// The widest text of a column, found from summed advances with the widest
// few measured whole, is the widest text measured whole.
TEST(FileListWidths, WidestMatchesWholeMeasurement)
{
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    const std::vector<std::vector<QString>> columns = {
        {QStringLiteral("AVAVAVAV"), QStringLiteral("WWWWWW"), QStringLiteral("iiiiiiiiiiii")},
        {QStringLiteral("管理制度"), QStringLiteral("合同范本"), QStringLiteral("制度")},
        {QStringLiteral("2026-01-01"), QStringLiteral("2026-11-11"), QStringLiteral("2026-08-08")},
        {QString(), QStringLiteral("x")},
        {QStringLiteral("章程 Rules 第1版"), QStringLiteral("To Ta Ty Yo"), QStringLiteral("😀表情")},
    };
    // Hundreds of texts whose characters add up alike, one of them kerned
    // or not, and the widest among them last.
    std::vector<QString> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(QStringLiteral("文件%1").arg(100 + i));
    many.push_back(QStringLiteral("AVAV"));
    many.push_back(QStringLiteral("文件100A"));
    auto all = columns;
    all.push_back(many);
    for (const auto &texts : all) {
        int exact = 0;
        for (const QString &t : texts)
            exact = std::max(exact, fm.horizontalAdvance(t));
        files::gui::TextWidths widths(font);
        EXPECT_EQ(widths.widest(int(texts.size()), [&](int i) { return texts[size_t(i)]; }), exact) << texts[0].toStdString();
        files::gui::TextWidths views(font); // read as views into the texts
        EXPECT_EQ(views.widest(int(texts.size()), [&](int i) { return QStringView(texts[size_t(i)]); }), exact);
    }
}

} // namespace

namespace {

// Bad text in the search boxes of both list windows: a NUL or 4,000
// characters find nothing, quotes find what holds them, "%" and "_" keep
// their wildcard meaning; never a database error box.
TEST_F(CompanyFiles, SearchBoxesTakeAnyText)
{
    grant(QStringLiteral("G"), 2);
    addRow("Q'1", "达标率'汇总\"", "管理制度", 1, true, "pdf", pdf(QStringLiteral("x")), 1, "摘'要", "关'键");
    addRow("B", "范本", "合同范本", 2, true, "doc", "word-bytes", 2);
    struct Case {
        QString text;
        int rows; // -1: not counted
    };
    const Case cases[] = {{QString(QChar(0)), 0},
                          {QStringLiteral("Q") + QChar(0), 0},
                          {QString(4000, QChar(u'甲')), 0},
                          {QStringLiteral("'"), 1},
                          {QStringLiteral("%"), -1},
                          {QStringLiteral("_"), -1}};
    Frm公司文件查询 query;
    Frm公司文件上传 upload;
    const auto listed = [](files::gui::FileListGrid *grid) {
        int n = 0;
        for (int r = 1; r < grid->Rows(); ++r)
            n += grid->TextMatrix(r, 1).isEmpty() ? 0 : 1;
        return n;
    };
    const auto search = [&](auto &w) {
        const std::array<QLineEdit *, 4> boxes{w.txtBH, w.txtMC, w.txtZY, w.txtKey};
        for (const Case &c : cases) {
            for (QLineEdit *box : boxes) {
                SCOPED_TRACE(box->objectName().toStdString() + " " + c.text.left(4).toStdString());
                for (QLineEdit *other : boxes)
                    other->clear();
                box->setText(c.text);
                dialogs.clear();
                w.comLook->click();
                EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
                if (c.rows >= 0) {
                    EXPECT_EQ(listed(w.MSFlexGrid1), c.rows);
                }
                if (c.rows > 0) {
                    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("Q'1"));
                }
            }
        }
        w.txtBH->clear();
        w.txtJB->setText(QStringLiteral("1") + QChar(0));
        dialogs.clear();
        w.comLook->click();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(listed(w.MSFlexGrid1), 0);
        w.txtJB->clear();
    };
    search(query);
    search(upload);
}

} // namespace

namespace {

// Titles with "/", "\\" and ".." and long titles, uploaded and opened as a
// user does: a title longer than its column is refused with a message and
// nothing is written; separators open under a plain copy name; a parent
// folder never.
TEST_F(CompanyFiles, OddTitlesUploadAndOpen)
{
    grant(QStringLiteral("G"), 2);
    Frm公司文件上传 upload;
    const auto add = [&](const QString &number, const QString &title) {
        upload.Command1->click();
        upload.Text1[0]->setText(number);
        upload.Text1[1]->setText(title);
        upload.Text4->setText(QStringLiteral("1"));
        upload.Combo1->setCurrentText(QStringLiteral("制度"));
        upload.DownLoad->setChecked(true);
        dialogs.files << writeFile(number + QStringLiteral(".doc"), "doc-bytes");
        upload.Command5->click();
        dialogs.clear();
        upload.Command2->click();
        return dialogs.lastText();
    };
    EXPECT_EQ(add(QStringLiteral("L-1"), QString(300, QChar(u'制'))), QStringLiteral("文件名称不能超过200个字!"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(), 0);
    ASSERT_EQ(upload.Command1->text(), QStringLiteral("取消"));
    upload.Command1->click(); // 取消
    const QString longTitle(200, QChar(u'制'));
    const struct {
        QString number, title;
        bool opens;
    } cases[] = {{QStringLiteral("S-1"), QStringLiteral("2023/2024 制度汇编"), true},
                 {QStringLiteral("S-2"), QStringLiteral("财务\\报表"), true},
                 {QStringLiteral("S-3"), QStringLiteral(".."), false},
                 {QStringLiteral("S-4"), QStringLiteral("../../上级"), false},
                 {QStringLiteral("S-5"), longTitle, true}};
    for (const auto &c : cases) {
        EXPECT_EQ(add(c.number, c.title), QStringLiteral("新增成功!")) << c.number.toStdString();
    }

    Frm公司文件查询 query;
    query.comLook->click();
    const QString folder = QDir(qEnvironmentVariable("TAVRIN_DATA_DIR")).absolutePath();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        const int row = rowOf(query.MSFlexGrid1, c.number);
        ASSERT_GT(row, 0);
        dialogs.clear();
        clickRow(query.MSFlexGrid1, row, true);
        if (c.opens) {
            ASSERT_EQ(dialogs.shellOpened.size(), 1) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(QFileInfo(dialogs.shellOpened[0]).dir().absolutePath(), folder);
            EXPECT_TRUE(dialogs.messages.isEmpty());
        } else {
            EXPECT_TRUE(dialogs.shellOpened.isEmpty());
            EXPECT_EQ(dialogs.messages.size(), 1);
        }
    }
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.doc")}, QDir::Files).size(), 3);
}

} // namespace

namespace {

// The list drawn once with its own cell drawing and once with the style's
// plain item drawing: the two pictures must be the same.
QImage drawnBoth(files::gui::FileListGrid &grid)
{
    QAbstractItemDelegate *own = grid.itemDelegate();
    const QImage mine = grid.grab().toImage();
    QStyledItemDelegate plain;
    grid.setItemDelegate(&plain);
    const QImage styled = grid.grab().toImage();
    grid.setItemDelegate(own);
    EXPECT_EQ(mine.size(), styled.size());
    EXPECT_TRUE(mine == styled) << "the list's cells are drawn differently from the style's";
    return mine;
}

} // namespace

TEST(FileListDrawing, CellsLookAsTheStyleDrawsThem)
{
    files::FileRows rows;
    const files::ListedFile input[] = {
        {1, QStringLiteral("A-001"), QStringLiteral("行政类"), QStringLiteral("物业费调整通知"), QStringLiteral("摘要"),
         QStringLiteral("物业,收费"), QStringLiteral("1"), QStringLiteral("李明"), QDate(2026, 1, 31), true},
        {2, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QDate(), false},
        {3, QStringLiteral("B-002"), QStringLiteral("c"), QString(120, u'长'), QStringLiteral("第一行\n第二行"),
         QStringLiteral("k1,k2"), QStringLiteral("32767"), QStringLiteral("X"), QDate(1999, 12, 31), false},
        {4, QStringLiteral("C-003"), QStringLiteral("😀表情"), QStringLiteral("Mixed 中文 text"), QStringLiteral(" 前后空格 "),
         QStringLiteral("%_'\""), QStringLiteral("0"), QStringLiteral("王"), QDate(2026, 12, 1), true},
    };
    for (int i = 0; i < 12; ++i)
        rows.append(input[i % 4]);

    QWidget top;
    top.resize(1000, 420);
    files::gui::FileListGrid grid(&top);
    grid.resize(1000, 420);
    grid.Reset(true);
    grid.SetFiles(std::move(rows), true);
    top.show();
    QApplication::processEvents();

    struct Case {
        const char *what;
        std::function<void()> set;
    } cases[] = {
        {"filled, last row current", [] {}},
        {"first row current", [&] { grid.setRow(1); }},
        {"narrow columns shorten their texts", [&] {
             for (int c = 1; c <= 9; ++c)
                 grid.setColWidth(c, 300);
         }},
        {"focus in the list", [&] {
             top.activateWindow();
             grid.setFocus();
             grid.setRow(3);
             QApplication::processEvents();
         }},
        {"scrolled down", [&] { grid.setRow(12); }},
        // Drawn again with other texts where the long ones were, then with
        // the first texts once more: each cell shows its own text as laid out
        // for its width now.
        {"filled again, short texts where long ones were", [&] {
             files::FileRows other;
             for (int i = 0; i < 12; ++i) {
                 files::ListedFile f = input[(i + 2) % 4];
                 f.title = f.title.size() > 20 ? QStringLiteral("短") : QString(90, u'宽');
                 f.abstract = QString();
                 f.number = f.number.isEmpty() ? QStringLiteral("N-%1").arg(i) : QString();
                 other.append(f);
             }
             grid.SetFiles(std::move(other), true);
             grid.setRow(1);
         }},
        {"narrowed again", [&] {
             for (int c = 1; c <= 9; ++c)
                 grid.setColWidth(c, 500);
         }},
        {"the first texts again", [&] {
             files::FileRows again;
             for (int i = 0; i < 12; ++i)
                 again.append(input[i % 4]);
             grid.SetFiles(std::move(again), true);
             grid.setRow(2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        QApplication::processEvents();
        drawnBoth(grid);
    }
}

namespace {

// The tip shown where the pointer rests at `at` of `surface`, or empty when
// none: a tip of another text is shown first, since a tip taken away stays
// a moment on screen.
QString tipAt(QWidget *surface, QPoint at)
{
    const QString other = QStringLiteral("(none)");
    QToolTip::showText(surface->mapToGlobal(at), other, surface);
    QHelpEvent hover(QEvent::ToolTip, at, surface->mapToGlobal(at));
    QApplication::sendEvent(surface, &hover);
    const QString tip = QToolTip::isVisible() && QToolTip::text() != other ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

} // namespace

// A cell or caption of the list drawn cut shows its whole text where the
// pointer rests; one drawn whole shows none.
TEST(FileListDrawing, TextsDrawnCutShowTheirWholeOnHover)
{
    const QString title = QStringLiteral("关于深圳市某某物业管理有限公司城南分公司二〇二六年度物业服务费调整的通知");
    files::FileRows rows;
    rows.append({1, QStringLiteral("A-001"), QStringLiteral("行政类"), title, QStringLiteral("第一行\n第二行"),
                 QStringLiteral("<b>物业</b>"), QStringLiteral("1"), QStringLiteral("李明"), QDate(2026, 1, 31), true});
    QWidget top;
    top.resize(1000, 300);
    files::gui::FileListGrid grid(&top);
    grid.resize(1000, 300);
    grid.Reset(true);
    grid.SetFiles(std::move(rows), true);
    top.show();
    QApplication::processEvents();
    const auto cellTip = [&](int col) {
        return tipAt(grid.viewport(), grid.visualRect(grid.model()->index(0, col)).center());
    };
    const auto headerTip = [&](int col) {
        QHeaderView *h = grid.horizontalHeader();
        return tipAt(h->viewport(), QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
    };
    const QString header = grid.model()->headerData(3, Qt::Horizontal).toString();
    ASSERT_FALSE(header.isEmpty());
    // Each column as wide as its widest text: nothing is cut.
    for (int c = 1; c <= 5; ++c) {
        SCOPED_TRACE(c);
        if (c != 4) { // the summary's second line is below the row's height
            EXPECT_EQ(cellTip(c), QString());
        }
        EXPECT_EQ(headerTip(c), QString());
    }
    EXPECT_EQ(cellTip(4), QStringLiteral("第一行\n第二行"));
    // Narrowed: the title and its caption cut, shown whole; a markup-like
    // text shown as it is.
    grid.setColWidth(3, 400);
    grid.setColWidth(5, 300);
    QApplication::processEvents();
    EXPECT_EQ(cellTip(3), title);
    EXPECT_EQ(headerTip(3), header);
    EXPECT_TRUE(cellTip(5).contains(QStringLiteral("&lt;b&gt;物业&lt;/b&gt;"))) << cellTip(5).toStdString();
    EXPECT_EQ(cellTip(2), QString());
}

// Two upload windows on one file: the other replaces the stored file, or
// deletes the row; this window, still showing the older row, changes its
// texts. The stored bytes stay the other window's, never emptied; a deleted
// row is said so and nothing is written.
TEST_F(CompanyFiles, AStaleUploadWindowNeverEmptiesTheStoredFile)
{
    grant(QStringLiteral("G"), 2);
    const QByteArray first = pdf(QStringLiteral("第一版")), second = pdf(QStringLiteral("第二版"));
    const auto upload = [&](Frm公司文件上传 &w, const QString &number, const QString &file, const QByteArray &bytes) {
        w.Command1->click();
        w.Text1[0]->setText(number);
        w.Text1[1]->setText(QStringLiteral("员工手册"));
        w.Text4->setText(QStringLiteral("2"));
        w.Combo1->setCurrentText(QStringLiteral("管理制度"));
        dialogs.files << writeFile(file, bytes);
        w.Command5->click();
        w.Command2->click();
    };
    const auto storedBytes = [&](const QString &number) {
        const auto row = db.queryOne(QStringLiteral("SELECT ID FROM 公司文件信息 WHERE 编号 = ?"), {number});
        QByteArray bytes;
        if (row)
            ReadFieldToBytes(common::BlobField{QStringLiteral("公司文件信息"), QStringLiteral("ID"),
                                               row->toLong(QStringLiteral("ID")), QStringLiteral("文件"), db},
                             bytes);
        return bytes;
    };
    Frm公司文件上传 mine;
    upload(mine, QStringLiteral("ZD-1"), QStringLiteral("手册.pdf"), first);
    upload(mine, QStringLiteral("ZD-2"), QStringLiteral("守则.pdf"), first);
    ASSERT_EQ(storedBytes(QStringLiteral("ZD-1")), first);
    clickRow(mine.MSFlexGrid1, rowOf(mine.MSFlexGrid1, QStringLiteral("ZD-1")));
    ASSERT_EQ(mine.Text1[0]->text(), QStringLiteral("ZD-1"));

    Frm公司文件上传 other;
    other.comLook->click();
    ASSERT_GT(rowOf(other.MSFlexGrid1, QStringLiteral("ZD-1")), 0);
    clickRow(other.MSFlexGrid1, rowOf(other.MSFlexGrid1, QStringLiteral("ZD-1")));
    dialogs.files << writeFile(QStringLiteral("手册二.pdf"), second);
    other.Command5->click();
    other.Command2->click();
    ASSERT_EQ(dialogs.lastText(), QStringLiteral("修改成功!"));
    ASSERT_EQ(storedBytes(QStringLiteral("ZD-1")), second);

    mine.Text1[2]->setText(QStringLiteral("旧窗口的摘要"));
    mine.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("修改成功!"));
    EXPECT_EQ(storedBytes(QStringLiteral("ZD-1")), second);

    // Deleted by the other window: said so, nothing written.
    clickRow(mine.MSFlexGrid1, rowOf(mine.MSFlexGrid1, QStringLiteral("ZD-2")));
    clickRow(other.MSFlexGrid1, rowOf(other.MSFlexGrid1, QStringLiteral("ZD-2")));
    dialogs.answers << ui::vbYes;
    other.Command3->click();
    ASSERT_EQ(dialogs.lastText(), QStringLiteral("删除成功!"));
    mine.Text1[2]->setText(QStringLiteral("又改"));
    mine.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("该文件已被删除，请刷新列表!"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(), 1);
    EXPECT_EQ(storedBytes(QStringLiteral("ZD-1")), second);
}
