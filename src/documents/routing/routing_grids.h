// The two grids of a document's route: the review-status grid (who has
// answered what) of the three document views and the routing-steps grid of
// the processing view (delivered steps, then the planned steps not reached).
// The listings are plain rows that tests read; the fillers put them into a
// FlexGrid.
#pragma once

#include "common/db.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform { class FlexGrid; }

namespace documents::routing {

// The own-post colour (&HC0E0FF).
inline QColor OwnPostColour() { return QColor(255, 224, 192); }

// Who looks at a document's route.
struct RouteViewer {
    QStringList posts;   // approver posts (own and delegating)
    QString jobNo;       // SessionEmployeeNo
    QString sessionPost; // SessionPostNo
};

enum class ReviewGrid { Processing, ReadOnly, Related };

struct ReviewStatusRow {
    QString reader;  // column 1: reply time line, department, post, reader
    QString opinion; // column 2
    QString remark;  // column 3 (hidden)
    QString replied; // column 4 (hidden)
    QString post;
    bool ownPost = false;
};

// The listed rows of the review-status grid. `sealFlag`: the processing view
// was opened at a seal step (every unified-reply row is listed then).
QList<ReviewStatusRow> ReviewStatusRows(const db::Db &db, qint64 documentId, ReviewGrid grid, const RouteViewer &viewer,
                                        bool sealFlag = false);
// Fills a review-status grid (5 columns); own rows coloured when `colour`.
// The row height grows with the opinion's lines.
void FillReviewStatusGrid(platform::FlexGrid *grid, const QList<ReviewStatusRow> &rows, bool colour);

struct RouteStepRow {
    QString number;  // "2" or "2-1"
    QString dept;
    QString post;
    QString ended;   // reply time, "等待回复", "还未流转" or empty
    QString kind;    // "主审阅环节", "内审环节", "辅助审阅环节"
    QString adder;   // CzyDH
    qint64 id = 0;   // UniqueID of the routing row or the path row
    bool fromPath = false;
    bool ownPost = false;
};

struct RouteSteps {
    QList<RouteStepRow> rows;
    bool addVisible = false;    // 添加环节 / 删除环节 offered (the user's main step is pending)
    int ownStep = 0;            // the user's pending main step number
    QString offeredNumber;      // Text10(0): the number offered for a new step
    bool numberLocked = false;  // single-stage: "0", locked
};

// 流转环节列表 as data: delivered rows (listing rule), then, for multi-stage
// documents, the path steps beyond the last delivered step number (0 when
// none was delivered).
RouteSteps RouteStepRows(const db::Db &db, qint64 documentId, const RouteViewer &viewer);
// Fills the routing-steps grid (7 columns).
void FillRouteStepsGrid(platform::FlexGrid *grid, const RouteSteps &steps);

// The number of the user's auxiliary step numbers (获取本人辅审主流程) is in
// routing_engine.h (OwnAuxiliarySteps).

} // namespace documents::routing
