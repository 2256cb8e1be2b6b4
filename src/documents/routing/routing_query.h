// The desk's query panel: the file-type tree behind the kind picker and the
// condition built from the ticked criteria. The condition is structured
// (documents::DocumentQueryCondition): typed texts are bound, never spliced.
#pragma once

#include "documents/core/desk_actions.h"

#include "common/db.h"

#include <optional>

class QTreeWidget;

namespace documents::routing {

// Node data of the file-type tree.
inline constexpr int KindCodeRole = Qt::UserRole;     // 文件编号 ("自定义文件" for the custom kind)
inline constexpr int KindNameRole = Qt::UserRole + 1; // 文件名称
inline constexpr int NodeKindRole = Qt::UserRole + 2; // "type" or "kind"

// 加载文件类型树: types, their kinds (with or without a numbering rule), and
// the custom kind unless SystemSetup 自定义文件 is "否". Throws: the desk's
// loading says a failure.
void LoadFileKindTree(const db::Db &db, QTreeWidget *tree);

// The kind picker's text for a node: code, a blank and the name (a type node
// gives a lone blank).
QString PickedKindText(const QTreeWidget *tree);

struct BuiltQuery {
    QString refusal;                       // the message when a criterion is missing its text
    std::optional<QueryScope> scope;       // none: no option selected
    DocumentQueryCondition condition;
};

// 执行文件查询's validation and condition.
BuiltQuery BuildQueryCondition(const QueryPanelState &panel);

} // namespace documents::routing
