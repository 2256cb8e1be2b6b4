/*
 * Carries out what the user does on the document desk: decisions, printing, step editing,
 * attachments, queries and the links of the list grids. The host window passes itself, the open
 * document or a grid to one RoutingDeskActions object, which calls the routing functions on the
 * main database and then tells the host which views and lists to refresh. A few members keep state
 * between calls: a printing lock, and the row and source that the result-change panel needs.
 * 修改审批结果 therefore has to run before Label5_Click can store a change.
 */
#include "routing_desk.h"

#include "routing_attachments.h"
#include "routing_engine.h"
#include "routing_grids.h"
#include "routing_open.h"
#include "routing_picker.h"
#include "routing_print.h"
#include "routing_ops.h"
#include "routing_query.h"
#include "routing_steps.h"

#include "documents/core/handover.h"
#include "documents/core/routing_batch.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/storedfile.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "platform/ui.h"
#include "platform/web/webbodyview.h"
#include "richtext/rtf2html.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace documents::routing {

namespace {

Approver approverOf(const DeskUser &u)
{
    return Approver{u.employeeNo, u.employeeName, u.posts};
}

// The posts and employee number come from the given user, but the post number is the session's
// current one.
RouteViewer viewerOf(const DeskUser &u)
{
    return RouteViewer{u.posts, u.employeeNo, SessionPostNo};
}

// For calls that bring no DeskUser. When the approver cannot be read from the database, the viewer
// falls back to the session's numbers with an empty post list, so a grid can still be filled.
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
    ShowRoutingFailure(RoutingErrorText(e));
}

// One instance serves the desk across calls, so whatever a method leaves in the members is seen by
// the next one.
class RoutingDeskActions final : public DeskActions {
public:
    RoutingDeskActions() : m_standIn(MakeDeskActionsStandIn()) {}

