// Legacy sign-reports: the older property-right and house-nature change
// reports. A legacy number is 文号字 followed by 流水号, the serial written
// with the rule's 流水号位数 digits and keeping its zeros (产权变更2025-0012 is
// 产权变更2025- and 0012); the header in 签报情况表 holds the two parts, every
// other table the whole number in 签报文号. A new serial is the largest serial
// under its 文号字 plus one, taken under the number-series lock of that
// 文号字, with the unique index over (文号字, 流水号) as the net.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace db { class Db; enum class Engine; }

namespace signreports::legacy {

// The kinds of legacy sign-reports by their type code.
inline constexpr const char *KindCodes[][2] = {
    {"001", "减免"},   {"002", "收费标准调整"}, {"003", "业户更名"}, {"004", "产权变更"},
    {"005", "房屋性质变更"}, {"006", "报空"}, {"007", "其他"},     {"008", "新进户"},
};
inline const QString PropertyChangeCode = QStringLiteral("004");
inline const QString NatureChangeCode = QStringLiteral("005");
// The kind's name of a type code; empty for an unknown code.
QString KindName(const QString &code);

// Creates 签报业主表, 签报原收费标准情况表, 签报新收费标准情况表,
// 签报流转列表, 签报文号规则, WYXZ_GG, and the kinds list, legacy users and
// operator estates (签报类型列表, 用户, 操作员小区对照表).
void CreateLegacySignReportTables(const db::Db &db);

// The ledger number ZJ_HM of a WYZJ line read as a whole number, and the
// condition that it is one (1 to 18 digits); an index over the two serves
// "the largest ledger number" of the apply routines.
QString LedgerNumberValue(db::Engine engine);
QString LedgerNumberIsDigits(db::Engine engine);

struct LegacyNumber {
    QString prefix;  // 文号字
    QString serial;  // 流水号
    QString whole() const { return prefix + serial; }
};

// A number that cannot be formed: the text says why.
class NumberingError : public std::runtime_error {
public:
    explicit NumberingError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// 文号字 of a kind in a year: the kind's name, the year and "-".
QString NumberPrefix(const QString &kindName, int year);

// 流水号位数 of the numbering rule (its first row); nullopt when the table
// holds no rule.
std::optional<int> SerialDigits(const db::Db &db);

// The next number under `prefix`: the largest serial of digits under it plus
// one, written with `digits` digits. Inside a transaction it takes the
// series lock of the prefix for the rest of it. Throws NumberingError when
// the serial no longer fits in `digits` digits.
LegacyNumber NextNumber(const db::Db &db, const QString &prefix, int digits);

} // namespace signreports::legacy
