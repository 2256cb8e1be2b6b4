// Saving under a bare name whose completed name is a file already, as a user
// answers the question it raises: No leaves the file as it was (the save
// dialog comes back, and is cancelled), Yes writes over it and hands it to
// the desktop.
//
//   testsupport::ExpectReplacedOnlyOnYes(dialogs, dir.filePath("yijian"), "docx", "PK",
//                                        [&] { w->Command1->click(); });
#pragma once

#include "scripted_dialogs.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// `bare` is the name typed, `extension` the one the window adds, `head` how
// the file it writes begins; `save` presses the window's button.
inline void ExpectReplacedOnlyOnYes(ScriptedDialogs &dialogs, const QString &bare, const QString &extension,
                                    const QByteArray &head, const std::function<void()> &save)
{
    const QString written = bare + QLatin1Char('.') + extension;
    SCOPED_TRACE(written.toStdString());
    const QByteArray earlier("the file there before");
    QFile there(written);
    ASSERT_TRUE(there.open(QIODevice::WriteOnly));
    there.write(earlier);
    there.close();
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        dialogs.clear();
        dialogs.files = {bare};
        dialogs.answers = {answer};
        save();
        ASSERT_FALSE(dialogs.messages.isEmpty()) << "written over unasked";
        const ui::Message &asked = dialogs.messages[0];
        EXPECT_EQ(asked.text, QStringLiteral("“") + QFileInfo(written).fileName() + QStringLiteral("”已存在。\n要替换它吗？"));
        EXPECT_EQ(asked.buttons(), ui::vbYesNo);
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (answer == ui::vbNo) {
            EXPECT_EQ(file.readAll(), earlier);
            EXPECT_EQ(dialogs.saveDialogs.size(), 2) << "back to the dialog";
            EXPECT_EQ(dialogs.messages.size(), 1) << dialogs.texts().join(u'|').toStdString();
            EXPECT_TRUE(dialogs.shellOpened.isEmpty());
        } else {
            EXPECT_TRUE(file.readAll().startsWith(head));
            EXPECT_EQ(dialogs.shellOpened, QStringList{written});
        }
        EXPECT_FALSE(QFile::exists(bare)) << "nothing under the bare name";
    }
}

} // namespace testsupport
