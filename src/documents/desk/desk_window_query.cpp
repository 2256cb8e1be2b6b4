// The desk's query panel (scope, result pages) and the opinion-font panel.
#include "desk_util.h"
#include "desk_window.h"

#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace documents::desk {

DeskScope scopeOf(const QStringList &posts);
QPixmap paperClip();

namespace {

struct QueryLayout {
    QStringList headers;
    int titleColumn;
    int firstLink;
};

QueryLayout queryLayout(QueryScope s)
{
    const QString op = u("操作");
    switch (s) {
    case QueryScope::Desk:
        return {{u("序"), QString(), u("类别"), u("编号"), u("标题"), u("发送时间"), u("拟稿部门"), u("拟稿岗位"), u("拟稿人"),
                 u("有效日期"), op, QString()}, 4, 10};
    case QueryScope::Outbox:
        return {{u("序"), QString(), u("类别"), u("状态"), u("编号"), u("标题"), u("发送时间"), u("有效日期"), op, op, op, op,
                 QString()}, 5, 8};
    case QueryScope::Cabinet:
        return {{u("序"), QString(), u("类别"), u("状态"), u("编号"), u("标题"), u("发送时间"), u("拟稿部门"), u("拟稿岗位"),
                 u("拟稿人"), u("有效日期"), op, op, QString()}, 5, 11};
    case QueryScope::Drafts:
        return {{u("序"), QString(), u("类别"), u("编号"), u("标题"), u("拟稿时间"), u("有效日期"), op, op, op, QString()}, 4, 7};
    }
    return {};
}

QString queryState(const DeskFileRecord &r)
{
    if (r.撤销)
        return u("文件撤销");
    if (r.是否结束)
        return r.审批文件 ? (r.是否同意 ? u("【审批同意】") : u("【审批不同意】")) : u("【流转结束】");
    return u("流转中");
}

// The cells after columns 0 to 2 of a query row.
QStringList queryCells(QueryScope s, const DeskFileRecord &r)
{
    const bool ended = r.是否结束 != 0;
    const bool withdrawn = r.撤销 != 0;
    switch (s) {
    case QueryScope::Desk: {
        QString action = withdrawn ? u("查看") : r.盖章环节 ? u("盖章") : (r.审批文件 && r.是否主送) ? u("审批") : u("阅处");
        return {r.编号, r.文件标题, FormatDateTime(r.发送日期), r.发件部门, r.发件岗位, r.发件人, FormatDate(r.到期日期), action};
    }
    case QueryScope::Outbox:
        // A withdrawn document offers only 查看 and 重新起草.
        return {queryState(r), r.编号, r.文件标题, FormatDateTime(r.发送日期), FormatDate(r.到期日期), u("查看"),
                (ended && !withdrawn && queryState(r) != u("【审批不同意】")) ? u("转(下)发") : QString(),
                (ended && !withdrawn) ? u("关联起草") : QString(), (ended || withdrawn) ? u("重新起草") : QString()};
    case QueryScope::Cabinet:
        return {queryState(r), r.编号, r.文件标题, FormatDateTime(r.发送日期), r.发件部门, r.发件岗位, r.发件人,
                FormatDate(r.到期日期), u("查看"), (ended && !withdrawn) ? u("关联起草") : QString()};
    case QueryScope::Drafts:
        return {r.编号, r.文件标题, FormatDate(r.拟稿日期), FormatDate(r.到期日期), u("编辑"), u("发送"), u("删除")};
    }
    return {};
}
} // namespace

void frmXZTavrin::setQueryLayout(QueryScope scope)
{
    m_queryLayout = scope;
    platform::FlexGrid *g = m_grids[int(DeskList::Query)];
    const QueryLayout l = queryLayout(scope);
    g->setRows(1);
    g->setCols(int(l.headers.size()));
    int others = 0;
    for (int c = 0; c < l.headers.size(); ++c) {
        g->setTextMatrix(0, c, l.headers[c]);
        g->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
        const QString &h = l.headers[c];
        const int w = c == 0 ? 500 : c == 1 ? 300 : h == u("操作") ? 800 : h.contains(u("时间")) ? 2150 : h == u("状态") ? 1500 : h == u("编号") ? 1700 : 1300;
        if (c != l.titleColumn && c != l.headers.size() - 1) {
            g->setColWidth(c, w);
            others += w;
        }
    }
    g->setColWidth(int(l.headers.size()) - 1, 0);
    g->setColWidth(l.titleColumn, TitleColumnWidth(platform::PixelsToTwipsX(g->width()), others));
}

