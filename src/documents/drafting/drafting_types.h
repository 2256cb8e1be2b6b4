// What the drafting window and its modules pass between them: a document
// kind's settings, one step of the planned routing path and the header of a
// draft. Field names follow the window's own (文件名称设置记录,
// 流转路径环节记录).
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace db {
class Db;
}

namespace documents::drafting {

// The settings of one document kind (文件名称设置记录): what numbering and
// sending need of the kind and its numbering rule.
struct KindSettings {
    qint64 kindId = 0;            // XZ文件名称.ID (0 for the custom kind)
    QString 文件名称;
    bool 是否通知 = false;
    bool 是否公告 = false;
    QString 印章名称;
    QString 文头;
    bool 是否部门简称 = false;
    bool 是否含年 = false;
    bool 是否含月 = false;
    int 流水号位数 = 6;
    QString 文件编号;
    bool 审批文件 = false;
    QString 流程类型;             // "多级", "单级" or empty
    bool hasNumberingRule = true; // false: the kind has no 编码规则 row
    bool isCustom() const { return 文件编号 == QStringLiteral("自定义文件"); }
};

// The custom kind ("自定义文件") that every department may draft.
KindSettings CustomKind();

// One step of the planned routing path (流转路径环节记录).
struct PathStep {
    QString 顺序;
    QString 部门;
    QString 职能部门名称;
    QString 岗位;     // "Z" while a department-head step has no post
    QString 岗位名称;
    QString 姓名;
    int 是否主送 = 0;
    int 部门主管审批 = 0;
    QString 英文名;
    int 显示收件人 = 0;
};

inline const QString UnresolvedHeadPost = QStringLiteral("Z");

// The department code of a list entry "code name" (the text before the first
// blank; the whole text when it has none).
QString CodeOfEntry(const QString &entry);
// The name of a list entry: the text after the first blank up to the next.
QString NameOfEntry(const QString &entry);

// Inserts rows into `table` (its `columns` listed as in SQL) a hundred rows
// to a statement, each row's values bound in column order: a path of many
// steps costs a few round trips, not one per step. Nothing for no rows.
void InsertRows(const db::Db &db, const QString &table, const QString &columns, const QList<QVariantList> &rows);

} // namespace documents::drafting
