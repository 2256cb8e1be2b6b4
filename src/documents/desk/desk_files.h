// The desk's files in the program folder: the default day range of the
// reviewed list (DateTime.Ini), the opinion font (Tavrin字体.ini) and the
// working folders the document views write into.
#pragma once

#include <QFont>
#include <QString>
#include <optional>

namespace documents::desk {

// ---- DateTime.Ini: one line, the day count or empty (全部) ----------------
struct DayRange {
    bool specified = false; // 指定
    QString days;           // the day-count box's text
    // The days as a number, when specified and a whole number 0..36500.
    std::optional<int> dayCount() const;
};
constexpr int kMaxRangeDays = 36500;
// Reads the saved range; no file, an empty value or a value that is not a
// day count read as 全部.
DayRange ReadDayRange(const QString &folder);
bool WriteDayRange(const QString &folder, const DayRange &range);
// The refusal of a range at 确定 ("" when it may be applied).
QString DayRangeRefusal(const DayRange &range);
// The caption of the range link.
QString DayRangeCaption(const DayRange &range, bool isDefault);

// ---- Tavrin字体.ini: name|size|bold|italic ---------------------------------
struct OpinionFont {
    QString name = QStringLiteral("宋体");
    QString size = QStringLiteral("9");
    QString bold;   // "True", "False" or ""
    QString italic;
    QFont font() const;
    QString description() const; // "宋体 9号 常规体"
};
// The stored font; nullopt when there is no file or it is damaged (then the
// design font stays).
std::optional<OpinionFont> ReadOpinionFont(const QString &folder);
bool WriteOpinionFont(const QString &folder, const OpinionFont &font);
QString StyleWord(bool bold, bool italic);

// ---- Working folders ------------------------------------------------------
// Makes HTMLTemplate and HTMLTemplate/fileimg where missing.
bool MakeWorkingFolders(const QString &programFolder);
// Deletes the files directly in HTMLTemplate/fileimg, HTMLTemplate,
// Temp/草稿箱 and Temp (subfolders and hidden files stay); a file that cannot
// be deleted is passed over. Returns the number of files left behind.
int EmptyWorkingFolders(const QString &programFolder);

} // namespace documents::desk
