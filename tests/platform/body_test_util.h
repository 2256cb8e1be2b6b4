// Small helpers of the document-body tests (rich-text box, RTF, HTML).
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
// Failure output of QString values as UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace bodytest {

inline QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// A PNG picture of one colour.
inline QByteArray pngBytes(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The text of a PDF file (poppler's pdftotext).
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace bodytest
