// Finding a list's row by what it shows, as the user looks for it.
#pragma once

#include "platform/flexgrid.h"

#include <QString>

namespace testsupport {

// The first row below the header row with a cell reading `text`; -1 when
// none does.
inline int RowWithText(const platform::FlexGrid *grid, const QString &text)
{
    for (int r = 1; r < grid->Rows(); ++r)
        for (int c = 0; c < grid->Cols(); ++c)
            if (grid->TextMatrix(r, c) == text)
                return r;
    return -1;
}

} // namespace testsupport
