/*
 * Turns body text into low-byte-first UTF-16 and back, whatever the machine's own byte order, and
 * writes view files only when their bytes differ.
 */
#include "body.h"

#include "platform/replacedfile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace documents {

QByteArray EncodeBody(const QString &text)
{
    QByteArray bytes;
    // Two bytes per code unit: U+4E2D is stored as 2D 4E.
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
    // Integer division drops an odd last byte, so 5 bytes give 2 units.
    text.resize(bytes.size() / 2);
    qFromLittleEndian<char16_t>(bytes.constData(), text.size(), text.data());
    return text;
}

bool IsHtmlKind(const QString &templateKind)
{
    return templateKind.trimmed().compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0;
}

bool WriteWorkingCopy(const QString &path, const QByteArray &bytes)
{
    // Comparing sizes first avoids reading a file that must differ anyway.
    if (QFileInfo(path).size() == bytes.size()) {
        QFile old(path);
        if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
            return true;
    }
    platform::ReplacedFile file(path, platform::ReplacedFile::Sync::None);
    return file.write(bytes) && file.commit();
}

} // namespace documents
