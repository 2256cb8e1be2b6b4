#include "body.h"

#include "platform/htmltags.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace documents {

QByteArray EncodeBody(const QString &text)
{
    QByteArray bytes;
    bytes.resize(text.size() * 2);
    const char16_t *u = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(u[i] & 0xff);
        bytes[2 * i + 1] = char((u[i] >> 8) & 0xff);
    }
    return bytes;
}

QString DecodeBody(const QByteArray &bytes)
{
    QString text;
    text.resize(bytes.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    return text;
}

bool IsHtmlKind(const QString &templateKind)
{
    return templateKind.trimmed().compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0;
}

bool WriteWorkingCopy(const QString &path, const QByteArray &bytes)
{
    const QString part = path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    // rename(2) puts the new copy in the old one's place in one step.
    if (!written || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool WriteBodyPage(const QString &path, const QString &html)
{
    return WriteWorkingCopy(path, QByteArray("\xEF\xBB\xBF") + platform::html::withUtf8Charset(html).toUtf8());
}

} // namespace documents
