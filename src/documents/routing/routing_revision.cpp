// The compound-file library first: its GLib headers must not meet Qt's
// keyword macros.

#include "routing_revision.h"
#include "doc/doc_tracking.h"

#include "common/zippackage.h"
#include "platform/modules.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <stdexcept>

namespace documents::routing {

namespace {

// Errors leave this unit as std::runtime_error with a text meant for the user.
[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

QString lowerSuffix(const QString &path) { return QFileInfo(path).suffix().toLower(); }

// ---- .docx ------------------------------------------------------------------

const char *const kSettingsPart = "word/settings.xml";

// The settings that come before trackRevisions in a settings part.
const QSet<QString> &settingsBeforeTracking()
{
    // SettingsWithTracking passes over these names and inserts before the first setting not listed
    // here. The schema fixes the order of the settings, so a name missing from the set would put
    // the new element too early.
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

// A read error throws, whereas a package without the settings part gives an empty text, which
// docxEnable reports as NotADocument and settingsTrack reads as not tracking.
QString docxSettings(const QString &path)
{
    QString error;
    const std::optional<QByteArray> settings = common::zip::readPart(path, QString::fromLatin1(kSettingsPart), &error);
    if (!error.isEmpty())
        fail(QStringLiteral("无法读取文件中的设置"));
    return settings ? QString::fromUtf8(*settings) : QString();
}

// The first trackRevisions element decides. Without a val attribute it means on, as do "true", "1"
// and "on"; any other value, such as "0" or "false", means off. No such element also means off.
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

// The tests that need no writing come first, so a file that already tracks, or has no usable
// settings, is not touched.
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
    // QFile::copy does not overwrite, so a copy left behind by an earlier run would make the next
    // line fail.
    QFile::remove(work);
    if (!QFile::copy(path, work))
        fail(QStringLiteral("无法写入文件：") + work);
    // Only the copy has been changed at this point, so it can be dropped on failure with the
    // original still in place.
    if (!common::zip::putPart(work, QString::fromLatin1(kSettingsPart), changed.toUtf8())) {
        QFile::remove(work);
        fail(QStringLiteral("无法写入文件：") + path);
    }
    QFile::remove(path);
    if (!QFile::rename(work, path))
        fail(QStringLiteral("无法写入文件：") + path);
    return TrackingResult::Switched;
}

// ---- .doc -------------------------------------------------------------------

// Compound files are read and written by libgsf in the module tavrin_doc,
// loaded the first time a .doc file is met.
int docCall(const char *entry, const QString &path)
{
    QString why;
    // The entry is looked up by name and cast, so the compiler cannot check it: each entry called
    // here must really have the TavrinDocCall signature.
    const auto f = reinterpret_cast<TavrinDocCall>(platform::ModuleFunction(QStringLiteral("tavrin_doc"), entry, &why));
    if (!f)
        fail(QStringLiteral("无法处理文件：") + path + QStringLiteral("（") + why + QStringLiteral("）"));
    QString error;
    // A negative result means failure, with the reason in `error`; zero and above are the entry's
    // own answers, read by the callers.
    const int r = f(path, &error);
    if (r < 0)
        fail(error);
    return r;
}

// The number is cast straight to the enum, so the module's answers must follow its order: 0
// Switched, 1 AlreadyOn, 2 NotADocument. Reordering the enum would silently change their meaning.
TrackingResult docEnable(const QString &path)
{
    return TrackingResult(docCall("tavrin_doc_enable_tracking", path));
}

} // namespace

// Finds the insertion point with the XML reader but edits the text itself, so the rest of the part
// stays character for character as it was. With the children zoom and compat, zoom is in the set
// and passed over, compat is not, and the element goes in right before compat.
QString SettingsWithTracking(const QString &xml)
{
    // The reader's offset stands at the end of a tag: its start is the last
    // "<" before (attribute values hold no "<").
    QXmlStreamReader r(xml);
    // Depth 1 is the root and depth 2 its direct children. Deeper elements are counted but not
    // compared, so a nested element cannot be taken for a setting.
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
                // A self-closing root has no inside to insert into, and the reader would still
                // report a start and an end for it.
                if (xml.mid(0, r.characterOffset()).endsWith(QStringLiteral("/>")))
                    return {}; // an empty settings element
            } else if (depth == 2 && !settingsBeforeTracking().contains(r.name().toString())) {
                // The offset is just past the tag's ">", so searching backwards from one before it
                // lands on the "<" that opens this same tag.
                insertAt = xml.lastIndexOf(QLatin1Char('<'), r.characterOffset() - 1);
                break;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The root closes without a later setting having been met, so the element becomes its
            // last child. This also covers a root that has a closing tag but no children.
            if (depth == 1) {
                insertAt = xml.lastIndexOf(QStringLiteral("</"), r.characterOffset() - 1);
                break;
            }
            --depth;
        }
    }
    // Covers text that ends or breaks before a place was found. Reading stops at the insertion
    // point, so errors after it are not noticed.
    if (insertAt < 0 || r.hasError())
        return {};
    // The root's own prefix is reused to keep the element in the same namespace: prefix "w" gives
    // <w:trackRevisions/>, a default namespace gives <trackRevisions/>.
    const QString element = QLatin1Char('<') + (prefix.isEmpty() ? QString() : prefix + QLatin1Char(':'))
                            + QStringLiteral("trackRevisions/>");
    QString out = xml;
    out.insert(insertAt, element);
    return out;
}

// The suffix alone picks the format, regardless of case. docx and docm must be tested first,
// because the looser "contains doc" test below would match them too and send a zip package to the
// compound-file module.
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
    // Only the answer 1 counts as on. A failure does not come back as false: docCall throws for
    // it.
    return docCall("tavrin_doc_tracking_on", path) == 1;
}

} // namespace documents::routing