void frmXZTavrin::Option1_Click(int index)
{
    const auto scope = queryScopeFromOption(index);
    if (!scope)
        return;
    QWidget *flow = m_panels[QStringLiteral("Picture20")];
    flow->hide();
    m_check7[1]->setEnabled(true);
    m_text25[1]->setEnabled(true);
    m_command39->setEnabled(true);
    m_check7[2]->setEnabled(false);
    m_check7[3]->setEnabled(true);
    for (int i = 0; i < 5; ++i)
        m_check7[i]->setChecked(false);
    switch (*scope) {
    case QueryScope::Desk: m_check7[2]->setEnabled(true); break;
    case QueryScope::Outbox:
        flow->show();
        m_check7[1]->setEnabled(false);
        m_text25[1]->setEnabled(false);
        m_command39->setEnabled(false);
        break;
    case QueryScope::Cabinet:
        flow->show();
        m_check7[2]->setEnabled(true);
        break;
    case QueryScope::Drafts:
        m_check7[1]->setEnabled(false);
        m_text25[1]->setEnabled(false);
        m_command39->setEnabled(false);
        m_check7[3]->setEnabled(false);
        break;
    }
    // A scope change clears the result: no page is drawn in another layout.
    m_lists[int(DeskList::Query)].clear();
    m_pagers[int(DeskList::Query)] = {};
    m_pageLabels[int(DeskList::Query)]->setText(m_pagers[int(DeskList::Query)].label());
    setQueryLayout(*scope);
}

// ---- The criteria picker --------------------------------------------------------

namespace {
// The kind tree's nodes carry the kind code and name in their first two
// user roles (a type node carries neither).
QString pickedKind(const QTreeWidgetItem *node)
{
    return node->data(0, Qt::UserRole).toString() + QLatin1Char(' ') + node->data(0, Qt::UserRole + 1).toString();
}
} // namespace

QString frmXZTavrin::pickerMode() const { return m_labels[110]->property("Tag").toString(); }

void frmXZTavrin::Command1_Click()
{
    // The picker's right edge meets the pressed button's left edge; its top
    // stays.
    const QPoint at = m_command1->mapTo(m_picture17->parentWidget(), QPoint(0, 0));
    m_picture17->move(at.x() - m_picture17->width(), m_picture17->y());
    m_labels[110]->setText(u("文件类型"));
    m_labels[110]->setProperty("Tag", u("W"));
    m_treeView1->show();
    m_treeView1->raise();
    m_treeView3->hide();
    showPanel(m_picture17);
}

void frmXZTavrin::Command39_Click()
{
    const QPoint at = m_command39->mapTo(m_picture17->parentWidget(), QPoint(0, 0));
    m_picture17->move(at.x() - m_picture17->width(), m_picture17->y());
    m_labels[110]->setText(u("发件部门"));
    m_labels[110]->setProperty("Tag", u("B"));
    m_treeView3->show();
    m_treeView3->raise();
    m_treeView1->hide();
    showPanel(m_picture17);
}

void frmXZTavrin::Command42_Click()
{
    if (pickerMode() == u("B")) {
        if (const QTreeWidgetItem *node = m_treeView3->currentItem()) {
            m_text25[1]->setText(node->text(0));
            hidePanel(m_picture17);
        }
        return;
    }
    if (const QTreeWidgetItem *node = m_treeView1->currentItem()) {
        m_text25[3]->setText(pickedKind(node));
        hidePanel(m_picture17);
    }
}

void frmXZTavrin::Command43_Click() { hidePanel(m_picture17); }

QueryPanelState frmXZTavrin::queryPanelState() const
{
    QueryPanelState s;
    s.scopeOption = -1;
    for (int i = 0; i < 4; ++i)
        if (m_option1[i]->isChecked()) {
            s.scopeOption = i;
            break;
        }
    s.titleTicked = m_check7[0]->isChecked();
    s.title = m_text25[0]->text();
    s.departmentTicked = m_check7[1]->isChecked() && m_check7[1]->isEnabled();
    s.department = m_text25[1]->text();
    s.senderTicked = m_check7[2]->isChecked() && m_check7[2]->isEnabled();
    s.sender = m_text25[2]->text();
    s.dateTicked = m_check7[3]->isChecked() && m_check7[3]->isEnabled();
    s.from = m_dtPicker[0]->date();
    s.to = m_dtPicker[1]->date();
    s.kindTicked = m_check7[4]->isChecked();
    s.kind = m_text25[3]->text();
    s.numberTicked = m_check7[5]->isChecked();
    s.number = m_text25[4]->text();
    s.flowStateShown = m_panels[QStringLiteral("Picture20")]->isVisibleTo(m_panels[QStringLiteral("Picture16")]);
    s.flowState = m_option2[0]->isChecked() ? 0 : m_option2[1]->isChecked() ? 1 : 2;
    return s;
}

void frmXZTavrin::查询文件列表(QueryScope scope, const DocumentQueryCondition &condition)
{
    DeskFileList rows;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
        rows = QueryDocuments(database(), scope, scopeOf(m_posts), condition);
    }
    if (scope != m_queryLayout)
        setQueryLayout(scope);
    m_queryScopeTag = queryScopeWord(scope);
    applyList(DeskList::Query, std::move(rows));
    hidePanel(m_panels[QStringLiteral("Picture16")]);
}

