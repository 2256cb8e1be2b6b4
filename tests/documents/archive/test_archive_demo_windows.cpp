// The demo database walked through the archive and company-file windows as
// a new user would: the cabinet's month, a document in the viewer, a
// statistics run with its detail, the company-file query and a PDF shown.
// With TAVRIN_SCREENSHOT_DIR set, each window is saved there as the user
// sees it.
#include "app/demo.h"
#include "app/fullschema.h"
#include "common/lookups.h"
#include "common/session.h"
#include "documents/archive/ui/archive_screens.h"
#include "documents/archive/ui/archive_windows.h"
#include "documents/archive/ui/statistics_window.h"
#include "files/ui/company_file_screens.h"
#include "files/ui/company_file_windows.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <QAbstractItemDelegate>
#include <QDir>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void screenshot(QWidget &w, const char *name)
{
    const QByteArray dir = qgetenv("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    QTest::qWait(300);
    w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QString::fromUtf8(name)));
}

class DemoWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SessionEmployeeNo = QStringLiteral("1012");
        SessionPostNo = QStringLiteral("P006");
        documents::archive::RegisterArchiveScreens();
        files::RegisterCompanyFileScreens();
    }
    void TearDown() override
    {
        platform::UnregisterDialog(documents::archive::gui::ViewerScreen);
        platform::UnregisterDialog(files::gui::ViewerScreen);
    }
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = tdb.db();
    ScriptedDialogs dialogs;
};

TEST_F(DemoWindows, CabinetViewerAndStatistics)
{
    using namespace documents::archive::gui;
    frmXZ文件柜 cabinet;
    cabinet.resize(1280, 760);
    cabinet.chkDay->setChecked(false); // the month of the chosen date
    cabinet.TreeView1->setCurrentItem(cabinet.TreeView1->topLevelItem(0));
    cabinet.Command1->click();
    ASSERT_GT(cabinet.ListView1->topLevelItemCount(), 10);
    EXPECT_EQ(cabinet.Label3->text(),
              QStringLiteral("文件数量：%1 份").arg(cabinet.ListView1->topLevelItemCount()));
    screenshot(cabinet, "archive_cabinet.png");

    // The newest RTF and HTML documents in the viewer.
    for (const char *kind : {"RTF", "HTML"}) {
        const qint64 id = d.scalar(QStringLiteral("SELECT MAX(UniqueID) FROM XZ文件记录 WHERE 模板类型 = ? AND 是否结束 = 1"),
                                   {QString::fromUtf8(kind)})
                              .toLongLong();
        frmXZ已发文件箱 *viewer = ShowDocumentViewer(id);
        ASSERT_NE(viewer, nullptr);
        viewer->resize(1280, 900);
        EXPECT_FALSE(viewer->txtTitle->text().isEmpty());
        EXPECT_TRUE(viewer->txtPath->toPlainText().endsWith(QStringLiteral("结束")));
        EXPECT_EQ(viewer->lstSuggest->count(), 3) << "three replies along the demo path";
        if (QByteArray(kind) == "RTF") {
            EXPECT_FALSE(viewer->txtContent->toPlainText().isEmpty());
        }
        viewer->lstSuggest->setCurrentRow(0);
        viewer->showReply();
        EXPECT_FALSE(viewer->Text2->toPlainText().isEmpty());
        if (QByteArray(kind) == "RTF") // a web page is not drawn without a display
            screenshot(*viewer, "archive_viewer_rtf.png");
        viewer->close();
    }

    frmXZ文件流转统计 stats;
    stats.resize(1280, 760);
    stats.Check1->click();
    stats.DTPicker1->setDate(GetServerDate().addDays(-92));
    stats.Option1->setChecked(true);
    stats.Command1->click();
    ASSERT_GT(stats.MSFlexGrid1->Rows(), 2);
    screenshot(stats, "archive_statistics.png");
    // "…" over the 详细 cell of the first row opens the detail panel.
    stats.MSFlexGrid1->setRow(1);
    Q_EMIT stats.MSFlexGrid1->Click(1, 10);
    ASSERT_FALSE(stats.Command9->isHidden());
    stats.Command9->click();
    EXPECT_TRUE(stats.Picture2->isVisibleTo(&stats));
    EXPECT_EQ(stats.txtFileNumber->text(), stats.MSFlexGrid1->TextMatrix(1, 1).trimmed());
    EXPECT_EQ(stats.MSFlexGrid2->Rows(), 4) << "the header and the three demo steps";
    EXPECT_FALSE(stats.MSFlexGrid2->TextMatrix(1, 3).isEmpty()) << "who answered the step";
    screenshot(stats, "archive_statistics_detail.png");
}

TEST_F(DemoWindows, CompanyFileQueryAndViewer)
{
    using namespace files::gui;
    Frm公司文件查询 query;
    query.resize(1280, 640);
    query.show(); // the user searches in the window shown
    query.comLook->click();
    ASSERT_GE(query.MSFlexGrid1->Rows(), 7);
    for (int r = 1; r < query.MSFlexGrid1->Rows(); ++r)
        EXPECT_EQ(query.MSFlexGrid1->TextMatrix(r, 6), QStringLiteral("1")) << "1012 reads level 1 only";
    EXPECT_EQ(query.MSFlexGrid1->cellBackColor(2, 3), kFileListTint);
    // Nothing is cut: every column is as wide as its cells ask to be drawn whole.
    QStyleOptionViewItem option;
    option.initFrom(query.MSFlexGrid1);
    option.font = query.MSFlexGrid1->font();
    option.fontMetrics = QFontMetrics(option.font);
    auto *model = query.MSFlexGrid1->model();
    for (int c = 1; c <= 9; ++c)
        for (int r = 0; r < model->rowCount(); ++r)
            EXPECT_GE(query.MSFlexGrid1->columnWidth(c),
                      query.MSFlexGrid1->itemDelegate()->sizeHint(option, model->index(r, c)).width())
                << "column " << c << " row " << r;
    screenshot(query, "company_file_query.png");

    // A file shown only in the viewer, opened by a double-click.
    int row = 0;
    for (int r = 1; r < query.MSFlexGrid1->Rows() && !row; ++r)
        if (query.MSFlexGrid1->TextMatrix(r, 9) == QStringLiteral("×"))
            row = r;
    ASSERT_GT(row, 0);
    int status = -99;
    dialogs.onExec = [&](QDialog *dlg) {
        auto *viewer = dynamic_cast<Frm公司文件浏览 *>(dlg);
        status = viewer->ViewerStatus();
        viewer->resize(900, 760);
        screenshot(*viewer, "company_file_viewer.png");
        return 0;
    };
    query.MSFlexGrid1->setRow(row);
    Q_EMIT query.MSFlexGrid1->DblClick(row, 1);
    EXPECT_EQ(status, 0);
}

} // namespace
