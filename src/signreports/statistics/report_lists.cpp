/*
 * Defines the sign-report lists and produces their rows. A ReportListDefinition pairs a grid head
 * with the cells under it; ReportListStatement derives one SELECT from those cells, and
 * ReadReportList runs it and folds the household lines of a report into one row. The column
 * positions are the same for every list, and the folding relies on the statement's ordering to
 * bring the lines of a report together. RunReportList collects the same rows into a vector.
 */
#include "report_lists.h"

#include "common/digits.h"

namespace signreports::statistics {

// Named, not anonymous: the files of this library are compiled together.
namespace list_rows {

using C = ListCell;

// Four titles, which must stay in step with the four cells that common() puts first.
const QString kCommonHead = QStringLiteral("^序号|<签报文号|<拟稿人|<拟稿日期");

// Prepends the cells under kCommonHead, so a definition names just its own.
QVector<ListCell> common(std::initializer_list<ListCell> own)
{
    QVector<ListCell> cells{C::RowNumber, C::Number, C::Drafter, C::DraftDate};
    cells.append(QVector<ListCell>(own));
    return cells;
}

// The columns of the list statement, by position.
enum Column {
    // The order is a contract: `needed`, `sources` and the cursor reads all index by it.
    // BuildingAddress has to stay last, because both arrays take their size from it.
    ReportId, Number, Drafter, DraftDate, KindName, TypeDetail, Reason, Result, Sent, Voided, Ended,
    LineId, FormerHousehold, NewHousehold, FormerNature, NewNature, BuildingId, RoomAddress, BuildingAddress,
};

// A line's building address added to a building list: a run of equal
// addresses once, an empty one not at all (it still ends a run). `address`
// is taken as the one before; it holds the former one afterwards.
void AddBuilding(QString &list, QString &previous, QString &address)
{
    // Addresses A, A, B, A give "A;B;A;", since just neighbours are compared. A, empty, A gives
    // "A;A;", because the empty one becomes `previous`.
    if (!address.isEmpty() && address != previous) {
        list += address;
        list += QLatin1Char(';');
    }
    // Swapping rather than copying lets the two strings trade buffers from line to line.
    previous.swap(address);
}

} // namespace list_rows

using namespace list_rows;

const QVector<ReportListDefinition> &ReportListDefinitions()
{
    // Built on the first call and kept for the rest of the program, so the pointers ReportListFor
    // hands out stay valid.
    static const QVector<ReportListDefinition> lists = [] {
        // %1 stands for the household title, which differs by list; each use fills it with arg.
        const QString household = kCommonHead + QStringLiteral("|<地址|<%1|<结果|<状态|<事由");
        const QString change = kCommonHead + QStringLiteral("|<地址|<原业户|<新业户|<结果|<状态|<事由");
        const auto byHousehold = common({C::RoomAddress, C::FormerHousehold, C::Result, C::Status, C::Reason});
        const auto byChange = common({C::RoomAddress, C::FormerHousehold, C::NewHousehold, C::Result, C::Status, C::Reason});
        // In each entry the titles in the head and the cells must agree in number and order: 减免
        // has 4 + 5 of both. An empty code, as in the last entry, means all kinds.
        return QVector<ReportListDefinition>{
            {QStringLiteral("减免"), QStringLiteral("001"), household.arg(QStringLiteral("业户姓名")), byHousehold},
            {QStringLiteral("收费标准调整"), QStringLiteral("002"), household.arg(QStringLiteral("业户姓名")),
             common({C::BuildingList, C::SoleLineHousehold, C::Result, C::Status, C::Reason})},
            {QStringLiteral("业户更名"), QStringLiteral("003"), change, byChange},
            {QStringLiteral("产权变更"), QStringLiteral("004"), change, byChange},
            {QStringLiteral("房屋性质变更"), QStringLiteral("005"),
             kCommonHead + QStringLiteral("|<地址|<原业户|<新业户|<原房屋性质|<新房屋性质|<结果|<状态|<事由"),
             common({C::RoomAddress, C::FormerHousehold, C::NewHousehold, C::FormerNature, C::NewNature, C::Result,
                     C::Status, C::Reason})},
            {QStringLiteral("报空"), QStringLiteral("006"), household.arg(QStringLiteral("迁出业户姓名")), byHousehold},
            {QStringLiteral("其他"), QStringLiteral("007"), kCommonHead + QStringLiteral("|<详细|<结果|<状态|<事由|<地址"),
             common({C::TypeDetail, C::Result, C::Status, C::Reason, C::RoomAddress})},
            {QStringLiteral("新进户"), QStringLiteral("008"), household.arg(QStringLiteral("新进户")), byHousehold},
            {QStringLiteral("全部"), QString(), kCommonHead + QStringLiteral("|<签报类型|<事由|<地址"),
             common({C::KindName, C::Reason, C::RoomAddress})},
        };
    }();
    return lists;
}

const ReportListDefinition *ReportListFor(const QString &typeName)
{
    // The name must match exactly; an unknown one gives nullptr, which the caller has to check.
    for (const ReportListDefinition &l : ReportListDefinitions())
        if (l.typeName == typeName)
            return &l;
    return nullptr;
}

QString DefaultListHead()
{
    return kCommonHead + QStringLiteral("|<地址|<原业户|<新业户|<结果|<状态|<事由");
}

ListStatement ReportListStatement(const ReportListDefinition &list, const ReportListInput &in)
{
    // The columns the list shows are read; the others stand as NULL, so that
    // every list reads its row by the same positions.
    bool needed[BuildingAddress + 1] = {};
    // Read for every list, though no cell shows them: the report id separates the reports, and the
    // line id tells whether a household line was joined at all.
    needed[ReportId] = needed[LineId] = true;
    for (ListCell c : list.cells) {
        switch (c) {
        case C::RowNumber: break;
        case C::Number: needed[Number] = true; break;
        case C::Drafter: needed[Drafter] = true; break;
        case C::DraftDate: needed[DraftDate] = true; break;
        case C::KindName: needed[KindName] = true; break;
        case C::TypeDetail: needed[TypeDetail] = true; break;
        case C::Reason: needed[Reason] = true; break;
        case C::Result: needed[Result] = true; break;
        // One cell draws on three columns, because the status is worked out from all three flags.
        case C::Status: needed[Sent] = needed[Voided] = needed[Ended] = true; break;
        case C::RoomAddress: needed[RoomAddress] = true; break;
        case C::FormerHousehold:
        case C::SoleLineHousehold: needed[FormerHousehold] = true; break;
        case C::NewHousehold: needed[NewHousehold] = true; break;
        case C::FormerNature: needed[FormerNature] = true; break;
        case C::NewNature: needed[NewNature] = true; break;
        // The room address serves a report with one line, the building address one with several,
        // and the building id reveals a line that has no building.
        case C::BuildingList: needed[RoomAddress] = needed[BuildingId] = needed[BuildingAddress] = true; break;
        }
    }
    const QString number = NumberExpression(QStringLiteral("s"));
    // Listed in the order of the Column enum; an entry out of place would put its value under
    // another title without any error.
    const QString sources[BuildingAddress + 1] = {
        QStringLiteral("s.ID"), number, QStringLiteral("s.拟稿人"), QStringLiteral("s.拟稿日期"), QStringLiteral("s.签报类型"),
        QStringLiteral("s.类型详细"), QStringLiteral("s.签报事由"), QStringLiteral("s.结果"), QStringLiteral("s.发送"),
        QStringLiteral("s.作废"), QStringLiteral("s.结束"), QStringLiteral("h.ID"), QStringLiteral("h.原业户"),
        QStringLiteral("h.新业户"), QStringLiteral("h.原房屋性质"), QStringLiteral("h.新房屋性质"), QStringLiteral("b.L_ID"),
        RoomAddressExpression(), BuildingAddressExpression(),
    };
    QStringList select;
    for (int c = 0; c <= BuildingAddress; ++c)
        select << (needed[c] ? sources[c] : QStringLiteral("NULL"));
    // Only the building list reads every household line; the other lists
    // join the first one (the lowest id).
    const bool everyLine = list.cells.contains(C::BuildingList);
    ListStatement st;
    // The outer joins keep a report that has no household line or whose room is unknown; its
    // address cells then stay empty.
    st.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", "))
             + QStringLiteral(" FROM 签报情况表 s LEFT JOIN 签报业主表 h ON h.签报文号 = ") + number
             + (everyLine ? QString()
                          : QStringLiteral(" AND h.ID = (SELECT MIN(x.ID) FROM 签报业主表 x WHERE x.签报文号 = h.签报文号)"))
             + QStringLiteral(" LEFT JOIN 室表 r ON r.S_ID = h.s_ID LEFT JOIN 楼表 b ON b.L_ID = r.L_ID WHERE ")
             + LegacyCondition() + QStringLiteral(" AND s.作废 = ?");
    // No placeholder comes before this one, and from here on values are pushed in the order their
    // ? appear: void flag, two dates, code, estate. A report whose 作废 is NULL equals neither 0 nor
    // 1 and is in no list.
    st.params << (in.voidOnly ? 1 : 0);
    st.sql += QStringLiteral(" AND ") + DateRangeCondition(QStringLiteral("s.拟稿日期"), in.range, st.params);
    if (!list.code.isEmpty()) {
        st.sql += QStringLiteral(" AND s.签报类型代号 = ?");
        st.params << list.code;
    }
    if (in.estateChosen)
        st.sql += QStringLiteral(" AND ") + EstateCondition(QStringLiteral("s.管理处"), in.estateCode, st.params);
    // s.ID keeps the lines of a report adjacent, which ReadReportList depends on, and h.ID makes
    // the lowest line come first.
    st.sql += list.code.isEmpty() ? QStringLiteral(" ORDER BY s.签报类型代号, s.ID, h.ID") : QStringLiteral(" ORDER BY s.ID, h.ID");
    return st;
}

