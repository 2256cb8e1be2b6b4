/*
 * Adds up the typed texts of the sheet's lines for its labels, counting unparsable text as zero so
 * totals stay available during editing.
 */
#include "claim_sheet.h"

#include "common/capitals.h"

namespace expenses {

namespace {

QString yuan(const Money &m) { return QStringLiteral("￥") + m.format(2); }

} // namespace

SheetTotals ComputeTotals(const QList<ClaimLine> &lines, bool withFigure)
{
    SheetTotals t;
    for (const ClaimLine &l : lines) {
        t.amount += ParseLineAmount(l.amount).value_or(Money());
        t.tax += ParseLineTax(l.tax).value_or(Money());
    }
    // Amounts 100 and 50 with tax 6 give 156.00, the value behind both the capitals and the
    // figure.
    const Money grand = t.amount + t.tax;
    t.amountLabel = yuan(t.amount);
    t.taxLabel = yuan(t.tax);
    t.capitalsLabel = QStringLiteral("总计：人民币（") + GetAmountInCapitals2(grand.format(2));
    if (withFigure)
        t.capitalsLabel += QStringLiteral("   ￥") + grand.format(2);
    t.capitalsLabel += QStringLiteral("）");
    return t;
}

} // namespace expenses
