// The columns of the allocation window's grids.
#pragma once

namespace expenses::allocation::gui {

// Sheet list MSFlexGrid5.
enum ListCol { LNo, LNumber, LProject, LSummary, LDate, LAmount, LTax, LState, LClaim, LCols };
// Shares grid MSFlexGrid2.
enum ShareCol { SNo, SDept, SShare, SAmount, STax, SClaimNo, SId, SCols };
// Files MSFlexGrid4.
enum FileCol { FNo, FType, FName, FDate, FUploader, FView, FId, FCols };
// Payee list MSFlexGrid3.
enum PayeeCol { PNo, PName, PBank, PAccount, PId, PCols };

} // namespace expenses::allocation::gui
