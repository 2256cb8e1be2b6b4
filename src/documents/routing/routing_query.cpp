/*
 * Supplies the kind tree of the query panel and turns the panel's ticked criteria into a
 * structured search condition. The tree nodes carry code and name as item data, PickedKindText
 * joins them with a blank, and codeOf cuts the code off again when the condition is built. Codes
 * must therefore contain no blanks. Validation stops at the first criterion that lacks its text,
 * so a caller has to look at the refusal before using the condition.
 */
#include "routing_query.h"

#include "platform/ui.h"

#include <QTreeWidget>

namespace documents::routing {

namespace {

// The code of a picked "code name" text; a code typed without a blank is
// taken whole.
QString codeOf(const QString &text)
{
    // "A01 Sales" gives "A01", and "A01" stays "A01". Trimming first keeps a leading blank from
    // yielding an empty code.
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.left(blank);
}

} // namespace

// The tree is emptied before the queries run, and the kinds are fetched with one query per type. A
// type without kinds still gets its node.
void LoadFileKindTree(const db::Db &db, QTreeWidget *tree)
{
    if (!tree)
        return;
    tree->clear();
    for (const auto &t : db.query(QStringLiteral("SELECT ID, 类型编号, 类型名称 FROM XZ文件类型 ORDER BY 类型编号, ID"))) {
        auto *type = new QTreeWidgetItem(tree, {t.str(QStringLiteral("类型名称"))});
        type->setData(0, KindCodeRole, QString());
        type->setData(0, NodeKindRole, QStringLiteral("type"));
        // A kind without its numbering rule is listed all the same.
        for (const auto &k : db.query(QStringLiteral("SELECT n.ID, n.文件编号, n.文件名称, n.流程类型 FROM XZ文件名称 n"
                                                     " LEFT OUTER JOIN 编码规则 r ON n.文件编号 = r.编号"
                                                     " WHERE n.文件类型 = ? ORDER BY n.文件编号, n.ID"),
                                      {t.str(QStringLiteral("类型编号"))})) {
            auto *kind = new QTreeWidgetItem(type, {k.str(QStringLiteral("文件名称")) + QLatin1Char('(') + k.str(QStringLiteral("流程类型")) + QLatin1Char(')')});
            kind->setData(0, KindCodeRole, k.str(QStringLiteral("文件编号")));
            kind->setData(0, KindNameRole, k.str(QStringLiteral("文件名称")));
            kind->setData(0, NodeKindRole, QStringLiteral("kind"));
        }
    }
    // Only an explicit "否" hides the custom kind; a missing setting leaves it listed.
    const auto custom = db.queryOne(QStringLiteral("SELECT Value FROM SystemSetup WHERE Code = ?"), {QStringLiteral("自定义文件")});
    if (custom && custom->str(QStringLiteral("Value")) == QStringLiteral("否"))
        return;
    auto *type = new QTreeWidgetItem(tree, {QStringLiteral("自定义")});
    type->setData(0, NodeKindRole, QStringLiteral("type"));
    auto *kind = new QTreeWidgetItem(type, {QStringLiteral("自定义文件")});
    kind->setData(0, KindCodeRole, QStringLiteral("自定义文件"));
    kind->setData(0, KindNameRole, QString());
    kind->setData(0, NodeKindRole, QStringLiteral("kind"));
    type->setExpanded(true);
    // The custom kind becomes the current node, so PickedKindText returns its code right after
    // loading, before any click. Its name is empty, which makes the text the code followed by a
    // blank.
    tree->setCurrentItem(kind);
}

// No current node gives an empty text and a type node a lone blank. The kind check in
// BuildQueryCondition trims, so it refuses both.
QString PickedKindText(const QTreeWidget *tree)
{
    const QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return QString();
    return item->data(0, KindCodeRole).toString() + QLatin1Char(' ') + item->data(0, KindNameRole).toString();
}

// Unticked criteria leave their condition fields untouched. On a refusal the function returns at
// once, with the condition filled only as far as it got and the scope still unset.
BuiltQuery BuildQueryCondition(const QueryPanelState &p)
{
    BuiltQuery out;
    DocumentQueryCondition &c = out.condition;
    // Title, sender and number are tested untrimmed, so blanks count as text there; department and
    // kind are trimmed because a code is cut from them.
    if (p.titleTicked) {
        if (p.title.isEmpty()) {
            out.refusal = QStringLiteral("请输入标题");
            return out;
        }
        c.titleContains = p.title;
    }
    if (p.departmentTicked) {
        if (p.department.trimmed().isEmpty()) {
            out.refusal = QStringLiteral("请选择发件部门");
            return out;
        }
        c.department = codeOf(p.department);
    }
    if (p.senderTicked) {
        if (p.sender.isEmpty()) {
            out.refusal = QStringLiteral("请输入发件人姓名");
            return out;
        }
        c.senderNameContains = p.sender;
    }
    if (p.dateTicked) {
        c.sentFrom = p.from;
        c.sentTo = p.to;
    }
    if (p.kindTicked) {
        if (p.kind.trimmed().isEmpty()) {
            out.refusal = QStringLiteral("请选择文件类型");
            return out;
        }
        c.fileKind = codeOf(p.kind);
    }
    if (p.numberTicked) {
        if (p.number.isEmpty()) {
            out.refusal = QStringLiteral("请输入文件编号（可以是编号部分）");
            return out;
        }
        c.numberContains = p.number;
    }
    // State 0 asks for ended documents and 1 for running ones. Any other value, or a hidden state
    // choice, sets no restriction.
    if (p.flowStateShown && p.flowState == 0)
        c.ended = true;
    else if (p.flowStateShown && p.flowState == 1)
        c.ended = false;
    out.scope = queryScopeFromOption(p.scopeOption);
    return out;
}

} // namespace documents::routing
