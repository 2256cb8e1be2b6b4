/*
 * Reads a contract's stored files, copies them into a folder and places them in rows for a panel.
 */
#include "contract_files.h"

#include "common/blob.h"
#include "platform/paths.h"

#include <QFile>

namespace contracts {

QList<ContractFile> ReadContractFiles(const db::Db &db, qint64 contractId)
{
    QList<ContractFile> out;
    db.read(QStringLiteral("SELECT ID, 名称, 类别 FROM 合同信息附件 WHERE 合同ID = ? ORDER BY ID"), {contractId},
            [&](const db::Cursor &r) {
                out.append(ContractFile{r.toLong(0), r.str(1), r.str(2) == QStringLiteral("图片")});
            });
    return out;
}

QString CopyContractFile(const db::Db &db, const ContractFile &file, const QString &folder)
{
    const QString path = platform::safeChildPath(folder, file.name);
    if (path.isEmpty())
        return QString();
    // Removed beforehand, so a write that fails does not leave the earlier copy behind.
    if (QFile::exists(path))
        QFile::remove(path);
    const common::BlobField field{QStringLiteral("合同信息附件"), QStringLiteral("ID"), file.id, QStringLiteral("附件"), db};
    return WriteFieldToFile(field, path) ? path : QString();
}

PanelLayout LayOutFiles(int pictures, int tiles)
{
    PanelLayout out;
    int row = 0, k = 0;
    auto place = [&](int step, int pitch) {
        int x = 60 + k * step;
        // At a step of 814 the eleventh picture starts at 8200 and ends at 9055, inside 9090; the
        // twelfth would end at 9869 and opens the next row.
        if (x + ItemWidth > PanelWidth) {
            ++row;
            k = 0;
            x = 60;
        }
        ++k;
        return QPoint(x, 60 + row * pitch);
    };
    for (int i = 0; i < pictures; ++i)
        out.pictures.append(place(PictureStep, PicturePitch));
    // Tiles carry on in the row where the pictures ended, since `row` and `k` are shared.
    for (int i = 0; i < tiles; ++i)
        out.tiles.append(place(TileStep, TilePitch));
    out.lastRow = row;
    return out;
}

QString 文件名(const QString &path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? path : path.mid(cut + 1);
}

} // namespace contracts