    // ---- decisions ----------------------------------------------------------
    bool 审批同意(DeskHost &host, const OpenDocument &doc, const QString &opinion) override
    {
        // The three decisions differ only in the engine function handed to decide, which does the
        // request, the error handling and the closing step for them all.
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
            // Needs the routing row's id from the open record as well as the document's id, since
            // the opinion belongs to one step. The result is the callee's; a thrown failure is
            // shown and answers false.
            return SaveOpinion(db::main(), approverOf(host.deskUser()), doc.documentId, doc.record.流转情况ID, opinion, heading);
        } catch (const std::exception &e) {
            showError(e);
            return false;
        }
    }

    // ---- printing -----------------------------------------------------------
    void 生成审批结果页面(DeskHost &host, int mode) override
    {
        // A second print while a page is being built is ignored.
        if (m_printing || (mode != 0 && mode != 1 && mode != 2 && mode != 4))
            return;
        // Resets the lock on every way out, including an early return or an exception, so one
        // failed print does not block the next.
        QScopedValueRollback<bool> busy(m_printing, true);
        // Counts how far the work has come, for the error message only: 1 settings and view, 2
        // page text, 3 template filled, 4 file written, 5 page loaded.
        int stage = 1;
        try {
            host.showPrintPreview(true);
            const PrintMode pm = PrintMode(mode);
            // Mode 0 prints the main view and mode 2 the related one; modes 1 and 4 both print the
            // processed view and differ later, in what goes onto the page.
            const DeskView view = mode == 0 ? DeskView::Main : mode == 2 ? DeskView::Related : DeskView::Processed;
            const DeskViewParts parts = host.viewParts(view);
            const db::Db &d = db::main();
            const QString templ = OpinionTemplate(d);
            const bool reviewerLines = PrintReviewerLines(d);
            stage = 2;
            const QList<OpinionLine> lines = OpinionLines(parts.reviewStatus);
            QString page;
            // A stored template wins over the built-in page. Only the built-in page needs the
            // view's body and the approval status.
            if (!templ.isEmpty()) {
                page = FillOpinionTemplate(d, parts.documentId, templ, lines, pm, reviewerLines, host.deskUser().employeeName);
                stage = 3;
            } else {
                // Mode 4 passes an empty status, which also spares the database read.
                const QString status = mode == 4 ? QString() : ApprovalStatusText(d, parts.documentId);
                page = BuildResultPage(bodyHtmlOf(parts), lines, pm, status);
            }
            const QString folder = QDir(host.programFolder()).filePath(QStringLiteral("HTMLTemplate"));
            QDir().mkpath(folder);
            const QString file = QDir(folder).filePath(QStringLiteral("RTFToHtml.Html"));
            if (!platform::WebBodyView::writeWorkingFile(file, page))
                throw std::runtime_error(QStringLiteral("无法写入文件：%1").arg(file).toStdString());
            stage = 4;
            // Without a preview the page file is still written and only the display is left out.
            // The wait lets the page finish loading before the method goes on.
            if (platform::WebBodyView *preview = host.printPreview()) {
                preview->Navigate(file);
                preview->waitLoaded();
            }
            stage = 5;
            host.showPrintPreview(true);
        } catch (const std::exception &e) {
            const db::Error *dbe = dynamic_cast<const db::Error *>(&e);
            const QString description = dbe ? dbe->description() : QString::fromUtf8(e.what());
            // The detail text is stage, error number in brackets and description. If the page file
            // cannot be written after a template was filled, it begins "3(0)无法写入文件：", since stage
            // 4 is set only after the write and a non-database error has the number 0.
            ui::MsgBox(db::ErrorBoxText(description, QString::number(stage) + QLatin1Char('(')
                                                         + (dbe ? dbe->number() : QStringLiteral("0")) + QLatin1Char(')') + description),
                       ui::vbOKOnly);
        }
    }
    void 打印正文(DeskHost &host, bool mainView) override
    {
        if (m_printing)
            return;
        QScopedValueRollback<bool> busy(m_printing, true);
        try {
            // Only the main and the processed view can be printed this way; the related view has
            // no entry here.
            const DeskViewParts parts = host.viewParts(mainView ? DeskView::Main : DeskView::Processed);
            const QString temp = workFolder(host);
            QDir().mkpath(temp);
            // Printed without a printer, the PDF goes where the user finds it.
            const QString pdf = platform::NewDocumentPath(QStringLiteral("正文.pdf"));
            // An HTML body is printed straight from its live view. Any other kind is converted
            // from RTF into the working file and goes through the preview, so it needs one.
            if (IsHtmlBody(parts.bodyKind) && parts.web) {
                PrintOrPdf(parts.web, pdf);
                return;
            }
            if (!parts.rtf)
                return;
            const QString file = QDir(temp).filePath(QStringLiteral("RTFToHtml.Html"));
            if (!platform::WebBodyView::writeWorkingFile(file, richtext::ConvertRtfToHtml(parts.rtf->TextRTF())))
                throw std::runtime_error(QStringLiteral("无法写入文件：%1").arg(file).toStdString());
            platform::WebBodyView *preview = host.printPreview();
            if (!preview)
                return;
            preview->Navigate(file);
            PrintOrPdf(preview, pdf);
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 打印页面(DeskHost &host) override
    {
        if (m_printing)
            return;
        QScopedValueRollback<bool> busy(m_printing, true);
        // Prints what the preview holds at that moment and builds nothing itself, so the page must
        // have been produced before.
        PrintOrPdf(host.printPreview(), platform::NewDocumentPath(QStringLiteral("审批结果.pdf")));
    }

    // ---- routing steps ------------------------------------------------------
    QString 序号赋值(const QString &flowKind, platform::FlexGrid *steps) override
    {
        // Only the "多级" kind numbers its steps; any other kind gives "0".
        if (flowKind != QStringLiteral("多级"))
            return QStringLiteral("0");
        // Row 0 is the header, so a grid of one row has no steps yet and numbering starts at 1.
        if (!steps || steps->Rows() <= 1)
            return QStringLiteral("1");
        // The part before the first "-" of the last row counts: "3-2" gives 3 and so the next
        // number "4". Text that is no number reads as 0 and gives "1".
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
        // Path id 0 tells addSteps to use the posts in `in` instead of a stored path.
        addSteps(host, doc, in, 0);
    }
    void 添加自定义路径(DeskHost &host, const OpenDocument &doc, qint64 pathId, const QString &fromNumberText) override
    {
        AddStepsInput in;
        in.documentId = doc.documentId;
        in.positionText = fromNumberText;
        // 0 is taken by the call for single steps, so a missing path id travels as -1; addSteps
        // turns it back into 0 for InsertCustomPath.
        addSteps(host, doc, in, pathId <= 0 ? -1 : pathId);
    }
    void 删除审阅环节(DeskHost &host, const OpenDocument &doc, platform::FlexGrid *steps) override
    {
        // Row 0 is the header and cannot be deleted, so a current row below 1 means that no step
        // is chosen.
        if (!steps || steps->Rows() <= 1 || steps->Row() < 1)
            return;
        const int r = steps->Row();
        RouteStepRow row;
        row.post = steps->TextMatrix(r, 2);
        row.ended = steps->TextMatrix(r, 3);
        row.kind = steps->TextMatrix(r, 4);
        // Counted from the right-hand edge: the last column holds the step's id and the one before
        // it who added it.
        row.adder = steps->TextMatrix(r, steps->Cols() - 2);
        row.id = steps->TextMatrix(r, steps->Cols() - 1).toLongLong();
        // Derived from the displayed state text, so this literal must match what the grid is
        // filled with.
        row.fromPath = row.ended == QStringLiteral("还未流转");
        try {
            // The grid is read anew only after a real deletion; otherwise it keeps its rows and
            // selection.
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
        // Cleared before the read, so a failed read leaves an empty list rather than old entries.
        paths->clear();
        try {
            for (const auto &p : OwnCustomPaths(db::main(), employeeNo)) {
                auto *item = new QListWidgetItem(p.first, paths);
                // The path's id rides on the item, so the choice does not depend on the name,
                // which may occur twice.
                item->setData(Qt::UserRole, p.second);
            }
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 刷新部门岗位树(QTreeWidget *tree) override
    {
        try {
            FillPostPicker(db::main(), tree);
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 显示部门岗位树(QTreeWidget *tree, QLineEdit *postBox) override { TogglePostPicker(tree, postBox); }

    // ---- settings -----------------------------------------------------------
    bool 查询撤销设置() override
    {
        // A failed read shows no message here and answers false.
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
        // A refusal text comes first and stops the query. With neither a refusal nor a scope
        // nothing happens, because the host needs a scope to fill its list.
        if (!built.refusal.isEmpty()) {
            ui::MsgBox(built.refusal, ui::vbOKOnly);
            return;
        }
        if (built.scope)
            host.查询文件列表(*built.scope, built.condition);
    }

    // ---- attachments, pictures, related -------------------------------------
    void 保存修订附件(DeskHost &host, platform::FlexGrid *attachments) override
    {
        try {
            // Uses the same work folder as 打开附件, which is where the edited copies lie.
            StoreRevisionCopies(db::main(), attachments, workFolder(host));
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 打开附件(DeskHost &host, const QString &attachmentId, bool revisionCopy) override
    {
        bool ok = false;
        // The id arrives as text: " 12 " is read as 12, while "", "abc" and "0" are dropped
        // without a message.
        const qint64 id = attachmentId.trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            return;
        try {
            // The server's clock, not the workstation's, gives the time stamp that an ordinary
            // attachment is named by.
            OpenAttachment(db::main(), id, revisionCopy, workFolder(host), common::ServerDateTime(db::main()));
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 下载文件图片(qint64 documentId, const QString &htmlTemplateFolder) override
    {
        try {
            const auto r = db::main().queryOne(QStringLiteral("SELECT 文件内容, 文件修改内容 FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
            QString body;
            // The stored body and the later edited text are joined, so both are handed on for the
            // pictures. With no such record the body stays empty and the call is still made.
            if (r)
                body = BodyText(r->bytes(QStringLiteral("文件内容"))) + r->str(QStringLiteral("文件修改内容"));
            WriteDocumentPictures(db::main(), documentId, htmlTemplateFolder, body);
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void 相关关联文件显示(DeskHost &host, const QString &documentId) override
    {
        bool ok = false;
        const qint64 id = documentId.trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            return;
        try {
            const auto d = ReadRelatedDocument(db::main(), id);
            if (!d)
                return;
            // The position in this array is the header box's index. Boxes 3 and 4 have no value
            // here, so the loop passes over them and leaves their contents alone.
            const QString boxes[] = {d->文件标题, d->编号, d->发送日期, QString(), QString(), d->紧急程度, d->流转类型};
            for (int i = 0; i < 7; ++i)
                if (i != 3 && i != 4)
                    host.setViewHeader(DeskView::Related, i, boxes[i]);
            host.setRelatedLink(DeskView::Related, d->关联文件ID);
            host.相关处理文件显示(id, d->模板类型);
            // Shown last, once header, link and contents have been set.
            host.showView(DeskView::Related, true);
        } catch (const std::exception &e) {
            showError(e);
        }
    }

    // ---- grids ----------------------------------------------------------------
    void 流转环节列表(platform::FlexGrid *grid, qint64 documentId) override
    {
        try {
            // The call brings no user, so what may be seen is worked out from the session.
            FillRouteStepsGrid(grid, RouteStepRows(db::main(), documentId, sessionViewer()));
        } catch (const std::exception &e) {
            const db::Error *dbe = dynamic_cast<const db::Error *>(&e);
            const QString description = dbe ? dbe->description() : QString::fromUtf8(e.what());
            ui::MsgBox(db::ErrorBoxText(description, (dbe ? dbe->number() : QStringLiteral("0")) + QLatin1Char(' ') + description),
                       ui::vbOKOnly);
        }
    }
    void 审批意见列表(platform::FlexGrid *grid, qint64 documentId, int sealStep, const DeskUser &user) override
    {
        // Only this grid gets colours and can carry the seal flag, which is set for a sealStep of
        // exactly 1. The two read-only variants below pass false for both.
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
        // A grid row is first translated into a record index, as the two need not agree. A row
        // with no record behind it, such as a header, ends the click.
        const int index = host.listRecordIndex(grid, row);
        const DeskFileRecord *rec = host.listRecord(grid, index);
        if (!rec)
            return;
        const std::optional<QueryScope> scope = grid == DeskGrid::QueryFiles ? host.queryListScope() : std::nullopt;
        // Copied because the actions below refresh the lists, after which the pointer into them
        // may no longer hold.
        const DeskFileRecord entry = *rec;
        const qint64 id = entry.UniqueID;
        // The query list keeps no empty link cells apart: forwarding and
        // related drafting apply to an ended document that was not withdrawn.
        const bool endedHere = grid != DeskGrid::QueryFiles || (entry.是否结束 && !entry.撤销);
        try {
            // The meaning of a column depends on the grid and, in the query list, on which scope
            // is being shown.
            switch (LinkOfColumn(grid, scope, col)) {
            // Desk documents found by a query open through the host, as on the desk itself;
            // everything else takes the double-click path below.
            case ListLink::Open:
                if (grid == DeskGrid::QueryFiles && scope == QueryScope::Desk)
                    host.deskDoubleClick(grid, row, col);
                else
                    gridDoubleClick(host, grid, row, col);
                break;
            case ListLink::Forward:
                if (endedHere)
                    转发文件(id);
                break;
            case ListLink::RelatedDraft:
                if (endedHere)
                    关联起草(id);
                break;
            case ListLink::Redraft:
                // Looser than endedHere: in the query list a document must have ended, but a
                // withdrawn one may still be redrafted.
                if (grid != DeskGrid::QueryFiles || entry.是否结束)
                    重新拟稿(id);
                break;
            case ListLink::SendDraft:
                // The lists are refreshed only after a successful send, the outbox too because the
                // draft moves there.
                if (host.发送草稿(*this, id, grid == DeskGrid::DraftFiles ? QStringLiteral("草稿箱") : QStringLiteral("文件查询"), index)) {
                    host.发件箱刷新();
                    host.草稿箱刷新();
                    if (grid == DeskGrid::QueryFiles)
                        host.Label1_Click(106);
                }
                break;
            case ListLink::DeleteDraft:
                // Nothing is refreshed when the deletion did not take place.
                if (DeleteDraft(db::main(), id)) {
                    host.草稿箱刷新();
                    if (grid == DeskGrid::QueryFiles)
                        host.Label1_Click(106);
                }
                break;
            case ListLink::None:
                break;
            }
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    void gridDoubleClick(DeskHost &host, DeskGrid grid, int row, int col) override
    {
        const int index = host.listRecordIndex(grid, row);
        const DeskFileRecord *rec = host.listRecord(grid, index);
        if (!rec)
            return;
        const DeskFileRecord entry = *rec;
        const std::optional<QueryScope> scope = grid == DeskGrid::QueryFiles ? host.queryListScope() : std::nullopt;
        // Drafts are opened for editing instead of reading, whether they come from the draft list
        // or from a query over drafts.
        if (grid == DeskGrid::DraftFiles || scope == QueryScope::Drafts) {
            OpenDraftingWindow({QStringLiteral("草稿"), entry.UniqueID, QStringLiteral("文件起草")});
            return;
        }
        if (scope == QueryScope::Desk) {
            host.deskDoubleClick(grid, row, col);
            return;
        }
        // Needed before the chain below, which would otherwise take a missing scope for
        // QueryCabinet.
        if (grid == DeskGrid::QueryFiles && !scope)
            return;
        // The source decides which links are offered and whether the look is recorded. Grids are
        // tested first, so the scope counts only for the query list.
        const OpenSource source = grid == DeskGrid::SentFiles       ? OpenSource::AllFiles
                                  : grid == DeskGrid::ReviewedFiles ? OpenSource::Reviewed
                                  : grid == DeskGrid::LookBackFiles ? OpenSource::LookBack
                                  : scope == QueryScope::Outbox     ? OpenSource::QueryOutbox
                                                                    : OpenSource::QueryCabinet;
        try {
            const db::Db &d = db::main();
            // The list may be older than the database, so the document is looked up again before
            // the view opens.
            if (!d.queryOne(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE UniqueID = ?"), {entry.UniqueID})) {
                ui::MsgBox(QStringLiteral("该文件已不存在，请刷新列表！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
                return;
            }
            host.openReadOnlyView({entry, index, ReadOnlyKindCaption(entry, source == OpenSource::LookBack)});
            // Set after the view has been opened, so the links belong to the document now shown.
            host.setReadOnlyLinks(OfferedLinks(d, source, entry, index, WithdrawalRestricted(d)));
            // Looking is recorded for only two sources, the queried outbox and the look-back list;
            // the list concerned is refreshed right after.
            if (source == OpenSource::QueryOutbox) {
                RecordDrafterLook(d, entry.UniqueID);
                host.发件箱刷新();
            } else if (source == OpenSource::LookBack) {
                RecordLookBack(d, entry.流转情况ID);
                host.回看文件刷新();
            }
        } catch (const std::exception &e) {
            showError(e);
        }
    }

    // ---- the read-only view's links and the result-change panel ---------------
    void 文件撤回(DeskHost &host) override
    {
        const DeskViewParts parts = host.viewParts(DeskView::Processed);
        // Taken before the withdrawal and the refreshes, so the tag still tells afterwards where
        // the view was opened from.
        const ReadOnlyLinks links = host.readOnlyLinks();
        if (parts.documentId <= 0)
            return;
        if (!WithdrawDocument(db::main(), parts.documentId, parts.title))
            return;
        host.showView(DeskView::Processed, false);
        host.发件箱刷新();
        // A non-empty tag asks for one more refresh, through the host's button 106.
        if (!links.withdrawTag.isEmpty())
            host.Label1_Click(106);
    }
    void 重新审阅(DeskHost &host) override
    {
        // The tag holds four parts, source|aux|id|position: "文件查询信息|1|250|3" means document 250 at
        // index 3 of the query list. Fewer than four parts do nothing.
        const QStringList tag = host.readOnlyLinks().reReviewTag.split(QLatin1Char('|'));
        if (tag.size() < 4)
            return;
        const QString source = tag[0];
        const int aux = tag[1].toInt();
        const qint64 id = tag[2].toLongLong();
        const int position = tag[3].toInt();
        m_opinionRequired = false;
        m_flowKind.clear();
        // Kept for Label5_Click, which looks at it after a later result change.
        m_recallSource = source;
        const bool fromQuery = source == QStringLiteral("文件查询信息");
        const DeskFileRecord *rec = host.listRecord(fromQuery ? DeskGrid::QueryFiles : DeskGrid::ReviewedFiles, position);
        // The stored position may be stale after a refresh, so the record found there must still
        // have the same id; otherwise a different document would be recalled.
        if (!rec || rec->UniqueID != id) {
            ui::MsgBox(QStringLiteral("对不起，这个文件已经结束或被撤销，不能再重新审批这个文件。"), ui::vbOKOnly);
            return;
        }
        const DeskFileRecord entry = *rec;
        // The first flag that is set wins: a notice that also needs approval counts as "通知".
        // Without a flag the document is "传阅".
        const QString kind = entry.是否通知   ? QStringLiteral("通知")
                             : entry.是否公告 ? QStringLiteral("公告")
                             : entry.审批文件 ? QStringLiteral("审批")
                                              : QStringLiteral("传阅");
        try {
            if (!RecallOpinion(db::main(), approverOf(host.deskUser()), id, entry.顺序, aux,
                               fromQuery ? RecallSource::Query : RecallSource::Reviewed))
                return;
        } catch (const std::exception &e) {
            showError(e);
            return;
        }
        // The opinion is already taken back here, so both lists are refreshed whichever way the
        // question below is answered.
        host.桌面刷新();
        host.已审阅文件刷新();
        if (ui::MsgBox(QStringLiteral("是否要立即重新审阅？"), ui::vbYesNo) == ui::vbYes)
            host.重新审批处理(kind, QString::number(id));
        else
            host.showView(DeskView::Processed, false);
    }
    void 修改审批结果(DeskHost &host) override
    {
        const DeskViewParts parts = host.viewParts(DeskView::Processed);
        QPlainTextEdit *box = host.resultChangeBox();
        if (!box || parts.documentId <= 0)
            return;
        try {
            const auto row = UserAnsweredRow(db::main(), parts.documentId, host.deskUser().posts);
            // Without an answered row there is nothing to change, and the panel stays closed.
            if (!row) {
                ui::MsgBox(QStringLiteral("您还没有审阅这个文件，没有可以修改的审批结果。"), ui::vbOKOnly);
                return;
            }
            // These members tie the panel to this row; Label5_Click later stores the change
            // against them.
            m_resultRowId = row->id;
            m_opinionRequired = row->opinionRequired;
            m_flowKind = row->flowKind;
            box->setPlainText(row->opinion);
            host.showResultChangePanel(true);
        } catch (const std::exception &e) {
            showError(e);
        }
    }
    bool 发送草稿(DeskHost &, qint64 documentId, const DraftSendInput &input) override
    {
        // The qualified name is needed: inside the class the plain name finds the member function
        // and hides the free one.
        return routing::发送草稿(db::main(), documentId, input).sent;
    }
    void Label5_Click(DeskHost &host, int index) override
    {
        // Button 3 closes the panel without storing; 0 to 2 are passed on as ResultChange values,
        // so the button order and that enum must agree.
        if (index == 3) {
            host.showResultChangePanel(false);
            return;
        }
        QPlainTextEdit *box = host.resultChangeBox();
        if (!box || index < 0 || index > 2)
            return;
        // The id is 0 until 修改审批结果 has found a row.
        if (m_resultRowId <= 0) {
            ui::MsgBox(platform::NotAvailableText(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
            return;
        }
        // When nothing was changed, the panel stays open with the text still in it.
        if (!ChangeResult(db::main(), approverOf(host.deskUser()), m_resultRowId, ResultChange(index), box->toPlainText(),
                          m_opinionRequired))
            return;
        host.showResultChangePanel(false);
        // Only choice 1 affects what else is on screen; the other two end with the panel closed.
        if (index != 1)
            return;
        host.Label1_Click(91);
        if (m_recallSource == QStringLiteral("文件查询信息"))
            host.Label1_Click(106);
        // Read, changed in one field and set again, so the other links keep their state. The
        // re-review link goes because the result has just been changed.
        ReadOnlyLinks links = host.readOnlyLinks();
        links.reReviewShown = false;
        host.setReadOnlyLinks(links);
    }

private:
    // The body of a view as HTML: the live page of an HTML body (the stored
    // body when the page gives nothing), the converted RTF text otherwise.
    static QString bodyHtmlOf(const DeskViewParts &parts)
    {
        if (!IsHtmlBody(parts.bodyKind))
            return parts.rtf ? richtext::ConvertRtfToHtml(parts.rtf->TextRTF()) : QString();
        // An absent view and a page that gives nothing both end up as an empty string, which leads
        // to the stored body below.
        QString html = parts.web ? parts.web->BodyHtml().value_or(QString()) : QString();
        if (!html.trimmed().isEmpty())
            return html;
        const auto r = db::main().queryOne(QStringLiteral("SELECT 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {parts.documentId});
        html = r ? BodyText(r->bytes(QStringLiteral("文件内容"))) : QString();
        static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        // The expression ignores case and spans line breaks: "<BODY class=x>text</BODY>" gives
        // "text". Stored text without body tags is returned whole.
        const auto m = body.match(html);
        return m.hasMatch() ? m.captured(1) : html;
    }

    // Opening and storing attachments must agree on this folder, or edited copies are not found
    // again.
    static QString workFolder(DeskHost &host) { return QDir(host.programFolder()).filePath(QStringLiteral("Temp")); }

    using Decide = std::function<Outcome(const db::Db &, const Approver &, const DecisionRequest &)>;

    // Builds the request, runs the given engine function and, only when it reports Done, lets the
    // host finish with the document. A false return leaves the host's lists as they were.
    bool decide(DeskHost &host, const OpenDocument &doc, const QString &opinion, const Decide &fn)
    {
        DecisionRequest r;
        r.documentId = doc.documentId;
        r.routingRowId = doc.record.流转情况ID;
        r.opinion = opinion;
        r.askLookBack = doc.askLookBack;
        // A zero here means no stamping, and liveBody then stays empty. Otherwise it is filled
        // with HTML or RTF, in keeping with the document's body kind.
        if (doc.record.盖章环节 != 0) {
            // Stamping takes the live body of the view (typed values included).
            const DeskViewParts parts = host.viewParts(DeskView::Main);
            if (IsHtmlBody(doc.bodyKind) && parts.web)
                r.liveBody = parts.web->BodyHtml().value_or(QString()); // nothing read: the stored body
            else if (!IsHtmlBody(doc.bodyKind) && parts.rtf)
                r.liveBody = parts.rtf->TextRTF();
        }
        try {
            // Every outcome but Done ends quietly here; only exceptions bring up a message.
            if (fn(db::main(), approverOf(host.deskUser()), r) != Outcome::Done)
                return false;
        } catch (const std::exception &e) {
            showError(e);
            return false;
        }
        // Uses the list and index the document was opened from, and runs outside the try block,
        // after the decision is complete.
        host.文件审批结束处理(doc.listKind, doc.index, doc.documentId);
        return true;
    }

    // pathId chooses the work: 0 adds the posts in `in`, a positive id inserts that stored path,
    // and a negative one calls InsertCustomPath with 0. After success both the step grid and the
    // review grid of the main view are filled anew.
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

    // Shared by the three review lists and addSteps, so a failed read gives the same message in
    // each case.
    void fillReview(platform::FlexGrid *grid, qint64 documentId, ReviewGrid kind, const DeskUser &user, bool sealFlag, bool colour)
    {
        try {
            FillReviewStatusGrid(grid, ReviewStatusRows(db::main(), documentId, kind, viewerOf(user), sealFlag), colour);
        } catch (const std::exception &e) {
            showError(e);
        }
    }

    std::unique_ptr<DeskActions> m_standIn;
    // The result-change panel's tags: the user's routing row (Text7), whether
    // "已阅" needs an opinion (Label5 2), the source of the last recall
    // (Label5 3) and the document's routing kind (Picture37).
    bool m_printing = false;
    // 0 means that no answered row has been loaded; Label5_Click refuses to store in that state.
    qint64 m_resultRowId = 0;
    // Set from the loaded row and passed on to ChangeResult, which is given the panel's text
    // together with it.
    bool m_opinionRequired = false;
    // Compared with the literal "文件查询信息", so it must hold the tag's first part unchanged.
    QString m_recallSource;
    QString m_flowKind;
};

} // namespace

std::unique_ptr<DeskActions> MakeRoutingDeskActions() { return std::make_unique<RoutingDeskActions>(); }

// Ownership moves to the registry through the unique_ptr; nothing here keeps a pointer to the
// object.
void RegisterRoutingScreens() { SetDeskActions(MakeRoutingDeskActions()); }

} // namespace documents::routing
