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

namespace {
QString descriptionOf(const std::exception &e)
{
    if (const auto *dbe = dynamic_cast<const db::Error *>(&e))
        return dbe->description();
    return QString::fromUtf8(e.what());
}

QString numberedText(const std::exception &e)
{
    if (const auto *dbe = dynamic_cast<const db::Error *>(&e))
        return dbe->number() + QStringLiteral("|") + dbe->description();
    return QStringLiteral("0|") + QString::fromUtf8(e.what());
}
} // namespace

QString RoutingErrorText(const std::exception &e)
{
    return db::ErrorBoxText(descriptionOf(e), numberedText(e));
}

QString BatchFailureText(const std::exception &e)
{
    return db::ErrorBoxText(descriptionOf(e), numberedText(e) + QStringLiteral("\r\n") + QStringLiteral("请重新按[同意]或[确定]按钮"));
}

void ShowRoutingFailure(const QString &text)
{
    // A lock wait's or a lost connection's sentence carries the information
    // icon, as the program's other boxes of those sentences do; a numbered
    // failure shows as it always has.
    const bool sentence = db::IsSentenceAlone(text);
    ui::MsgBox(text, sentence ? ui::vbOKOnly | ui::vbInformation : ui::vbOKOnly);
}

bool RunRoutingTransaction(const db::Db &db, const std::function<void()> &fn,
                           const std::function<QString(const std::exception &)> &failureText)
{
    try {
        db.transaction(fn);
        return true;
    } catch (const std::exception &e) {
        ShowRoutingFailure(failureText ? failureText(e) : RoutingErrorText(e));
        return false;
    }
}

} // namespace documents
