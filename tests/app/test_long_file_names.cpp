// Company files written to the disk from 公司文件查询: a stored file whose
// copy takes a name as long as the disk allows (255 bytes of UTF-8) opens
// each time the user asks for it (the second copy is written over the first
// under the same name), and a download named without the file's extension
// takes it.
#include "demo_screen_fixture.h"

#include "app/areascreens.h"
#include "files/ui/company_file_windows.h"
#include "platform/clock.h"
#include "platform/flexgrid.h"
#include "platform/storedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

using files::gui::Frm公司文件查询;

namespace {

class LongFileNames : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }
    void TearDown() override
    {
        platform::setClock({});
        DemoScreenTest::TearDown();
    }

    // 公司文件查询 opened from the menu by 1012, listing every file it may
    // see; the row of the file numbered `number` clicked.
    Frm公司文件查询 *openOn(const QString &number)
    {
        if (!session.login(QStringLiteral("1012")))
            return nullptr;
        // The desk the login opened may take the front back a moment later:
        // the window is found by its name.
        session.open(QStringLiteral("公司文件查询"));
        auto *w = dynamic_cast<Frm公司文件查询 *>(platform::ScreenRegistry::instance().instanceOf(files::gui::QueryScreen));
        if (!w)
            return nullptr;
        QTest::mouseClick(w->comLook, Qt::LeftButton);
        for (int r = 1; r < w->MSFlexGrid1->Rows(); ++r)
            if (w->MSFlexGrid1->TextMatrix(r, 1) == number) {
                w->MSFlexGrid1->setRow(r);
                Q_EMIT w->MSFlexGrid1->Click(r, 1);
                return w;
            }
        return nullptr;
    }
};

// 公司文件查询: a double-click on a downloadable file hands a copy named
// after its title and the moment to the desktop; twice within the same
// second, the second copy replaces the first.
TEST_F(LongFileNames, ACompanyFileWithTheLongestNameOpensTwice)
{
    // Two letters and 100 characters of 3 bytes: the copy's name is cut to
    // the 255 bytes the disk holds.
    const QString title = QStringLiteral("AB") + QString(100, QChar(0x5408));
    d.exec(QStringLiteral("UPDATE 公司文件信息 SET 文件名称 = ? WHERE 编号 = 'HT-2026-001'"), {title});
    const QByteArray bytes = d.scalar(QStringLiteral("SELECT 文件 FROM 公司文件信息 WHERE 编号 = 'HT-2026-001'")).toByteArray();
    ASSERT_FALSE(bytes.isEmpty());
    platform::setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)); });

    Frm公司文件查询 *w = openOn(QStringLiteral("HT-2026-001"));
    ASSERT_TRUE(w);
    const int row = w->MSFlexGrid1->Row();

    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        dialogs.clear();
        w->MSFlexGrid1->setRow(row);
        Q_EMIT w->MSFlexGrid1->DblClick(row, 1);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(dialogs.shellOpened.size(), 1);
        const QString copy = dialogs.shellOpened[0];
        EXPECT_EQ(QFile::encodeName(QFileInfo(copy).fileName()).size(), 255) << copy.toStdString();
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
}

// 下载 of a Word file saved under a name typed without ".doc": the file gets
// it, with the stored bytes.
TEST_F(LongFileNames, ADownloadNamedWithoutItsExtensionTakesIt)
{
    const QByteArray bytes = d.scalar(QStringLiteral("SELECT 文件 FROM 公司文件信息 WHERE 编号 = 'HT-2026-001'")).toByteArray();
    Frm公司文件查询 *w = openOn(QStringLiteral("HT-2026-001"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->comDownLoad->isEnabled());
    const QString bare = QDir(platform::DocumentsFolder()).filePath(QStringLiteral("保洁合同"));
    dialogs.files << bare;
    QTest::mouseClick(w->comDownLoad, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("文件下载成功!"));
    EXPECT_FALSE(QFileInfo::exists(bare));
    QFile f(bare + QStringLiteral(".doc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

} // namespace
