#include "routing_batch.h"

#include "platform/ui.h"

namespace documents {

void RoutingBatch::reset()
{
    m_slots.clear();
    m_slots.append(Slot{});
}

void RoutingBatch::TianJiaSqlShuZu(const QString &sql, const db::Params &params)
{
    if (m_slots.isEmpty())
        m_slots.append(Slot{});
    if (!m_slots.last().isEmpty())
        m_slots.append(Slot{});
    m_slots.last() = Slot{sql, params, {}};
}

void RoutingBatch::addStep(Step step)
{
    if (m_slots.isEmpty())
        m_slots.append(Slot{});
    if (!m_slots.last().isEmpty())
        m_slots.append(Slot{});
    m_slots.last() = Slot{QString(), {}, std::move(step)};
}

QStringList RoutingBatch::statements() const
{
    QStringList out;
    for (const Slot &s : m_slots) {
        if (s.isEmpty())
            continue;
        out << (s.step ? QStringLiteral("<step>") : s.sql);
    }
    return out;
}

int RoutingBatch::size() const
{
    int n = 0;
    for (const Slot &s : m_slots)
        if (!s.isEmpty())
            ++n;
    return n;
}

void RoutingBatch::runIn(const db::Db &db) const
{
    for (const Slot &s : m_slots) {
        if (s.step)
            s.step(db);
        else if (!s.sql.isEmpty())
            db.exec(s.sql, s.params);
    }
}

bool RoutingBatch::执行SQL(const db::Db &db) const
{
    return RunRoutingTransaction(db, [&] { runIn(db); });
}

QString RoutingErrorText(const std::exception &e)
{
    if (const auto *dbe = dynamic_cast<const db::Error *>(&e))
        return dbe->number() + QStringLiteral("|") + dbe->description();
    return QStringLiteral("0|") + QString::fromUtf8(e.what());
}

QString BatchFailureText(const std::exception &e)
{
    return RoutingErrorText(e) + QStringLiteral("\r\n") + QStringLiteral("请重新按[同意]或[确定]按钮");
}

bool RunRoutingTransaction(const db::Db &db, const std::function<void()> &fn,
                           const std::function<QString(const std::exception &)> &failureText)
{
    try {
        db.transaction(fn);
        return true;
    } catch (const std::exception &e) {
        ui::MsgBox(failureText ? failureText(e) : RoutingErrorText(e), ui::vbOKOnly);
        return false;
    }
}

} // namespace documents
