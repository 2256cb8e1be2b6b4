/*
 * Turns one payment slip into the text files a cashier passes to the bank. CashBatchFile,
 * TransferBatchFile and ChequeList read the slip's lines and build a BankFile in memory, each line
 * carrying the claim number that a refusal can name. The two batch files share one grouped query,
 * while the cheque list takes the slip lines singly and lays them out with FixedLine.
 * WriteBankFile then checks and encodes the whole content before it touches the disk, so an
 * unencodable character leaves no file behind. Problems come back as a Notice in the result.
 */
#include "bank_files.h"

#include "common/settings.h"
#include "expenses/claim_internal.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace expenses::approval {

namespace {

// The settings section and the three keys read below are what an installation's stored values are
// filed under; renaming one silently brings back the defaults.
const QString Section = QStringLiteral("BankFiles");
const int RuleWidth = 125;

// A NULL column arrives here as an empty string, so NULL and empty both become stars and the field
// never collapses to nothing between its separators.
QString orStars(const QString &value, int stars)
{
    return value.isEmpty() ? QString(stars, QLatin1Char('*')) : value;
}

// The claim a slip line `l` speaks for: the claim of its voucher number; a
// line written while its claim had no voucher number finds the claim paid by
// the same slip by its payee fields (name, organisation, card or account).
const QString ClaimOfLine = QStringLiteral(
    " COALESCE((SELECT v.报销单ID FROM 报销单表 v WHERE v.凭证编号 = l.凭证编号),"
    " (SELECT MIN(n.报销单ID) FROM 报销单表 n WHERE n.报销支付单编号 = l.报销支付单编号"
    " AND (l.姓名 IS NULL OR n.报销人 = l.姓名) AND (l.单位 IS NULL OR n.对方单位名称 = l.单位)"
    " AND (l.卡号 IS NULL OR n.银行卡号 = l.卡号 OR n.对方帐号 = l.卡号)))");

// The slip's lines joined to their claims and the claims' departments,
// summed per group; `withDept` groups by the department's name as well.
template <typename Each>
void forEachGroup(const db::Db &db, const QString &slipNo, bool withDept, Each each)
{
    // Appended last in the select list, the name becomes column 8 and leaves columns 0 to 7 where
    // both callers expect them. The same text goes into GROUP BY, since the name is selected
    // without an aggregate.
    const QString dept = withDept ? QStringLiteral(", d.职能部门名称") : QString();
    // The callers read by position: 0 sum, 1 paying account, 2 card, 3 name, 4 organisation, 5
    // bank, 6 lowest claim number, 7 lowest line ID. The inner joins drop a line whose claim or
    // department is not found. Grouping by cheque number too keeps lines with different cheque
    // numbers apart, and ordering by the lowest line ID puts the groups in the order in which the
    // slip first mentions them.
    const QString sql =
        QStringLiteral("SELECT SUM(l.金额) AS 合计, d.帐号, l.卡号, l.姓名, l.单位, l.银行, MIN(c.报销单编号) AS 报销单编号,"
                       " MIN(l.ID) AS 首行")
        + dept
        + QStringLiteral(" FROM 报销支付确认清单 l"
                         " INNER JOIN 报销单表 c ON c.报销单ID =")
        + ClaimOfLine
        + QStringLiteral(" INNER JOIN 职能部门new d ON d.职能部门编号 = c.部门代号"
                         " WHERE l.报销支付单编号 = ?"
                         " GROUP BY l.银行, l.卡号, l.姓名, l.单位, l.支票号码, l.报销支付单编号, d.帐号")
        + dept + QStringLiteral(" ORDER BY 首行");
    detail::forEachRow(db, sql, {slipNo}, each);
}

} // namespace

BankFileSettings BankFileSettings::fromProgramSettings()
{
    // A fresh object already holds the defaults, so each member is passed as its own fallback and
    // the default values stand in one place, the header.
    BankFileSettings s;
    s.branchName = common::GetSetting(Section, QStringLiteral("BranchName"), s.branchName);
    s.businessCode = common::GetSetting(Section, QStringLiteral("BusinessCode"), s.businessCode);
    s.bankCode = common::GetSetting(Section, QStringLiteral("BankCode"), s.bankCode);
    return s;
}

