// Twips and pixels of the screen: 1440 twips to the logical inch. Sizes the
// screens give in twips (column widths, editor positions) are turned into
// pixels at the primary screen's logical DPI (96 when there is no screen).
#pragma once

namespace platform {

int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

// The logical DPI the conversions use.
double logicalDpiX();
double logicalDpiY();

} // namespace platform
