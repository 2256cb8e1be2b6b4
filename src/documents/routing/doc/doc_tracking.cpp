// Revision marking in .doc compound files through libgsf, built as the
// module tavrin_doc.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "documents/routing/doc/doc_tracking.h"

#include <QByteArray>
#include <QFile>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The text travels as UTF-8 inside the exception, and the two exported entries turn it back into a
// QString for the caller.
[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

// These values leave the module as plain numbers, so they must keep their meaning; a thrown
// failure is reported apart from them as -1.
enum Result { Switched = 0, AlreadyOn = 1, NotADocument = 2 };

struct GObjectUnref {
    void operator()(void *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// A function-local static runs its initialiser once even when several threads arrive together, so
// every later call costs nothing. openDoc calls this before its first libgsf object is made.
void ensureGsf()
{
    static const bool done = [] {
        gsf_init();
        return true;
    }();
    (void)done;
}

// Reads as many bytes as the whole stream holds, starting at the current position, so the stream
// must be freshly opened. An empty stream skips the read and gives an empty array; a failed read
// throws.
QByteArray readStream(GsfInput *in)
{
    QByteArray out;
    const gsf_off_t size = gsf_input_size(in);
    out.resize(qsizetype(size));
    if (size > 0 && !gsf_input_read(in, size_t(size), reinterpret_cast<guint8 *>(out.data())))
        fail(QStringLiteral("无法读取文件的内容"));
    return out;
}

// Little-endian and without a bounds check: the caller must know that at + 1 lies inside the
// array. The bytes EC A5 give 0xA5EC.
quint16 u16(const QByteArray &b, qsizetype at) { return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8; }
quint32 u32(const QByteArray &b, qsizetype at) { return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16; }

// Where the revision-marking flag lives: the table stream's name and the
// byte offset of the document properties' flag byte (bit 0x80).
struct DopPlace {
    // A null table or a negative flagByte means that the place was not found; openDoc tests both.
    const char *table = nullptr;
    qint64 flagByte = -1;
};

// Walks the header's variable-length sections, checking the size before each read. With csw 14,
// cslwAt is 34 + 28 = 62; with cslw 22, cbAt is 62 + 2 + 88 = 152; pair 31 then starts at 154 + 31
// * 8 = 402. An early return leaves flagByte at -1.
DopPlace dopPlace(const QByteArray &wordDocument)
{
    DopPlace p;
    if (wordDocument.size() < 64 || u16(wordDocument, 0) != 0xA5EC)
        return p;
    // One header bit tells which of the two possible table streams belongs to this document.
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
    // Pairs count from 0, so pair 31 exists only when there are at least 32 of them.
    if (pairs <= dopPair || wordDocument.size() < at + 8)
        return p;
    const quint32 fc = u32(wordDocument, at), lcb = u32(wordDocument, at + 4);
    // The flag byte is the sixth byte of the block, so a shorter block cannot hold it.
    if (lcb < 6)
        return p;
    // Widened to 64 bits first, so an offset near the 32-bit limit cannot wrap round to a small
    // one.
    p.flagByte = qint64(fc) + 5;
    return p;
}

struct DocFile {
    GPtr<GsfInfile> ole;
    QByteArray wordDocument, table;
    DopPlace place;
};

// Answers nullopt for whatever cannot be opened as such a document and throws only when a stream
// that was found cannot be read. The null object decides each step; the GError is just freed.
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
    // With this check done, callers may index table at flagByte without testing again.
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
        // libgsf gives a negative child count for a plain stream, so an empty storage (0 children)
        // is still copied as a storage.
        const bool storage = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        GPtr<GsfOutput> target(gsf_outfile_new_child(out, name, storage));
        if (!target)
            fail(QStringLiteral("无法写入文件"));
        if (storage) {
            // Passing no replacement name keeps the exchange to the top level: a nested stream
            // with the same name is copied unchanged.
            copyStorage(GSF_INFILE(child.get()), GSF_OUTFILE(target.get()), nullptr, {});
        } else if (replaced && qstrcmp(name, replaced) == 0) {
            if (!gsf_output_write(target.get(), size_t(bytes.size()), reinterpret_cast<const guint8 *>(bytes.constData())))
                fail(QStringLiteral("无法写入文件"));
        } else {
            const QByteArray data = readStream(child.get());
            // An empty stream needs no write; its entry exists already through
            // gsf_outfile_new_child.
            if (!data.isEmpty()
                && !gsf_output_write(target.get(), size_t(data.size()), reinterpret_cast<const guint8 *>(data.constData())))
                fail(QStringLiteral("无法写入文件"));
        }
        // Each child is finished before the next one of the same storage is started.
        gsf_output_close(target.get());
    }
}

int docEnable(const QString &path)
{
    std::optional<DocFile> d = openDoc(path);
    if (!d)
        return NotADocument;
    if (quint8(d->table[d->place.flagByte]) & 0x80)
        return AlreadyOn;
    // Sets one bit and keeps the other seven, for example 0x01 becomes 0x81. The table keeps its
    // length, so the offsets stored in WordDocument stay valid.
    d->table[d->place.flagByte] = char(quint8(d->table[d->place.flagByte]) | 0x80);
    // The new file is built beside the original, which is still being read while its streams are
    // copied.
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
            // Both outputs are closed first, so that the unfinished work file is no longer held
            // open when it is removed.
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
    // Lets go of the original, which the open infile still holds; Windows would otherwise refuse
    // to remove it.
    d.reset();
    QFile::remove(path);
    // QFile::rename does not overwrite an existing file, which is why the original is removed
    // beforehand.
    if (!QFile::rename(work, path))
        fail(QStringLiteral("无法写入文件：") + path);
    return Switched;
}

} // namespace

// No std::exception crosses the module boundary: it becomes -1 plus a text. `error` is written
// without a test, so it must point to a string.
extern "C" Q_DECL_EXPORT int tavrin_doc_enable_tracking(const QString &path, QString *error)
{
    try {
        return docEnable(path);
    } catch (const std::exception &e) {
        *error = QString::fromStdString(e.what());
        return -1;
    }
}

extern "C" Q_DECL_EXPORT int tavrin_doc_tracking_on(const QString &path, QString *error)
{
    try {
        const std::optional<DocFile> d = openDoc(path);
        // An absent document and a cleared bit both give 0, so a caller cannot tell them apart
        // here.
        return d && (quint8(d->table[d->place.flagByte]) & 0x80) ? 1 : 0;
    } catch (const std::exception &e) {
        *error = QString::fromStdString(e.what());
        return -1;
    }
}