BankFile CashBatchFile(const db::Db &db, const QString &slipNo, const BankFileSettings &settings)
{
    BankFile f{QStringLiteral("现金_"), {}};
    forEachGroup(db, slipNo, false, [&](const db::Cursor &q) {
        const QStringList fields = {Money::fromVariant(q.value(0)).format(), orStars(q.value(1).toString(), 20),
                                    orStars(q.value(2).toString(), 19), q.value(3).toString(), settings.branchName,
                                    settings.businessCode};
        // A group may cover several claims; the line carries only the lowest claim number, so a
        // refusal names that one.
        f.lines.append({fields.join(QLatin1Char('|')), q.value(6).toString()});
        ++f.entries;
    });
    return f;
}

BankFile TransferBatchFile(const db::Db &db, const QString &slipNo, const BankFileSettings &settings)
{
    BankFile f{QStringLiteral("转账_"), {}};
    int n = 0;
    forEachGroup(db, slipNo, true, [&](const db::Cursor &q) {
        // Rounding is applied to the group's sum, not to its parts, and leaves whole hundredths,
        // so the division further down loses nothing.
        const Money amount = Money::fromVariant(q.value(0)).rounded(2);
        // The field order is the file's format, and the empty strings hold places that must keep
        // their separators. The counter is padded to three digits but not cut: 7 gives 007 and
        // 1000 stays 1000.
        const QStringList fields = {QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0')),
                                    q.value(8).toString(),
                                    orStars(q.value(1).toString(), 20),
                                    settings.bankCode,
                                    q.value(2).toString(),
                                    q.value(4).toString(),
                                    QString(),
                                    q.value(5).toString(),
                                    QString(),
                                    QString(),
                                    QStringLiteral("0"),
                                    QString::number(amount.units() / (Money::Scale / 100)),
                                    QStringLiteral("01"),
                                    QStringLiteral("********")};
        f.lines.append({fields.join(QLatin1Char('|')), q.value(6).toString()});
        ++f.entries;
    });
    return f;
}

BankFile ChequeList(const db::Db &db, const QString &slipNo)
{
    BankFile f{QStringLiteral("支票_"), {}};
    // One item can come back from FixedLine as several physical lines; each gets the same claim
    // number, so a bad character in any of them is still traced to its claim.
    auto add = [&f](const QStringList &lines, const QString &claim = QString()) {
        for (const QString &l : lines)
            f.lines.append({l, claim});
    };
    const QString rule(RuleWidth, QLatin1Char('-'));
    // The braces form one list of two strings, the title and an empty line below it.
    add({QStringLiteral("支票开票清单"), QString()});
    add(FixedLine().at(80).text(QStringLiteral("编号：") + slipNo).lines());
    add({rule});
    add(FixedLine()
            .text(QStringLiteral("单位"))
            .at(50)
            .text(QStringLiteral("用途"))
            .at(100)
            .right(QStringLiteral("金额"), 20)
            .at(125)
            .text(QStringLiteral("支票编号"))
            .lines());
    add({rule});
    // The left join keeps a slip line whose claim is not found, unlike the batch files, so each
    // line of the slip appears in the list.
    detail::forEachRow(db,
                       QStringLiteral("SELECT l.单位, l.用途, l.金额, c.报销单编号, l.凭证编号 FROM 报销支付确认清单 l"
                                      " LEFT OUTER JOIN 报销单表 c ON c.报销单ID =")
                           + ClaimOfLine
                           + QStringLiteral(" WHERE l.报销支付单编号 = ? ORDER BY l.ID"),
                       {slipNo}, [&](const db::Cursor &q) {
                           // Without a claim number the line's voucher number takes its place as
                           // the reference in a refusal.
                           const QString claim = q.value(3).isNull() ? q.value(4).toString() : q.value(3).toString();
                           add(FixedLine()
                                   .text(q.value(0).toString())
                                   .at(50)
                                   .text(q.value(1).toString())
                                   .at(100)
                                   .right(Money::fromVariant(q.value(2)).format(), 20)
                                   .lines(),
                               claim);
                           // Counted per slip line, not per printed line, so wrapped items do not
                           // raise it.
                           ++f.entries;
                       });
    add({rule});
    return f;
}

// Counts encoded bytes, not QChars: 单位 is two characters but four positions.
int FixedLine::positions(const QString &t)
{
    return int(platform::toAnsi(t).size());
}

FixedLine &FixedLine::at(int position)
{
    // Position p is free only while fewer than p positions are used. With 49 used, at(50) adds no
    // blanks and continues the line; with 50 used, the line is finished and the item starts on a
    // new one after 49 blanks.
    if (m_used >= position) {
        m_done << m_line;
        m_line.clear();
        m_used = 0;
    }
    m_line += QString(position - 1 - m_used, QLatin1Char(' '));
    m_used = position - 1;
    return *this;
}

