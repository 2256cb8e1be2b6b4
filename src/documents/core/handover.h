// The one way into the drafting window (frmXZ文件草稿箱New) from the other
// document screens: the desk's 文件起草, the drafts list, the query, 关联起草,
// 重新拟稿 and 转发文件 hand it a mode word, a document id and the title line
// (what the old screens put in its Tag and Label1(1)). The drafting window
// installs the handler when its screens are registered; until then the call
// says "该功能尚未开放".
#pragma once

#include <QString>
#include <functional>

namespace documents {

struct DraftingHandOver {
    QString mode;      // the mode word of the window's tag ("草稿", "重新拟稿", …)
    qint64 documentId = 0;
    QString titleLine; // the heading line shown above the document
};

using DraftingHandler = std::function<bool(const DraftingHandOver &)>;

// Installs (or, with an empty handler, removes) the drafting window's handler.
void SetDraftingHandler(DraftingHandler handler);
bool HasDraftingHandler();

// Opens the drafting window with this hand-over. Returns false (after saying
// "该功能尚未开放" when there is no drafting window) if it did not open.
bool OpenDraftingWindow(const DraftingHandOver &handOver);

} // namespace documents
