/*
 * Reads and writes two one-line settings files in a given folder and prepares and empties the
 * working folders below it. Both settings go through the same pair of helpers: one decodes the
 * first line, the other replaces the whole file with a single UTF-8 line. What is read is checked
 * before it is handed out, so a damaged day range becomes 全部 and a damaged font becomes nullopt.
 * Nothing is cached: each read opens its file again.
 */
#include "desk_util.h"
#include "desk_files.h"

#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace documents::desk {

namespace {

// The first line of a small text file: UTF-8 when it is valid UTF-8, else
// code page 936. nullopt when there is no file or it cannot be read.
std::optional<QString> firstLine(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.read(64 * 1024);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = platform::fromAnsi(bytes);
    // Without a line break the whole text is the line; an empty file therefore gives "", not
    // nullopt.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

bool writeLine(const QString &path, const QString &line)
{
    // QSaveFile writes to a temporary file that replaces the old one only in commit(), so a failed
    // save leaves the previous setting intact. A failed write also makes commit() return false,
    // which is why write() is not checked by itself.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((line + QStringLiteral("\r\n")).toUtf8());
    return f.commit();
}
} // namespace

std::optional<int> DayRange::dayCount() const
{
    if (!specified)
        return std::nullopt;
    const QString t = days.trimmed();
    // Six digits at most keep toInt() far from overflow. "000030" passes and gives 30; "36501"
    // passes here but fails the limit below.
    if (t.isEmpty() || t.size() > 6)
        return std::nullopt;
    // Only ASCII digits count, so signs, decimal points and full-width digits are refused.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int n = t.toInt();
    return n <= kMaxRangeDays ? std::optional<int>(n) : std::nullopt;
}

DayRange ReadDayRange(const QString &folder)
{
    DayRange r;
    const auto line = firstLine(QDir(folder).filePath(QStringLiteral("DateTime.Ini")));
    if (!line)
        return r;
    // Only the text before the first comma counts, without its quotes: "30",x gives 30. The size
    // test keeps a lone quote from being taken for both the opening and the closing one.
    QString value = line->section(QLatin1Char(','), 0, 0).trimmed();
    if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
        value = value.mid(1, value.size() - 2).trimmed();
    DayRange candidate{true, value};
    if (candidate.dayCount())
        return candidate;
    return r; // empty or not a day count: 全部
}

bool WriteDayRange(const QString &folder, const DayRange &range)
{
    // 全部 is saved as an empty line, which ReadDayRange turns back into an unspecified range. The
    // text is not checked here; DayRangeRefusal does that.
    return writeLine(QDir(folder).filePath(QStringLiteral("DateTime.Ini")), range.specified ? range.days.trimmed() : QString());
}

QString DayRangeRefusal(const DayRange &range)
{
    if (!range.specified || range.dayCount())
        return {};
    if (range.days.trimmed().isEmpty())
        return u("请输入天数");
    return u("天数只能是 0 到 ") + QString::number(kMaxRangeDays) + u(" 之间的整数");
}

QString DayRangeCaption(const DayRange &range, bool isDefault)
{
    QString text = range.specified ? range.days.trimmed() + u(" 天以内") : u("全部");
    if (isDefault)
        text += u("（默认范围）");
    return text;
}

QString StyleWord(bool bold, bool italic)
{
    if (bold && italic)
        return u("粗斜体");
    if (bold)
        return u("粗体");
    if (italic)
        return u("斜体");
    return u("常规体");
}

QFont OpinionFont::font() const
{
    QFont f(name);
    bool ok = false;
    const double pt = size.toDouble(&ok);
    // setPointSizeF needs a size above 0; otherwise the font keeps its default size.
    if (ok && pt > 0)
        f.setPointSizeF(pt);
    // Exactly "True" switches a style on; "", "False" and "true" all leave it off.
    f.setBold(bold == QLatin1String("True"));
    f.setItalic(italic == QLatin1String("True"));
    return f;
}

QString OpinionFont::description() const
{
    return name + QLatin1Char(' ') + size + u("号 ") + StyleWord(bold == QLatin1String("True"), italic == QLatin1String("True"));
}

std::optional<OpinionFont> ReadOpinionFont(const QString &folder)
{
    const auto line = firstLine(QDir(folder).filePath(u("Tavrin字体.ini")));
    if (!line)
        return std::nullopt;
    // The name may hold any character but "|": the last three fields are cut
    // from the right.
    QStringList parts = line->split(QLatin1Char('|'));
    if (parts.size() < 4)
        return std::nullopt;
    OpinionFont f;
    // Taken from the right, A|B|9|True|False gives italic False, bold True, size 9 and the name
    // A|B.
    f.italic = parts.takeLast().trimmed();
    f.bold = parts.takeLast().trimmed();
    f.size = parts.takeLast().trimmed();
    f.name = parts.join(QLatin1Char('|'));
    bool ok = false;
    const double pt = f.size.toDouble(&ok);
    if (f.name.trimmed().isEmpty() || !ok || pt <= 0 || pt > 500)
        return std::nullopt;
    return f;
}

bool WriteOpinionFont(const QString &folder, const OpinionFont &font)
{
    // The field order must match the order in which ReadOpinionFont takes the fields off.
    return writeLine(QDir(folder).filePath(u("Tavrin字体.ini")),
                     font.name + QLatin1Char('|') + font.size + QLatin1Char('|') + font.bold + QLatin1Char('|') + font.italic);
}

bool MakeWorkingFolders(const QString &programFolder)
{
    QDir d(programFolder);
    return d.mkpath(QStringLiteral("HTMLTemplate/fileimg"));
}

int EmptyWorkingFolders(const QString &programFolder)
{
    int left = 0;
    const QDir root(programFolder);
    // Each folder is listed by itself because entryInfoList does not descend into subfolders.
    for (const QString &sub : {QStringLiteral("HTMLTemplate/fileimg"), QStringLiteral("HTMLTemplate"), u("Temp/草稿箱"),
                               QStringLiteral("Temp")}) {
        QDir d(root.filePath(sub));
        if (!d.exists())
            continue;
        for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
            if (!QFile::remove(fi.absoluteFilePath()))
                ++left;
        }
    }
    return left;
}

} // namespace documents::desk
