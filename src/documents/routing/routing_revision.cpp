// The compound-file library first: its GLib headers must not meet Qt's
// keyword macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "routing_revision.h"

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <memory>
#include <stdexcept>

namespace documents::routing {

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

QString lowerSuffix(const QString &path) { return QFileInfo(path).suffix().toLower(); }

// ---- .docx ------------------------------------------------------------------

const char *const kSettingsPart = "word/settings.xml";

// The settings that come before trackRevisions in a settings part.
const QSet<QString> &settingsBeforeTracking()
{
    static const QSet<QString> names = {
        QStringLiteral("writeProtection"), QStringLiteral("view"), QStringLiteral("zoom"),
        QStringLiteral("removePersonalInformation"), QStringLiteral("removeDateAndTime"),
        QStringLiteral("doNotDisplayPageBoundaries"), QStringLiteral("displayBackgroundShape"),
        QStringLiteral("printPostScriptOverText"), QStringLiteral("printFractionalCharacterWidth"),
        QStringLiteral("printFormsData"), QStringLiteral("embedTrueTypeFonts"), QStringLiteral("embedSystemFonts"),
        QStringLiteral("saveSubsetFonts"), QStringLiteral("saveFormsData"), QStringLiteral("mirrorMargins"),
        QStringLiteral("alignBordersAndEdges"), QStringLiteral("bordersDoNotSurroundHeader"),
        QStringLiteral("bordersDoNotSurroundFooter"), QStringLiteral("gutterAtTop"), QStringLiteral("hideSpellingErrors"),
        QStringLiteral("hideGrammaticalErrors"), QStringLiteral("activeWritingStyle"), QStringLiteral("proofState"),
        QStringLiteral("formsDesign"), QStringLiteral("attachedTemplate"), QStringLiteral("linkStyles"),
        QStringLiteral("stylePaneFormatFilter"), QStringLiteral("stylePaneSortMethod"), QStringLiteral("documentType"),
        QStringLiteral("mailMerge"), QStringLiteral("revisionView"),
    };
    return names;
}

struct ZipCloser {
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};

QByteArray readEntry(zip_t *z, const char *name)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name, 0, &st) != 0)
        return {};
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return {};
    QByteArray out;
    out.resize(qsizetype(st.size));
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    if (n < 0 || zip_uint64_t(n) != st.size)
        fail(QStringLiteral("无法读取文件中的设置"));
    return out;
}

QString docxSettings(const QString &path)
{
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err));
    if (!z)
        return {};
    return QString::fromUtf8(readEntry(z.get(), kSettingsPart));
}

bool settingsTrack(const QString &xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("trackRevisions")) {
            const QString val = r.attributes().value(QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main"),
                                                     QStringLiteral("val")).toString();
            return val.isEmpty() || val == QLatin1String("true") || val == QLatin1String("1") || val == QLatin1String("on");
        }
    }
    return false;
}

TrackingResult docxEnable(const QString &path)
{
    const QString settings = docxSettings(path);
    if (settings.isEmpty())
        return TrackingResult::NotADocument;
    if (settingsTrack(settings))
        return TrackingResult::AlreadyOn;
    const QString changed = SettingsWithTracking(settings);
    if (changed.isEmpty())
        return TrackingResult::NotADocument;
    // The package is changed in a copy that then replaces the file.
    const QString work = path + QStringLiteral(".tracking");
    QFile::remove(work);
    if (!QFile::copy(path, work))
        fail(QStringLiteral("无法写入文件：") + work);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(work).constData(), 0, &err);
    if (!z) {
        QFile::remove(work);
        fail(QStringLiteral("无法打开文件：") + path);
    }
    const QByteArray bytes = changed.toUtf8();
    zip_source_t *src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const bool ok = src && zip_file_add(z, kSettingsPart, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
    if (!ok && src)
        zip_source_free(src);
    if (!ok || zip_close(z) != 0) {
        if (ok)
            zip_discard(z);
        QFile::remove(work);
        fail(QStringLiteral("无法写入文件：") + path);
    }
    QFile::remove(path);
    if (!QFile::rename(work, path))
        fail(QStringLiteral("无法写入文件：") + path);
    return TrackingResult::Switched;
}