void frmXZTavrin::查询列表(int page)
{
    platform::FlexGrid *g = m_grids[int(DeskList::Query)];
    const DeskFileList &rows = m_lists[int(DeskList::Query)];
    const auto scope = queryScopeFromWord(m_queryScopeTag).value_or(m_queryLayout);
    const QueryLayout l = queryLayout(scope);
    if (g->Cols() != l.headers.size())
        setQueryLayout(scope);
    const int size = pageSizeOf(DeskList::Query);
    static const QPixmap clip = paperClip();
    // The paper clip of the page's documents that have attachments: asked
    // for the rows shown, not for the whole result. A page turned or redrawn
    // while the server cannot answer shows its rows without clips.
    const int first = PageStart(page, size);
    const int end = int(qMin<qsizetype>(rows.size(), qsizetype(first) + size));
    QList<qint32> shown;
    for (int j = first; j < end; ++j)
        shown << rows[j].UniqueID;
    QSet<qint32> attached;
    guarded([&] { attached = AttachedDocuments(database(), shown); }, true);
    g->setVisible(false);
    g->setRows(1);
    const int key = int(l.headers.size()) - 1;
    for (int j = first; j < end; ++j) {
        const DeskFileRecord &r = rows[j];
        const int row = g->Rows();
        g->setRows(row + 1);
        g->setTextMatrix(row, 0, QString::number(j + 1));
        g->setTextMatrix(row, 2, r.文件类型);
        const QStringList cells = queryCells(scope, r);
        for (int c = 0; c < cells.size(); ++c)
            g->setTextMatrix(row, 3 + c, cells[c]);
        g->setTextMatrix(row, key, QString::number(r.UniqueID));
        if (attached.contains(r.UniqueID))
            g->setCellPicture(row, 1, clip);
        const bool plainAction = scope == QueryScope::Desk && r.撤销;
        for (int c = l.firstLink; c < key; ++c) {
            if (plainAction)
                continue;
            g->setCellForeColor(row, c, QColor(0, 0, 255));
            QFont f = g->cellFont(row, c);
            f.setUnderline(true);
            g->setCellFont(row, c, f);
        }
        if ((scope == QueryScope::Outbox || scope == QueryScope::Cabinet) && r.撤销)
            g->setCellForeColor(row, 3, QColor(255, 0, 0));
        if (row % 2 == 0)
            for (int c = 1; c <= key - 2; ++c)
                g->setCellBackColor(row, c, QColor(231, 252, 254));
    }
    g->setVisible(true);
}

// ---- Opinion font ------------------------------------------------------------------

void frmXZTavrin::读取字体设置()
{
    const auto f = ReadOpinionFont(m_programFolder);
    if (!f)
        return; // no file, or a damaged one: the design font stays
    m_text24->setText(f->name);
    m_text16->setText(f->size);
    m_label3Tags[0] = f->bold;
    m_label3Tags[1] = f->italic;
    m_label3[2]->setFont(f->font());
    m_label3[2]->setText(u("您现在使用的字体为："));
    m_label3[3]->setText(f->description());
    字体设置();
}

void frmXZTavrin::字体设置()
{
    const OpinionFont f{m_text24->text(), m_text16->text(), m_label3Tags[0], m_label3Tags[1]};
    m_text1->setFont(f.font());
    m_text9->setFont(f.font());
}

void frmXZTavrin::Command35_Click()
{
    OpinionFont current{m_text24->text(), m_text16->text(), m_label3Tags[0], m_label3Tags[1]};
    const auto chosen = ui::dialogs().chooseFont(current.font());
    const QFont f = chosen.value_or(current.font());
    m_text24->setText(f.family());
    m_text16->setText(QString::number(f.pointSizeF()));
    m_label3Tags[0] = f.bold() ? u("True") : u("False");
    m_label3Tags[1] = f.italic() ? u("True") : u("False");
    m_label3[2]->setFont(f);
    m_label3[2]->setText(u("您现在使用的字体为："));
    m_label3[3]->setText(OpinionFont{m_text24->text(), m_text16->text(), m_label3Tags[0], m_label3Tags[1]}.description());
}

void frmXZTavrin::Command36_Click()
{
    if (!WriteOpinionFont(m_programFolder, {m_text24->text(), m_text16->text(), m_label3Tags[0], m_label3Tags[1]}))
        ui::MsgBox(u("字体设置未能保存"), ui::vbOKOnly | ui::vbExclamation, u("提示"));
    字体设置();
    hidePanel(m_panels[QStringLiteral("Picture7")]);
}

void frmXZTavrin::Command37_Click() { hidePanel(m_panels[QStringLiteral("Picture7")]); }

} // namespace documents::desk
