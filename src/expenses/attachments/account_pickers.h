// The account pickers: the trees of the claim picker frm报销财务科目浏览 (the
// department's approved budget plan of the year, nested by its total lines;
// or the active accounts of an expense category) and of the general picker
// frm财务科目浏览 (the accounts flagged for a claim type, optionally of one
// category, nested under their parents).
//
// Trees are built as data: nodes in the order they are added, each after its
// parent. Duplicate rows, ancestors missing from the chart and cycles in the
// parent chain or among formulas never stop a build: a node whose parent
// cannot be placed becomes a top-level node, a key is added once.
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>

namespace expenses::attachments {

struct PickerNode {
    QString key;       // "K 6601", "VV3", "X2", "6601 K"
    QString text;      // code, one blank, name
    QString parentKey; // empty for a top-level node
};

// Whether a total line's formula takes in budget line n: it holds "R", n and
// "E" (R12E takes in 12, not 1 or 2).
bool FormulaTakesIn(const QString &formula, int line);

// The claim picker's tree. typeWord "预算": the budget tree of the approved
// plans of dept and year; any other word: the non-budget tree of the
// category's active accounts.
QList<PickerNode> BuildClaimPickerTree(const db::Db &db, const QString &dept, const QString &year,
                                       const QString &typeWord, const QString &category);
// Its two trees: the budget tree of the approved plans (报销财务科目列表: the
// plan lines of the category, each under the total lines that take it in,
// through TreeviewKey) and the non-budget tree of the category's active
// accounts under their ancestors (非预售科目列表, through FYSTK).
QList<PickerNode> 报销财务科目列表(const db::Db &db, const QString &dept, const QString &year, const QString &category);
QList<PickerNode> 非预售科目列表(const db::Db &db, const QString &category);

// The general picker's tree. mode: "yusuan", "分摊单" or empty; typeWord
// "预算", "非预算", "其他" (any other word gives an empty tree); an empty
// category lists every account of the type. "Today" is the server's.
QList<PickerNode> BuildGeneralPickerTree(const db::Db &db, const QString &dept, const QString &mode,
                                         const QString &typeWord, const QString &category);

// A node text split into code (before the first blank) and name (the rest).
QPair<QString, QString> SplitNodeText(const QString &text);

} // namespace expenses::attachments