// ---- .doc -------------------------------------------------------------------

struct GObjectUnref {
    void operator()(void *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

void ensureGsf()
{
    static const bool done = [] {
        gsf_init();
        return true;
    }();
    (void)done;
}

QByteArray readStream(GsfInput *in)
{
    QByteArray out;
    const gsf_off_t size = gsf_input_size(in);
    out.resize(qsizetype(size));
    if (size > 0 && !gsf_input_read(in, size_t(size), reinterpret_cast<guint8 *>(out.data())))
        fail(QStringLiteral("无法读取文件的内容"));
    return out;
}

quint16 u16(const QByteArray &b, qsizetype at) { return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8; }
quint32 u32(const QByteArray &b, qsizetype at) { return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16; }

// Where the revision-marking flag lives: the table stream's name and the
// byte offset of the document properties' flag byte (bit 0x80).
struct DopPlace {
    const char *table = nullptr;
    qint64 flagByte = -1;
};

DopPlace dopPlace(const QByteArray &wordDocument)
{
    DopPlace p;
    if (wordDocument.size() < 64 || u16(wordDocument, 0) != 0xA5EC)
        return p;
    p.table = (u16(wordDocument, 0x0A) & 0x0200) ? "1Table" : "0Table";
    const qsizetype csw = u16(wordDocument, 32);
    const qsizetype cslwAt = 34 + csw * 2;
    if (wordDocument.size() < cslwAt + 2)
        return p;
    const qsizetype cslw = u16(wordDocument, cslwAt);
    const qsizetype cbAt = cslwAt + 2 + cslw * 4;
    if (wordDocument.size() < cbAt + 2)
        return p;
    const qsizetype pairs = u16(wordDocument, cbAt);
    const int dopPair = 31; // fcDop, lcbDop
    const qsizetype at = cbAt + 2 + dopPair * 8;
    if (pairs <= dopPair || wordDocument.size() < at + 8)
        return p;
    const quint32 fc = u32(wordDocument, at), lcb = u32(wordDocument, at + 4);
    if (lcb < 6)
        return p;
    p.flagByte = qint64(fc) + 5;
    return p;
}

struct DocFile {
    GPtr<GsfInfile> ole;
    QByteArray wordDocument, table;
    DopPlace place;
};

std::optional<DocFile> openDoc(const QString &path)
{
    ensureGsf();
    GError *error = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error)
        g_error_free(error);
    if (!input)
        return std::nullopt;
    error = nullptr;
    DocFile d;
    d.ole.reset(gsf_infile_msole_new(input.get(), &error));
    if (error)
        g_error_free(error);
    if (!d.ole)
        return std::nullopt;
    GPtr<GsfInput> word(gsf_infile_child_by_name(d.ole.get(), "WordDocument"));
    if (!word)
        return std::nullopt;
    d.wordDocument = readStream(word.get());
    d.place = dopPlace(d.wordDocument);
    if (!d.place.table || d.place.flagByte < 0)
        return std::nullopt;
    GPtr<GsfInput> table(gsf_infile_child_by_name(d.ole.get(), d.place.table));
    if (!table)
        return std::nullopt;
    d.table = readStream(table.get());
    if (d.place.flagByte >= d.table.size())
        return std::nullopt;
    return d;
}

// Copies every storage and stream of `in` into `out`; the stream named
// `replaced` (top level only) gets `bytes` instead.
void copyStorage(GsfInfile *in, GsfOutfile *out, const char *replaced, const QByteArray &bytes)
{
    const int n = gsf_infile_num_children(in);
    for (int i = 0; i < n; ++i) {
        const char *name = gsf_infile_name_by_index(in, i);
        GPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
        if (!child || !name)
            fail(QStringLiteral("无法读取文件的内容"));
        const bool storage = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        GPtr<GsfOutput> target(gsf_outfile_new_child(out, name, storage));
        if (!target)
            fail(QStringLiteral("无法写入文件"));
        if (storage) {
            copyStorage(GSF_INFILE(child.get()), GSF_OUTFILE(target.get()), nullptr, {});
        } else if (replaced && qstrcmp(name, replaced) == 0) {
            if (!gsf_output_write(target.get(), size_t(bytes.size()), reinterpret_cast<const guint8 *>(bytes.constData())))
                fail(QStringLiteral("无法写入文件"));
        } else {
            const QByteArray data = readStream(child.get());
            if (!data.isEmpty()
                && !gsf_output_write(target.get(), size_t(data.size()), reinterpret_cast<const guint8 *>(data.constData())))
                fail(QStringLiteral("无法写入文件"));
        }
        gsf_output_close(target.get());
    }
}

TrackingResult docEnable(const QString &path)
{
    std::optional<DocFile> d = openDoc(path);
    if (!d)
        return TrackingResult::NotADocument;
    if (quint8(d->table[d->place.flagByte]) & 0x80)
        return TrackingResult::AlreadyOn;
    d->table[d->place.flagByte] = char(quint8(d->table[d->place.flagByte]) | 0x80);
    const QString work = path + QStringLiteral(".tracking");
    {
        GError *error = nullptr;
        GPtr<GsfOutput> sink(gsf_output_stdio_new(QFile::encodeName(work).constData(), &error));
        if (error)
            g_error_free(error);
        if (!sink)
            fail(QStringLiteral("无法写入文件：") + work);
        GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
        try {
            copyStorage(d->ole.get(), ole.get(), d->place.table, d->table);
        } catch (...) {
            gsf_output_close(GSF_OUTPUT(ole.get()));
            if (!gsf_output_is_closed(sink.get()))
                gsf_output_close(sink.get());
            QFile::remove(work);
            throw;
        }
        // Closing the compound file closes its sink as well.
        const bool closed = gsf_output_close(GSF_OUTPUT(ole.get()))
                            && (gsf_output_is_closed(sink.get()) || gsf_output_close(sink.get()));
        if (!closed) {
            QFile::remove(work);
            fail(QStringLiteral("无法写入文件：") + path);
        }
    }
    d.reset();
    QFile::remove(path);
    if (!QFile::rename(work, path))
        fail(QStringLiteral("无法写入文件：") + path);
    return TrackingResult::Switched;
}

} // namespace

