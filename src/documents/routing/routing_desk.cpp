#include "routing_desk.h"

#include "routing_engine.h"
#include "routing_grids.h"
#include "routing_ops.h"
#include "routing_query.h"
#include "routing_steps.h"

#include "documents/core/handover.h"
#include "documents/core/routing_batch.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "platform/ui.h"
#include "platform/web/webbodyview.h"

#include <QListWidget>
#include <QTreeWidget>

namespace documents::routing {

namespace {

Approver approverOf(const DeskUser &u)
{
    return Approver{u.employeeNo, u.employeeName, u.posts};
}

RouteViewer viewerOf(const DeskUser &u)
{
    return RouteViewer{u.posts, u.employeeNo, SessionPostNo};
}

RouteViewer sessionViewer()
{
    try {
        const Approver a = Approver::fromSession(db::main());
        return RouteViewer{a.posts, a.jobNo, SessionPostNo};
    } catch (const std::exception &) {
        return RouteViewer{{}, SessionEmployeeNo, SessionPostNo};
    }
}

void showError(const std::exception &e)
{
    ui::MsgBox(RoutingErrorText(e), ui::vbOKOnly);
}

class RoutingDeskActions final : public DeskActions {
public:
    RoutingDeskActions() : m_standIn(MakeDeskActionsStandIn()) {}

