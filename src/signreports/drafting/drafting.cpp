/*
 * Gives the drafting code its transactions and its conversions between amount texts and columns. A
 * save or processing passes in its own writing as a function; refusals and database errors thrown
 * there roll everything back and come out as a message in the outcome. Other exceptions, except
 * file errors in a save, pass through to the caller.
 */
#include "drafting.h"

#include "common/blob.h"
#include "platform/ui.h"

namespace signreports {

QString DatabaseErrorText(const db::Error &e)
{
    return db::ErrorBoxText(e.description(), QString::fromUtf8("错误号：") + e.number() + QLatin1Char('\n')
                                                 + QString::fromUtf8("错误描述：") + e.description());
}

// Surrounding blanks are ignored. A text that is no amount, such as "abc", gives NULL just as an
// empty one does, without an error.
QVariant AmountOrNull(const QString &text)
{
    const auto m = Money::parse(text.trimmed());
    if (text.trimmed().isEmpty() || !m)
        return QVariant(QMetaType::fromType<double>());
    return QVariant::fromValue(*m);
}

QString MoneyText(Money amount, int decimals) { return amount.format(decimals); }

QString AmountText(const db::Row &row, const QString &column)
{
    return row.isNull(column) ? QString() : MoneyText(row.money(column));
}

QString AmountText(const db::Cursor &row, int column)
{
    return row.isNull(column) ? QString() : MoneyText(row.money(column));
}

// Needs to run before the attachment step, which files its rows under the out.number set here.
void SaveHeader(const db::Db &db, Kind kind, const QString &number, const HeaderValues &v, const QDate &today,
                SaveOutcome &out)
{
    if (number.isEmpty()) {
        const ReportNumber rn = NumberNewReport(db, kindInfo(kind).prefixName, today);
        out.number = rn.number;
        out.id = InsertHeader(db, rn, v, today);
    } else {
        out.number = number;
        out.id = UpdateHeader(db, number, v, today);
    }
}

ProcessOutcome RunProcess(const db::Db &db, const std::function<void()> &apply)
{
    ProcessOutcome out;
    try {
        db.transaction(apply);
    } catch (const Refusal &r) {
        out.message = r.text;
        return out;
    } catch (const db::Error &e) {
        out.message = DatabaseErrorText(e);
        return out;
    }
    // Reached only once the transaction has returned; the message is still empty then, for the
    // caller to fill.
    out.done = true;
    return out;
}

SaveOutcome RunSave(const db::Db &db, const QList<AttachmentItem> &attachments,
                    const std::function<void(SaveOutcome &out)> &write)
{
    SaveOutcome out;
    QList<AttachmentItem> items;
    try {
        // Done before the transaction starts, so an unreadable file is reported before a number is
        // taken.
        CheckAttachmentFiles(attachments);
        db.transactionWithUniqueRetry([&] {
            // Each attempt starts from the caller's list and an empty outcome, since a failed one
            // may have left ids of rows that were rolled back.
            items = attachments;
            out = SaveOutcome{};
            write(out);
            ReplaceAttachments(db, out.number, items);
        });
    } catch (const Refusal &r) {
        // Clears the id and number that write may have set for a report that was not stored.
        out = SaveOutcome{};
        out.message = r.text;
        return out;
    } catch (const common::FileError &f) {
        out = SaveOutcome{};
        out.message = f.description();
        out.title = QString::fromUtf8("写图像数据出错!");
        out.icon = ui::vbInformation;
        return out;
    } catch (const db::Error &d) {
        out = SaveOutcome{};
        out.message = DatabaseErrorText(d);
        return out;
    }
    out.saved = true;
    // The caller must go on with this list: the row ids in the one it passed were deleted by the
    // save.
    out.attachments = items;
    return out;
}

} // namespace signreports
