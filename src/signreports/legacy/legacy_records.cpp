#include "legacy_records.h"

#include "common/db.h"
#include "common/numbering.h"
#include "common/schema.h"

namespace signreports::legacy {

QString KindName(const QString &code)
{
    for (const auto &k : KindCodes)
        if (code == QLatin1String(k[0]))
            return QString::fromUtf8(k[1]);
    return QString();
}

void CreateLegacySignReportTables(const db::Db &db)
{
    common::createTables(db, {
        // One household line per room a legacy report concerns.
        QStringLiteral("CREATE TABLE 签报业主表 ("
                       " ID {ID},"
                       " 签报文号 VARCHAR(80) NOT NULL,"
                       " s_ID INTEGER,"
                       " 原业户 VARCHAR(100),"
                       " 新业户 VARCHAR(100),"
                       " 联系电话 VARCHAR(50),"
                       " 工作单位 VARCHAR(200),"
                       " 身份证 VARCHAR(20),"
                       " 购房日期 {DATETIME},"
                       " 进户日期 {DATETIME},"
                       " 起收日期 {DATETIME},"
                       " 迁出日期 {DATETIME},"
                       " 变更日期 {DATETIME},"
                       " 原房屋性质 VARCHAR(130),"
                       " 新房屋性质 VARCHAR(130))"),
        // A report's households in the order they were added: the lists show
        // each report with its first one, found from the index alone.
        QStringLiteral("CREATE INDEX IX_签报业主表_文号 ON 签报业主表 (签报文号, ID, s_ID)"),
        // The lookup by address: the lines of the rooms whose address matches.
        QStringLiteral("CREATE INDEX IX_签报业主表_室 ON 签报业主表 (s_ID)"),
        QStringLiteral("CREATE TABLE 签报原收费标准情况表 ("
                       " ID {ID},"
                       " 签报业主表ID INTEGER NOT NULL,"
                       " 费用项目代号 VARCHAR(20),"
                       " 费用项目名称 VARCHAR(100),"
                       " 标准金额 {MONEY},"
                       " 实收金额 {MONEY},"
                       " 起收日期 {DATETIME},"
                       " 备注 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_签报原收费标准情况表_业主 ON 签报原收费标准情况表 (签报业主表ID)"),
        QStringLiteral("CREATE TABLE 签报新收费标准情况表 ("
                       " ID {ID},"
                       " 签报业主表ID INTEGER NOT NULL,"
                       " 费用项目代号 VARCHAR(20),"
                       " 费用项目名称 VARCHAR(100),"
                       " 标准金额 {MONEY},"
                       " 实收金额 {MONEY},"
                       " 调整日期 {DATETIME},"
                       " 说明 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_签报新收费标准情况表_业主 ON 签报新收费标准情况表 (签报业主表ID)"),
        // The routing list of each legacy type code (filled outside the program).
        QStringLiteral("CREATE TABLE 签报流转列表 ("
                       " ID {ID},"
                       " 签报类型代号 VARCHAR(20) NOT NULL,"
                       " 用户代号 VARCHAR(20),"
                       " 用户名 VARCHAR(50),"
                       " 顺序 INTEGER)"),
        QStringLiteral("CREATE INDEX IX_签报流转列表_类型 ON 签报流转列表 (签报类型代号, 顺序)"),
        // The one numbering rule of legacy numbers (filled outside the program).
        QStringLiteral("CREATE TABLE 签报文号规则 (ID {ID}, 流水号位数 INTEGER NOT NULL)"),
        // The kinds, the legacy users and the estates each operator may see
        // (filled outside the program).
        QStringLiteral("CREATE TABLE 签报类型列表 (类型代号 VARCHAR(3) PRIMARY KEY, 类型名称 VARCHAR(50))"),
        QStringLiteral("CREATE TABLE 用户 (用户代号 VARCHAR(20) PRIMARY KEY, 用户名 VARCHAR(50), 管理员 {BIT})"),
        QStringLiteral("CREATE TABLE 操作员小区对照表 (ID {ID}, czyid VARCHAR(20) NOT NULL, gyddh VARCHAR(20) NOT NULL)"),
        QStringLiteral("CREATE INDEX IX_操作员小区对照表_操作员 ON 操作员小区对照表 (czyid, gyddh)"),
        // The house-nature log of the rooms.
        QStringLiteral("CREATE TABLE WYXZ_GG ("
                       " ID {ID},"
                       " s_ID INTEGER NOT NULL,"
                       " wenhao VARCHAR(80),"
                       " GG_GGRQ {DATETIME},"
                       " fwxz_ID INTEGER,"
                       " czy_ID VARCHAR(20),"
                       " GG_SM VARCHAR(100),"
                       " fwxz_dh VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_WYXZ_GG_室 ON WYXZ_GG (s_ID, GG_GGRQ)"),
        // The largest ledger number of digits, for the lines the applies add.
        QStringLiteral("CREATE INDEX IX_WYZJ_号码 ON WYZJ ((") + LedgerNumberValue(db.engine()) + QStringLiteral(")) WHERE ")
            + LedgerNumberIsDigits(db.engine()),
    });
}

QString LedgerNumberValue(db::Engine engine)
{
    return engine == db::Engine::PostgreSQL ? QStringLiteral("CAST(ZJ_HM AS BIGINT)") : QStringLiteral("CAST(ZJ_HM AS INTEGER)");
}

QString LedgerNumberIsDigits(db::Engine engine)
{
    return engine == db::Engine::PostgreSQL ? QStringLiteral("ZJ_HM ~ '^[0-9]{1,18}$'")
                                            : QStringLiteral("length(ZJ_HM) BETWEEN 1 AND 18 AND ZJ_HM NOT GLOB '*[^0-9]*'");
}

QString NumberPrefix(const QString &kindName, int year)
{
    return kindName + QString::number(year) + QLatin1Char('-');
}

std::optional<int> SerialDigits(const db::Db &db)
{
    const auto row = db.queryOne(QStringLiteral("SELECT 流水号位数 FROM 签报文号规则 ORDER BY ID LIMIT 1"));
    if (!row || row->isNull(QStringLiteral("流水号位数")))
        return std::nullopt;
    return row->toInt(QStringLiteral("流水号位数"));
}

LegacyNumber NextNumber(const db::Db &db, const QString &prefix, int digits)
{
    if (digits < 1 || digits > 18)
        throw NumberingError(QStringLiteral("签报文号规则的流水号位数 %1 无效").arg(digits));
    if (db.inTransaction())
        common::LockNumberSeries(db, QStringLiteral("签报情况表.流水号|") + prefix);
    // Serials under one prefix are few (one year of one kind): the largest
    // all-digit one is found here, the same way on both engines.
    qint64 largest = 0;
    db.read(QStringLiteral("SELECT 流水号 FROM 签报情况表 WHERE 文号字 = ?"), {prefix}, [&](const db::Cursor &r) {
        const QString s = r.str(0);
        bool ok = !s.isEmpty() && s.size() <= 18;
        for (const QChar c : s)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (ok)
            largest = std::max(largest, s.toLongLong());
    });
    const QString serial = QString::number(largest + 1).rightJustified(digits, QLatin1Char('0'));
    if (serial.size() > digits)
        throw NumberingError(QStringLiteral("“%1”的流水号已用完%2位，无法再编号").arg(prefix).arg(digits));
    return {prefix, serial};
}

} // namespace signreports::legacy