QString SettingsWithTracking(const QString &xml)
{
    // The reader's offset stands at the end of a tag: its start is the last
    // "<" before (attribute values hold no "<").
    QXmlStreamReader r(xml);
    int depth = 0;
    qsizetype insertAt = -1;
    QString prefix;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                if (r.name() != QLatin1String("settings"))
                    return {};
                prefix = r.prefix().toString();
                if (xml.mid(0, r.characterOffset()).endsWith(QStringLiteral("/>")))
                    return {}; // an empty settings element
            } else if (depth == 2 && !settingsBeforeTracking().contains(r.name().toString())) {
                insertAt = xml.lastIndexOf(QLatin1Char('<'), r.characterOffset() - 1);
                break;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 1) {
                insertAt = xml.lastIndexOf(QStringLiteral("</"), r.characterOffset() - 1);
                break;
            }
            --depth;
        }
    }
    if (insertAt < 0 || r.hasError())
        return {};
    const QString element = QLatin1Char('<') + (prefix.isEmpty() ? QString() : prefix + QLatin1Char(':'))
                            + QStringLiteral("trackRevisions/>");
    QString out = xml;
    out.insert(insertAt, element);
    return out;
}

TrackingResult EnableRevisionTracking(const QString &path)
{
    const QString suffix = lowerSuffix(path);
    if (suffix == QLatin1String("docx") || suffix == QLatin1String("docm"))
        return docxEnable(path);
    if (suffix.contains(QLatin1String("doc")))
        return docEnable(path);
    return TrackingResult::NotADocument;
}

bool IsRevisionTrackingOn(const QString &path)
{
    const QString suffix = lowerSuffix(path);
    if (suffix == QLatin1String("docx") || suffix == QLatin1String("docm"))
        return settingsTrack(docxSettings(path));
    if (!suffix.contains(QLatin1String("doc")))
        return false;
    const std::optional<DocFile> d = openDoc(path);
    return d && (quint8(d->table[d->place.flagByte]) & 0x80);
}

} // namespace documents::routing
