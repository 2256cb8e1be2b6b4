// The payment application (付款申请书) of a one-matter claim: an A4 page of
// fixed texts, rules and the claim's values, with the approval chain laid
// out in groups by tier. The screen, the print preview and the printer draw
// it with one routine, so paper shows what the screen shows. Every position
// is in millimetres from the page's top-left corner.
#pragma once

#include "common/db.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;

namespace expenses::vouchers {

struct PageText {
    QString text;
    double left = 0, top = 0;
    double width = 0;  // 0: sized to its text
    double height = 0; // 0: one text line
    QString face;      // 黑体, 宋体
    double size = 11.25;
    bool bold = false;
    QFont font() const;
};

struct PageRule {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PaymentApplicationPage {
    QList<PageText> Label1; // fixed texts
    QList<PageText> Label2; // the claim's values
    QList<PageText> Label3; // tier names of the approval chain
    QList<PageText> Label4; // approval entries
    QList<PageRule> Line1;  // rules; the chain's separators follow the designed ones
    qint64 claimId = 0;
};

constexpr double kApplicationWidth = 210, kApplicationHeight = 297;
constexpr int kInvoiceField = 17, kReasonField = 18;
constexpr int kDesignedRules = 37;
// The wrap widths of the invoice numbers and the payment reason.
constexpr double kInvoiceWrap = 140, kReasonWrap = 146;
// The font buttons keep the two long fields within these sizes.
constexpr double kSmallestFieldPoints = 6, kLargestFieldPoints = 36;
// The approval chain: first line, line height, entry pitch, right rule.
constexpr double kChainTop = 207.433, kChainLine = 3.704, kEntryLeft = 49.212, kEntryPitch = 35,
                 kRightRule = 191.029;

// The page as designed, without a claim: captions, empty values, rules.
PaymentApplicationPage BlankPaymentApplication();

// Fills the page with the claim's values and approval chain. False with a
// message, the page left blank, when no such claim (with its department)
// exists.
bool FillPaymentApplication(const db::Db &db, qint64 claimId, PaymentApplicationPage &page, QString *message);

// Puts the invoice numbers level with their caption as one line when they fit
// within 140 mm without a line break, else two lines' room from top 135.
void PlaceInvoiceNumbers(PaymentApplicationPage &page);

// Makes the font of field 17 or 18 one point smaller (delta −1) or larger
// (+1), within 6…36 pt; the invoice numbers are placed again. False when
// the size stays (at its bound).
bool StepFieldFont(PaymentApplicationPage &page, int field, int delta);

// Wraps a text at `widthMm` in the font: a line takes characters while it is
// narrower than the width (the one that reaches it stays on the line); a
// carriage return ends a line early (a line feed after it is skipped); a
// line break at a line's start and then at its end is removed.
QStringList WrapAtWidth(const QString &text, const QFont &font, double widthMm);

// One printed line of a long field.
struct FieldLine {
    QString text;
    double top = 0;
};
// Where the lines of the invoice numbers (17) or the payment reason (18) go.
QList<FieldLine> LongFieldLines(const PaymentApplicationPage &page, int field);

// An amount in the Chinese currency form (¥1,234.50); NULL gives "0.00".
QString ApplicationCurrency(const QVariant &value);

// Draws the page with `origin` (device pixels) as its corner. On screen the
// values are blue and the approval entries grey; on paper all is black.
void PaintPaymentApplication(QPainter &painter, const PaymentApplicationPage &page, QPointF origin, double pixelsPerMm,
                             bool onScreen);

// Prints the page on one sheet of the printer; false with a message when the
// printer cannot print (the document is then abandoned).
bool PrintPaymentApplication(const PaymentApplicationPage &page, QPrinter &printer, QString *message);

// Demo: the one-matter claim gets its contract, budget and related-paper
// figures and tier names on its routing steps. Run after the approval demo.
void FillPaymentApplicationDemo(const db::Db &db);

} // namespace expenses::vouchers
