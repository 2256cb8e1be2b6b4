// Inputs the fuzzing of the RTF reader found, kept as files: each must read,
// write, read again to the same RTF, and convert to HTML without a fault.
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"
#include "richtext/rtf2html.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace rtf = platform::rtf;

TEST(RtfReaderRegressions, FuzzFindingsWriteStablyAndConvert)
{
    const QDir dir(QStringLiteral(TAVRIN_RTF_FUZZ_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        for (const rtf::Document &d : {rtf::read(bytes), rtf::read(QString::fromUtf8(bytes))}) {
            const QString once = rtf::write(d);
            EXPECT_EQ(rtf::write(rtf::read(once)).toStdString(), once.toStdString()) << name.toStdString();
            richtext::RtfFault fault;
            richtext::ConvertRtfToHtml(once, &fault);
            EXPECT_FALSE(fault) << name.toStdString() << ": " << fault.description.toStdString() << " at line "
                                << fault.line << "\n" << once.toStdString();
        }
    }
}
