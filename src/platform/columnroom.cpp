#include "columnroom.h"

#include "platform/flexgrid.h"
#include "platform/twips.h"

#include <algorithm>
#include <vector>

namespace platform {

int ReadableColumnTwips(const QWidget *w)
{
    return PixelsToTwipsX(20 * w->fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

void GiveRoomTo(FlexGrid *grid, int taker, const QList<int> &giving, int roomTwips, int leastTwips)
{
    const auto others = [&] {
        int sum = 0;
        for (int c = 0; c < grid->Cols(); ++c)
            if (c != taker)
                sum += grid->ColWidth(c);
        return sum;
    };
    const int readable = ReadableColumnTwips(grid);
    if (const int left = roomTwips - others(); left < readable) {
        std::vector<std::pair<int, int>> wide; // width, column
        for (int c : giving)
            if (c != taker && c >= 0 && c < grid->Cols() && !grid->isColumnHidden(c) && grid->ValueWidth(c) == 0)
                wide.emplace_back(grid->ColWidth(c), c);
        // The texts' columns wider than `width` lowered to it leave the
        // taker this much.
        const auto takerAt = [&](int width) {
            qint64 given = 0;
            for (const auto &[w, c] : wide)
                given += std::max(0, w - width);
            return left + given;
        };
        // The widest width at which the taker reads, or, where the room
        // is short of that, the one at which it is as wide as they are
        // (none narrower than the taker's least).
        int hi = 0;
        for (const auto &[w, c] : wide)
            hi = std::max(hi, w);
        int lo = std::min(hi, leastTwips);
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (takerAt(mid) >= std::min(mid, readable))
                lo = mid;
            else
                hi = mid - 1;
        }
        for (const auto &[w, c] : wide)
            if (w > lo)
                grid->setColWidth(c, lo);
    }
    grid->setColWidth(taker, std::max(leastTwips, roomTwips - others()));
}

} // namespace platform
