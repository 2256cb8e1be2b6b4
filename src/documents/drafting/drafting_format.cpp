/*
 * Computes the numbers behind the drafting window's formatting controls, with no access to the
 * window itself. One group converts between indents in twips and counts of characters, the other
 * places the page in its panel and decides whether it scrolls. The functions keep no state: each
 * result depends on the arguments and the fixed sizes alone.
 */
#include "drafting_format.h"

#include <cstdlib>
#include <limits>

namespace documents::drafting {

int IndentInCharacters(std::optional<int> indentTwips, int charWidthTwips)
{
    if (!indentTwips || charWidthTwips <= 0)
        return 0;
    const int a = std::abs(*indentTwips);
    // Rounds up: an indent of 23 with a width of 10 gives 2 plus 1 for the remainder, so 3; an
    // indent of 20 gives 2.
    return a / charWidthTwips + (a % charWidthTwips != 0 ? 1 : 0);
}

int MarginBoxNumber(const QString &text)
{
    bool ok = false;
    // "12字符" leaves "12". A text of two characters or fewer leaves nothing to read and so counts
    // 0, as does a negative number.
    const int n = text.left(std::max<qsizetype>(0, text.size() - 2)).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString StepMarginText(const QString &text, bool increase)
{
    const int n = MarginBoxNumber(text);
    return QString::number(increase ? n + 1 : std::max(0, n - 1)) + QStringLiteral("字符");
}

FirstLineBox FirstLineState(int characters)
{
    if (characters > 1)
        return FirstLineBox::Ticked;
    return characters == 1 ? FirstLineBox::Greyed : FirstLineBox::Cleared;
}

std::optional<int> IndentTwips(int characters, int charWidthTwips)
{
    // Multiplied in 64 bits so that the range test sees the true product: 200 characters of 240
    // give 48000, past 32767, hence nullopt.
    const long long product = static_cast<long long>(characters) * charWidthTwips;
    if (product > std::numeric_limits<qint16>::max() || product < std::numeric_limits<qint16>::min())
        return std::nullopt;
    return static_cast<int>(product);
}

RtfPageLayout LayoutRtfPage(RtfPageWidth width, int panelWidth, int panelHeight, int top)
{
    RtfPageLayout l;
    l.height = panelHeight - top - RtfMarginTwips;
    switch (width) {
    case RtfPageWidth::Free:
        l.left = RtfMarginTwips;
        l.width = panelWidth - 2 * RtfMarginTwips;
        break;
    case RtfPageWidth::A4Portrait:
        // Centred, at a negative left when the panel is narrower: the
        // portrait page never scrolls.
        l.width = 11906;
        l.left = (panelWidth - l.width) / 2;
        break;
    case RtfPageWidth::A4Landscape:
        l.width = 16442;
        if (l.width > panelWidth) {
            l.left = RtfMarginTwips;
            l.scroll = true;
            l.height -= RtfScrollShorteningTwips;
            // A panel 12000 wide shows 11880 between its margins, so the page can move 16442 -
            // 11880 = 4562.
            l.scrollMax = l.width - (panelWidth - 2 * RtfMarginTwips);
        } else {
            l.left = (panelWidth - l.width) / 2;
        }
        break;
    }
    return l;
}

WebPageLayout LayoutWebPage(int pageWidth, int visibleWidth, int panelHeight, int scrollHeight)
{
    WebPageLayout l;
    if (visibleWidth < pageWidth) {
        l.left = 0;
        l.height = panelHeight - scrollHeight - WebPageBottomTwips;
        l.scroll = true;
        // The range is capped at 32767, the largest 16-bit value. A page of 10590 in a visible
        // width of 9000 gives 1590.
        l.scrollMax = std::min(pageWidth - visibleWidth, int(std::numeric_limits<qint16>::max()));
    } else {
        l.left = (visibleWidth - pageWidth) / 2;
        l.height = panelHeight - WebPageBottomTwips;
    }
    return l;
}

} // namespace documents::drafting