FixedLine &FixedLine::text(const QString &t)
{
    // Line breaks inside a value would break the fixed positions.
    QString flat = t;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_line += flat;
    m_used += positions(flat);
    return *this;
}

FixedLine &FixedLine::right(const QString &t, int width)
{
    // Text wider than the field gets no padding and is written in full, running past the field
    // rather than losing digits.
    const int pad = width - positions(t);
    if (pad > 0) {
        m_line += QString(pad, QLatin1Char(' '));
        m_used += pad;
    }
    return text(t);
}

QStringList FixedLine::lines() const
{
    return m_done + QStringList{m_line};
}

QString BankFileName(const QString &prefix, const QDate &date, const QTime &time)
{
    return prefix + date.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HHmmss"))
           + QStringLiteral(".TXT");
}

BankFileResult WriteBankFile(const BankFile &file, const QString &folder, const QDate &date, const QTime &time)
{
    BankFileResult result;
    // A file that pays no one is no batch: nothing is written.
    if (file.entries == 0) {
        result.refusal = Notice::info(QStringLiteral("支付单中没有可写入文件的报销单，未生成文件。"));
        return result;
    }
    QByteArray bytes;
    for (const BankFileLine &l : file.lines) {
        const QByteArray encoded = platform::toAnsi(l.text);
        // The round trip finds characters the code page cannot hold, because their replacement
        // does not decode to the original text.
        if (platform::fromAnsi(encoded) != l.text) {
            QString bad;
            // The line as a whole failed, so it is tested character by character to name the first
            // culprit. A surrogate pair is taken as one character, since half of it would not be
            // readable in the message.
            for (const QChar *c = l.text.constBegin(); c != l.text.constEnd(); ++c) {
                const int n = c->isHighSurrogate() && c + 1 != l.text.constEnd() ? 2 : 1;
                const QString ch(c, n);
                if (platform::fromAnsi(platform::toAnsi(ch)) != ch) {
                    bad = ch;
                    break;
                }
                c += n - 1;
            }
            result.refusal = Notice::info(
                (l.claimNo.isEmpty() ? QStringLiteral("支付单") : QStringLiteral("报销单 ") + l.claimNo)
                + QStringLiteral(" 中含有银行文件不能表示的字符“") + bad + QStringLiteral("”，未生成文件。"));
            return result;
        }
        bytes += encoded;
        bytes += "\r\n";
    }

    const QString name = BankFileName(file.prefix, date, time);
    const QFileInfo dir(folder);
    if (folder.isEmpty() || !dir.isDir()) {
        result.refusal = Notice::info(QStringLiteral("文件夹 ") + folder + QStringLiteral(" 无法写入，未生成文件。"));
        return result;
    }
    // Drops the four characters of ".TXT" so the counter can go before the extension. The plain
    // name is tried first, then _2 up to _999.
    const QString stem = name.chopped(4);
    for (int n = 1; n < 1000; ++n) {
        const QString path = QDir(folder).filePath(n == 1 ? name : stem + QStringLiteral("_%1.TXT").arg(n));
        if (QFileInfo::exists(path))
            continue;
        QFile out(path);
        // A new file only (never one that appeared meanwhile), with the
        // permissions of the program's other new files (0666 under the umask).
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // If the name was taken between the check and the open, the next number is tried; any
            // other failure to open ends with a refusal.
            if (QFileInfo::exists(path))
                continue;
            result.refusal = Notice::info(QStringLiteral("文件 ") + path + QStringLiteral(" 无法写入：") + out.errorString());
            return result;
        }
        // Flushing pushes Qt's buffer out, so a write error shows here instead of being missed at
        // close.
        if (out.write(bytes) != bytes.size() || !out.flush()) {
            // The reason is read before close and remove, which may replace the error text. The
            // incomplete file removed here is one this call created, because of NewOnly.
            const QString why = out.errorString();
            out.close();
            out.remove();
            result.refusal = Notice::info(QStringLiteral("文件 ") + path + QStringLiteral(" 写入失败：") + why);
            return result;
        }
        out.close();
        result.path = path;
        return result;
    }
    result.refusal = Notice::info(QStringLiteral("文件夹 ") + folder + QStringLiteral(" 中同名文件过多，未生成文件。"));
    return result;
}

} // namespace expenses::approval
