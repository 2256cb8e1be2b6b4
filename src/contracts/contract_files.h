// The files stored for a contract (合同信息附件) as the countersign sheet
// lists them: copies in the work folder, pictures first, then the other
// files, laid out in rows that stay inside the visible panel.
#pragma once

#include "common/db.h"

#include <QList>
#include <QPoint>
#include <QString>

namespace contracts {

struct ContractFile {
    qint64 id = 0;
    QString name;         // 名称
    bool picture = false; // 类别 exactly "图片"
};

// The files of the contract with that 合同信息.ID, in the order stored.
QList<ContractFile> ReadContractFiles(const db::Db &db, qint64 contractId);

// Writes the stored file into `folder` under its own name, replacing an
// earlier copy; the path of the copy, or empty when there is none (a NULL
// value or one of 7 bytes or fewer, or a name that would leave the folder;
// write failures are shown by the blob service).
QString CopyContractFile(const db::Db &db, const ContractFile &file, const QString &folder);

// Item sizes and steps of the panel, in twips.
inline constexpr int PictureStep = 814, TileStep = 900;
inline constexpr int PicturePitch = 600, TilePitch = 765;
inline constexpr int ItemWidth = 855, ItemHeight = 735;
inline constexpr int PanelRowHeight = 795;
// The item panel's visible width (the scroll bar begins there): an item
// that would reach beyond it starts a new row.
inline constexpr int PanelWidth = 9090;

struct PanelLayout {
    QList<QPoint> pictures; // top-left corners in the item panel
    QList<QPoint> tiles;
    int lastRow = 0;        // the row of the last item (0 when none)
    int panelHeight() const { return (lastRow + 1) * PanelRowHeight; }
};

PanelLayout LayOutFiles(int pictures, int tiles);

// The part of a path behind its last "\" or "/", or the whole text.
QString 文件名(const QString &path);

} // namespace contracts
