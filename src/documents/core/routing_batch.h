// The statement batch of the routing: the statements one routing action
// writes (a decision, a review end, a send), collected in the order they must
// run and run together in one transaction. The desk's decisions and the
// drafting window's send share it.
//
// Statements carry bound values; a step may also be a function that reads
// and writes inside the transaction (checks that must see the state the
// transaction commits on).
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace documents {

class RoutingBatch {
public:
    using Step = std::function<void(const db::Db &)>;

    RoutingBatch() { reset(); }

    // Starts again from one empty slot.
    void reset();
    // TianJiaSqlShuZu: adds a statement. An empty text leaves the last slot
    // free, and the next statement fills it.
    void TianJiaSqlShuZu(const QString &sql, const db::Params &params = {});
    void add(const QString &sql, const db::Params &params = {}) { TianJiaSqlShuZu(sql, params); }
    // Adds a step run in order with the statements.
    void addStep(Step step);

    // The statements added, in order (steps show as "<step>").
    QStringList statements() const;
    // Number of filled slots.
    int size() const;
    bool isEmpty() const { return size() == 0; }

    // Runs every slot in order on `db`. Must be called inside a transaction
    // (db.transaction); throws on the first failure.
    void runIn(const db::Db &db) const;

    // 执行SQL: runs the batch in one transaction. True when committed; on a
    // failure the transaction is rolled back, the failure is shown
    // (BatchFailureText) and the answer is false. The batch keeps its
    // statements.
    bool 执行SQL(const db::Db &db) const;
    bool run(const db::Db &db) const { return 执行SQL(db); }

private:
    struct Slot {
        QString sql;
        db::Params params;
        Step step;
        bool isEmpty() const { return sql.isEmpty() && !step; }
    };
    QList<Slot> m_slots;
};

// The text shown for a failed routing action: number "|" description; a
// lock wait (db::LockWaitText) says its sentence alone.
QString RoutingErrorText(const std::exception &e);
// The batch's failure text: number "|" description, CR LF,
// "请重新按[同意]或[确定]按钮"; a lock wait says its sentence alone.
QString BatchFailureText(const std::exception &e);
// Shows a failure text of the routing (OK button, the program's title): the
// lock-wait sentence with the information icon, any other text without one.
void ShowRoutingFailure(const QString &text);

// Runs `fn` in one transaction on `db`. A failure rolls everything back,
// shows `failureText(e)` (OK button, the program's title) and answers false.
bool RunRoutingTransaction(const db::Db &db, const std::function<void()> &fn,
                           const std::function<QString(const std::exception &)> &failureText = BatchFailureText);

} // namespace documents