    // ---- decisions ----------------------------------------------------------
    bool 审批同意(DeskHost &host, const OpenDocument &doc, const QString &opinion) override
    {
        return decide(host, doc, opinion, [](const db::Db &d, const Approver &a, const DecisionRequest &r) { return Approve(d, a, r); });
    }
    bool 审批不同意(DeskHost &host, const OpenDocument &doc, const QString &opinion) override
    {
        return decide(host, doc, opinion, [](const db::Db &d, const Approver &a, const DecisionRequest &r) { return Reject(d, a, r); });
    }
    bool 审阅结束处理(DeskHost &host, const OpenDocument &doc, const QString &reply) override
    {
        return decide(host, doc, reply, [](const db::Db &d, const Approver &a, const DecisionRequest &r) { return EndReview(d, a, r); });
    }
    void 正文修改内容保存(qint64 documentId, const QString &, const QString &body) override
    {
        try {
            SaveEditedBody(db::main(), documentId, body);
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    bool 保存意见(DeskHost &host, const OpenDocument &doc, const QString &opinion, const QString &heading) override
    {
        try {
            return SaveOpinion(db::main(), approverOf(host.deskUser()), doc.documentId, doc.record.流转情况ID, opinion, heading);
        } catch (const std::exception &e) {
            showError(e);
            return false;
        }
    }

    // ---- printing -----------------------------------------------------------
    void 生成审批结果页面(DeskHost &host, int view) override { m_standIn->生成审批结果页面(host, view); }
    void 打印正文(DeskHost &host, bool mainView) override { m_standIn->打印正文(host, mainView); }

    // ---- routing steps ------------------------------------------------------
    QString 序号赋值(const QString &flowKind, platform::FlexGrid *steps) override
    {
        if (flowKind != QStringLiteral("多级"))
            return QStringLiteral("0");
        if (!steps || steps->Rows() <= 1)
            return QStringLiteral("1");
        const QString first = steps->TextMatrix(steps->Rows() - 1, 0).section(QLatin1Char('-'), 0, 0);
        return QString::number(first.toInt() + 1);
    }
    void 添加审阅环节(DeskHost &host, const OpenDocument &doc, const AddStepRequest &step) override
    {
        AddStepsInput in;
        in.documentId = doc.documentId;
        in.posts = {StepPost{step.department, step.post}};
        in.auxiliary = step.auxiliary;
        in.mustReply = false;
        in.publicReview = step.publicReview;
        in.unifiedReply = step.unifiedReply;
        in.positionText = step.stepNumberText;
        addSteps(host, doc, in, 0);
    }
    void 添加自定义路径(DeskHost &host, const OpenDocument &doc, qint64 pathId, const QString &fromNumberText) override
    {
        AddStepsInput in;
        in.documentId = doc.documentId;
        in.positionText = fromNumberText;
        addSteps(host, doc, in, pathId <= 0 ? -1 : pathId);
    }
    void 删除审阅环节(DeskHost &host, const OpenDocument &doc, platform::FlexGrid *steps) override
    {
        if (!steps || steps->Rows() <= 1 || steps->Row() < 1)
            return;
        const int r = steps->Row();
        RouteStepRow row;
        row.post = steps->TextMatrix(r, 2);
        row.ended = steps->TextMatrix(r, 3);
        row.kind = steps->TextMatrix(r, 4);
        row.adder = steps->TextMatrix(r, steps->Cols() - 2);
        row.id = steps->TextMatrix(r, steps->Cols() - 1).toLongLong();
        row.fromPath = row.ended == QStringLiteral("还未流转");
        try {
            if (DeleteStep(db::main(), approverOf(host.deskUser()), doc.documentId, row))
                FillRouteStepsGrid(steps, RouteStepRows(db::main(), doc.documentId, viewerOf(host.deskUser())));
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 刷新自定义流转路径(QListWidget *paths, const QString &employeeNo) override
    {
        if (!paths)
            return;
        paths->clear();
        try {
            for (const auto &p : OwnCustomPaths(db::main(), employeeNo)) {
                auto *item = new QListWidgetItem(p.first, paths);
                item->setData(Qt::UserRole, p.second);
            }
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 刷新部门岗位树(QTreeWidget *tree) override { m_standIn->刷新部门岗位树(tree); }

    // ---- settings -----------------------------------------------------------
    bool 查询撤销设置() override
    {
        try {
            return WithdrawalRestricted(db::main());
        } catch (const std::exception &) {
            return false;
        }
    }
    bool 查询是否已经审批(qint64 documentId) override
    {
        try {
            return HasAnswers(db::main(), documentId);
        } catch (const std::exception &) {
            return false;
        }
    }

    // ---- query panel --------------------------------------------------------
    void 加载文件类型树(QTreeWidget *tree) override { LoadFileKindTree(db::main(), tree); }
    void 执行文件查询(DeskHost &host, const QueryPanelState &panel) override
    {
        const auto built = BuildQueryCondition(panel);
        if (!built.refusal.isEmpty()) {
            ui::MsgBox(built.refusal, ui::vbOKOnly);
            return;
        }
        if (built.scope)
            host.查询文件列表(*built.scope, built.condition);
    }

    // ---- attachments, pictures, related -------------------------------------
    void 保存修订附件(DeskHost &host, platform::FlexGrid *attachments) override { m_standIn->保存修订附件(host, attachments); }
    void 打开附件(DeskHost &host, const QString &attachmentId, bool revisionCopy) override
    {
        m_standIn->打开附件(host, attachmentId, revisionCopy);
    }
    void 下载文件图片(qint64 documentId, const QString &htmlTemplateFolder) override
    {
        try {
            const auto r = db::main().queryOne(QStringLiteral("SELECT 文件内容, 文件修改内容 FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
            QString body;
            if (r)
                body = BodyText(r->bytes(QStringLiteral("文件内容"))) + r->str(QStringLiteral("文件修改内容"));
            WriteDocumentPictures(db::main(), documentId, htmlTemplateFolder, body);
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 相关关联文件显示(DeskHost &host, const QString &documentId) override { m_standIn->相关关联文件显示(host, documentId); }

    // ---- grids ----------------------------------------------------------------
    void 流转环节列表(platform::FlexGrid *grid, qint64 documentId) override
    {
        try {
            FillRouteStepsGrid(grid, RouteStepRows(db::main(), documentId, sessionViewer()));
        } catch (const std::exception &e) {
            const db::Error *dbe = dynamic_cast<const db::Error *>(&e);
            ui::MsgBox((dbe ? dbe->number() : QStringLiteral("0")) + QLatin1Char(' ') + (dbe ? dbe->description() : QString::fromUtf8(e.what())),
                       ui::vbOKOnly);
        }
    }
    void 审批意见列表(platform::FlexGrid *grid, qint64 documentId, int sealStep, const DeskUser &user) override
    {
        fillReview(grid, documentId, ReviewGrid::Processing, user, sealStep == 1, true);
    }
    void 处理审批意见列表(platform::FlexGrid *grid, qint64 documentId, const DeskUser &user) override
    {
        fillReview(grid, documentId, ReviewGrid::ReadOnly, user, false, false);
    }
    void 相关处理审批意见列表(platform::FlexGrid *grid, qint64 documentId, const DeskUser &user) override
    {
        fillReview(grid, documentId, ReviewGrid::Related, user, false, false);
    }

    // ---- drafting from a document -------------------------------------------
    void 关联起草(qint64 documentId) override { OpenDraftingWindow({QStringLiteral("关联起草"), documentId, QStringLiteral("关联文件起草")}); }
    void 重新拟稿(qint64 documentId) override { OpenDraftingWindow({QStringLiteral("重新拟稿"), documentId, QStringLiteral("文件重新起草")}); }
    void 转发文件(qint64 documentId) override { OpenDraftingWindow({QStringLiteral("转发文件"), documentId, QStringLiteral("文件转(下)发")}); }

    // ---- list grids -----------------------------------------------------------
    void gridClick(DeskHost &host, DeskGrid grid, int row, int col) override
    {
        if (grid != DeskGrid::DraftFiles) {
            m_standIn->gridClick(host, grid, row, col);
            return;
        }
        const DeskFileRecord *rec = host.listRecord(grid, host.listRecordIndex(grid, row));
        if (!rec)
            return;
        const qint64 id = rec->UniqueID;
        try {
            switch (col) {
            case 7:
                OpenDraftingWindow({QStringLiteral("草稿"), id, QStringLiteral("文件起草")});
                break;
            case 8:
                if (SendDraftFromDesk(db::main(), id).sent) {
                    host.发件箱刷新();
                    host.草稿箱刷新();
                }
                break;
            case 9:
                if (DeleteDraft(db::main(), id))
                    host.草稿箱刷新();
                break;
            default:
                break;
            }
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void gridDoubleClick(DeskHost &host, DeskGrid grid, int row, int col) override
    {
        if (grid == DeskGrid::DraftFiles) {
            const DeskFileRecord *rec = host.listRecord(grid, host.listRecordIndex(grid, row));
            if (rec)
                OpenDraftingWindow({QStringLiteral("草稿"), rec->UniqueID, QStringLiteral("文件起草")});
            return;
        }
        m_standIn->gridDoubleClick(host, grid, row, col);
    }
    void 文件撤回(DeskHost &host) override { m_standIn->文件撤回(host); }
    void 重新审阅(DeskHost &host) override { m_standIn->重新审阅(host); }
    void Label5_Click(DeskHost &host, int index) override { m_standIn->Label5_Click(host, index); }

private:
    using Decide = std::function<Outcome(const db::Db &, const Approver &, const DecisionRequest &)>;

    bool decide(DeskHost &host, const OpenDocument &doc, const QString &opinion, const Decide &fn)
    {
        DecisionRequest r;
        r.documentId = doc.documentId;
        r.routingRowId = doc.record.流转情况ID;
        r.opinion = opinion;
        r.askLookBack = doc.askLookBack;
        if (doc.record.盖章环节 != 0) {
            // Stamping takes the live body of the view (typed values included).
            const DeskViewParts parts = host.viewParts(DeskView::Main);
            if (IsHtmlBody(doc.bodyKind) && parts.web)
                r.liveBody = parts.web->BodyHtml();
            else if (!IsHtmlBody(doc.bodyKind) && parts.rtf)
                r.liveBody = parts.rtf->TextRTF();
        }
        try {
            if (fn(db::main(), approverOf(host.deskUser()), r) != Outcome::Done)
                return false;
        } catch (const std::exception &e) {
            showError(e);
            return false;
        }
        host.文件审批结束处理(doc.listKind, doc.index);
        return true;
    }

    void addSteps(DeskHost &host, const OpenDocument &doc, AddStepsInput in, qint64 pathId)
    {
        const Approver user = approverOf(host.deskUser());
        try {
            const bool added = pathId == 0 ? AddSteps(db::main(), user, in)
                                           : InsertCustomPath(db::main(), user, in, pathId < 0 ? 0 : pathId);
            if (!added)
                return;
            const DeskViewParts parts = host.viewParts(DeskView::Main);
            FillRouteStepsGrid(parts.steps, RouteStepRows(db::main(), doc.documentId, viewerOf(host.deskUser())));
            fillReview(parts.reviewStatus, doc.documentId, ReviewGrid::Processing, host.deskUser(), false, true);
        } catch (const std::exception &e) {
            showError(e);
        }
    }

    void fillReview(platform::FlexGrid *grid, qint64 documentId, ReviewGrid kind, const DeskUser &user, bool sealFlag, bool colour)
    {
        try {
            FillReviewStatusGrid(grid, ReviewStatusRows(db::main(), documentId, kind, viewerOf(user), sealFlag), colour);
        } catch (const std::exception &e) {
            showError(e);
        }
    }

    std::unique_ptr<DeskActions> m_standIn;
};

} // namespace

std::unique_ptr<DeskActions> MakeRoutingDeskActions() { return std::make_unique<RoutingDeskActions>(); }

void RegisterRoutingScreens() { SetDeskActions(MakeRoutingDeskActions()); }

} // namespace documents::routing
