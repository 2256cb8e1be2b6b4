// The accounting voucher of an expense claim: the layout read from the four
// layout tables, one claim's values placed on it, and the drawing routine
// that the screen, the print preview and the printer share (so paper shows
// exactly what the screen shows). All positions are millimetres from the
// voucher's top-left corner.
#pragma once

#include "common/db.h"

#include <QFont>
#include <QList>
#include <QString>

class QPainter;
class QPrinter;

namespace expenses::vouchers {

struct LayoutLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int w = 1; // thickness in device pixels
};

struct LayoutItem {
    QString key;     // 内容: the key of a field, the text of a fixed text
    double left = 0, top = 0, width = 0;
    QString font;
    double size = 9;
    bool bold = false;
};

struct VoucherLayout {
    qint64 formatId = 0;
    double width = 0, height = 0;
    QList<LayoutLine> lines;
    QList<LayoutItem> texts;
    QList<LayoutItem> fields;
    QList<double> columnEdges; // X of the vertical lines, ascending
    QList<double> rowEdges;    // Y of the horizontal lines, ascending
    // ColumnWidths(k), k from 1.
    double columnWidth(int k) const { return columnEdges.at(k) - columnEdges.at(k - 1); }
};

// Loads the first format (lowest ID) and its own lines, texts and fields.
// False with the message to show when the format table is missing or empty.
bool LoadVoucherLayout(const db::Db &db, VoucherLayout &layout, QString *message);
// The format `layout.formatId`'s lines (with the column and row edges of the
// vertical and horizontal ones, sorted), texts and fields, each read anew.
void 加载格式线(const db::Db &db, VoucherLayout &layout);
void 加载格式文字(const db::Db &db, VoucherLayout &layout);
void 加载格式内容(const db::Db &db, VoucherLayout &layout);

// The installed face that stands in for a Windows face name (黑体, 宋体,
// 微软雅黑, …): the CJK sans or serif face the system has.
QString MappedFontFamily(const QString &windowsFace);
QFont VoucherFont(const QString &face, double points, bool bold);

// An amount in the voucher's "Standard" form: grouped thousands, two decimals
// ("1,234.50"), whatever the desktop locale.
QString StandardAmount(double value);

// One text placed on the voucher.
struct PlacedText {
    QString text;
    double left = 0, top = 0;
    double width = 0; // > 0: wrapped within this width
    double height = 0; // > 0 with width: the box of a two-line cell
    QFont font;
    QString key; // the layout key or the name of the surface label it stands for
};

// A claim's voucher: everything drawn, in drawing order.
struct VoucherSurface {
    double width = 0, height = 0;
    QList<LayoutLine> lines;
    QList<PlacedText> texts;
    // The attachment icon (payment modes only): shown when the claim has
    // bills; iconLeft/iconTop in mm.
    bool iconShown = false;
    double iconLeft = 0, iconTop = 0;
    QString billCount;         // 附件张数
    qint64 attachmentLineId = 0; // the first line (lowest ID) with records
    qint64 claimId = 0;
    const PlacedText *find(const QString &key) const;
};

// The bare layout: texts and fields with their keys as captions, the lines.
VoucherSurface BareVoucher(const VoucherLayout &layout);

// Fills the claim's voucher. False with a message (and nothing filled) when
// the claim does not exist or the layout cannot hold it (fewer than 8
// vertical lines, more lines than bands).
bool FillClaimVoucher(const db::Db &db, const VoucherLayout &layout, qint64 claimId, const QString &mode,
                      VoucherSurface &surface, QString *message);

// `取名称`: mode 1 the department's name (line breaks removed); mode 2 the
// holder of a post on a date ("yyyy-MM-dd"; empty: the present holder).
QString 取名称(const db::Db &db, const QString &code, int mode, const QString &date);

// Width of a text in millimetres in a font.
double TextWidthMm(const QFont &font, const QString &text);
double TextHeightMm(const QFont &font);

// Draws the voucher with `origin` (device pixels) as its top-left corner and
// `pixelsPerMm` device pixels per millimetre.
void PaintVoucher(QPainter &painter, const VoucherSurface &surface, QPointF origin, double pixelsPerMm);

// Prints the voucher on one page of the printer (positions from the printable
// area's origin). False with a message when the printer cannot print.
bool PrintVoucher(const VoucherSurface &surface, QPrinter &printer, QString *message);

// The decided routing steps of a claim as the approval panel lists them:
// 环节, 审批人, 审批日期, 审批意见.
QList<QStringList> ApprovalSteps(const db::Db &db, qint64 claimId);

} // namespace expenses::vouchers