QVector<QStringList> RunReportList(const db::Db &db, const ReportListDefinition &list, const ReportListInput &in)
{
    QVector<QStringList> rows;
    // `cells` is reused for the next report; appending it stores a copy that later writes leave
    // alone.
    ReadReportList(db, list, in, [&](const QStringList &cells) { rows << cells; });
    return rows;
}

int ReadReportList(const db::Db &db, const ReportListDefinition &list, const ReportListInput &in,
                   const std::function<void(const QStringList &cells)> &take)
{
    const ListStatement st = ReportListStatement(list, in);
    const int columns = int(list.cells.size());
    // A report's cells are written from its first row into texts kept from
    // report to report; its further rows (the building list reads every
    // line) only add buildings. The two cells that depend on the number of
    // lines are settled when the report ends.
    QStringList cells(columns);
    const int buildingCell = int(list.cells.indexOf(C::BuildingList));
    // Blanking this cell needs the true number of lines, and that is read just when the list also
    // has a BuildingList cell. Otherwise the join yields one line and the household always stays.
    const int soleCell = int(list.cells.indexOf(C::SoleLineHousehold));
    QString buildings, previousBuilding, building;
    char16_t digits[24];
    int rows = 0, lines = 0;
    bool open = false, hasLine = false;
    qint64 report = 0;
    // Closes the current report. With one line the cells stand as written from its first row: room
    // address and household. With three lines in buildings A, A and B the household is blanked and
    // the address cell becomes "A;B;".
    auto flush = [&] {
        if (!open)
            return;
        open = false;
        if (hasLine && lines > 1) {
            if (soleCell >= 0)
                cells[soleCell].clear();
            if (buildingCell >= 0)
                cells[buildingCell] = buildings;
        }
        take(cells);
    };
    // Keeps NULL as nullopt, because StatusText treats it as neither true nor false.
    auto flag = [](const db::Cursor &r, int c) { return r.isNull(c) ? std::nullopt : std::optional<bool>(r.flag(c)); };
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        const qint64 id = r.toLong(ReportId);
        // `report` starts at 0, so `open` is what marks the first row, whatever its id.
        if (!open || id != report) {
            // Has to come before the resets below, which wipe the line count and building list of
            // the report being finished.
            flush();
            open = true;
            report = id;
            ++rows;
            lines = 0;
            hasLine = !r.isNull(LineId);
            // truncate(0) empties the text but can keep its buffer for the next report.
            buildings.truncate(0);
            previousBuilding.truncate(0);
            for (int k = 0; k < columns; ++k) {
                QString &out = cells[k];
                out.truncate(0);
                // Reads a household column of the first line; without a line the cell stays empty.
                auto first = [&](Column c) {
                    if (hasLine)
                        r.appendText(c, out);
                };
                switch (list.cells[k]) {
                case C::RowNumber: out.append(common::WholeNumberText(rows, digits)); break;
                case C::Number: r.appendText(Number, out); break;
                case C::Drafter: r.appendText(Drafter, out); break;
                case C::DraftDate: AppendDateFieldText(r, DraftDate, out); break;
                case C::KindName: r.appendText(KindName, out); break;
                case C::TypeDetail: r.appendText(TypeDetail, out); break;
                case C::Reason: r.appendText(Reason, out); break;
                case C::Result: r.appendText(Result, out); break;
                case C::Status: out = StatusText(flag(r, Sent), flag(r, Voided), flag(r, Ended)); break;
                case C::RoomAddress:
                // A provisional value: flush replaces it with the building list once a second line
                // has been counted.
                case C::BuildingList: first(RoomAddress); break; // one line: its room
                case C::FormerHousehold:
                case C::SoleLineHousehold: first(FormerHousehold); break;
                case C::NewHousehold: first(NewHousehold); break;
                case C::FormerNature: first(FormerNature); break;
                case C::NewNature: first(NewNature); break;
                }
            }
        }
        // Counts the row of a report without household lines too, which is why flush also tests
        // hasLine.
        ++lines;
        // The building list: each line's building address, a run of equal
        // ones once; a line without a building changes nothing.
        if (buildingCell >= 0 && hasLine && !r.isNull(BuildingId)) {
            // After the swap in AddBuilding this holds an older address, and appendText adds to
            // what is there.
            building.truncate(0);
            r.appendText(BuildingAddress, building);
            AddBuilding(buildings, previousBuilding, building);
        }
    });
    // The last report has no following row to close it. With no rows at all `open` is false, so
    // nothing is handed over and 0 is returned.
    flush();
    return rows;
}

QString BuildingList(const QVector<std::optional<QString>> &buildingAddresses)
{
    QString out, previous;
    for (const auto &address : buildingAddresses) {
        if (!address)
            continue;
        // A copy, because AddBuilding swaps its argument away. A skipped nullopt does not end a
        // run, unlike an empty address: A, nullopt, A gives "A;".
        QString taken = *address;
        AddBuilding(out, previous, taken);
    }
    return out;
}

} // namespace signreports::statistics
