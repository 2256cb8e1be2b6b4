// A few legacy sign-reports made directly, for the list and lookup modules:
// estates A1 甲苑, A10 乙苑 and B2 丙苑; buildings 湖路9号 (弄 '0', no 支弄),
// 湖路3弄2支弄10号 and one without 路; rooms 101 and 102 in the first, 201
// in the second, 1 in the third.
#pragma once

#include "../signreport_fixture.h"

#include "signreports/legacy/legacy_records.h"

#include <QDateTime>
#include <QStringList>

// Builds the sign-report tables together with the legacy ones and gives a test three estates,
// three buildings and four rooms to hang reports on. A test calls legacy() first and passes the
// number it returns to line() and step(), which store it as 签报文号 and so tie households and
// approval steps to the report. The room ids set in SetUp serve as the room argument of line().
// Missing values are bound as typed NULLs throughout the helpers, which keeps NULL and empty text
// apart.
class LegacyReportTest : public SignReportTest {
public:
    // The sign-report tables with the legacy ones.
    static const testsupport::Prepared &LegacyTables()
    {
        // Made once per process, under a name other than the base fixture's "signreports", since
        // the two contents differ.
        static const testsupport::Prepared p{QStringLiteral("signreports_legacy"), [](const db::Db &d) {
                                                 FillSignReportTables(d);
                                                 signreports::legacy::CreateLegacySignReportTables(d);
                                             },
                                             true};
        return p;
    }

protected:
    // The content goes through the base constructor because tdb is created there, before SetUp
    // inserts its rows.
    LegacyReportTest() : SignReportTest(LegacyTables()) {}
    qint64 room101 = 0, room102 = 0, room201 = 0, roomNoRoad = 0;

    void SetUp() override
    {
        d.transaction([&] {
            // The code A10 begins with A1, so a comparison by prefix would take one estate for the
            // other.
            for (const auto &[code, name] : {std::pair{"A1", "甲苑"}, {"A10", "乙苑"}, {"B2", "丙苑"}})
                d.exec(QStringLiteral("INSERT INTO 设置管理处 (GYD_DH, GYD_Name) VALUES (?, ?)"), {U(code), U(name)});
            // 弄 is the text '0' here while 支弄 is NULL: two different ways of having none.
            const qint64 b1 = building(U("湖路"), U("0"), QVariant(), U("9"));
            const qint64 b2 = building(U("湖路"), U("3"), U("2"), U("10"));
            const qint64 b3 = building(QVariant(), QVariant(), QVariant(), U("1"));
            room101 = room(b1, U("101"));
            room102 = room(b1, U("102"));
            room201 = room(b2, U("201"));
            roomNoRoad = room(b3, U("1"));
        });
    }

    // The estate is fixed to A1, so A10 and B2 own no building.
    qint64 building(const QVariant &road, const QVariant &lane, const QVariant &sublane, const QVariant &no)
    {
        // An invalid QVariant, as passed for a missing road, becomes a NULL of string type.
        auto t = [](const QVariant &v) { return v.isValid() ? v : QVariant(QMetaType::fromType<QString>()); };
        return d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 路, 弄, 支弄, 号) VALUES ('A1', ?, ?, ?, ?)"),
                        {t(road), t(lane), t(sublane), t(no)}, QStringLiteral("L_ID"));
    }
    qint64 room(qint64 building, const QString &no)
    {
        return d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室) VALUES (?, ?)"), {building, no}, QStringLiteral("S_ID"));
    }

    // A legacy report; NULL where a text is null.
    struct Legacy {
        // Prefix and serial are stored in separate columns; joined they give the number,
        // "减免2012-0001" with the defaults.
        QString prefix = U("减免2012-");
        QString serial = QStringLiteral("0001");
        QString code = QStringLiteral("001");
        QString kind = U("减免");
        // Null by default and therefore stored as NULL, as is result.
        QString detail;
        QString estate = U("A1 甲苑");
        QString reason = U("事由");
        QString user = QStringLiteral("1021");
        QString drafter = U("谢文");
        // A default-constructed QDateTime here stores a NULL drafting date.
        QDateTime drafted = QDateTime(kToday, QTime(9, 0));
        // QVariant rather than int, so a test can also store NULL; these three are bound as they
        // stand, without passing through text().
        QVariant sent = 1, voided = 0, ended = 0;
        QString result;
    };
    // Tests isNull, not isEmpty: QString() becomes NULL, while U("") stays an empty text.
    static QVariant text(const QString &s) { return s.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }
    // Returns the joined number for use with line() and step(). Two reports made with the defaults
    // share one number, so a test with several has to vary the prefix or serial.
    QString legacy(const Legacy &r)
    {
        d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 类型详细, 管理处, 签报事由, 用户代号,"
                              " 拟稿人, 拟稿日期, 发送, 作废, 结束, 结果) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {text(r.prefix), text(r.serial), text(r.code), text(r.kind), text(r.detail), text(r.estate), text(r.reason),
                text(r.user), text(r.drafter), r.drafted.isValid() ? QVariant(r.drafted) : QVariant(QMetaType::fromType<QDateTime>()),
                r.sent, r.voided, r.ended, text(r.result)});
        return r.prefix + r.serial;
    }
    // A household line; room 0 stores a NULL room.
    qint64 line(const QString &number, qint64 room, const QString &former = QString(), const QString &newer = QString(),
                const QString &oldNature = QString(), const QString &newNature = QString())
    {
        return d.insert(QStringLiteral("INSERT INTO 签报业主表 (签报文号, s_ID, 原业户, 新业户, 原房屋性质, 新房屋性质) VALUES (?, ?, ?, ?, ?, ?)"),
                        {number, room ? QVariant(room) : QVariant(QMetaType::fromType<qint64>()), text(former), text(newer),
                         text(oldNature), text(newNature)});
    }
    // Without a date and an opinion both columns are NULL, which leaves a step not yet decided.
    qint64 step(const QString &number, int order, const QString &user, const QString &name, const QDateTime &decided = {},
                const QString &opinion = QString())
    {
        return d.insert(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 顺序, 用户代号, 用户名, 日期, 意见) VALUES (?, ?, ?, ?, ?, ?)"),
                        {number, order, user, name, decided.isValid() ? QVariant(decided) : QVariant(QMetaType::fromType<QDateTime>()),
                         text(opinion)});
    }
};
