/*
 * Converts lengths between twips and pixels, each axis by its own DPI. The DPI is read anew on
 * every call, so no result depends on an earlier screen setting.
 */
#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

namespace {

constexpr double TwipsPerInch = 1440.0;

QScreen *screen()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen() : nullptr;
}

int scaledRound(double value, double factor)
{
    // Halves away from zero, so that +n and -n convert symmetrically.
    return int(std::lround(value * factor));
}

} // namespace

double logicalDpiX()
{
    QScreen *s = screen();
    // A DPI of zero never gets through, so the pixel-to-twip division is always defined.
    return s && s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() : 96.0;
}

double logicalDpiY()
{
    QScreen *s = screen();
    return s && s->logicalDotsPerInchY() > 0 ? s->logicalDotsPerInchY() : 96.0;
}

// At 96 DPI a pixel is 15 twips: 100 twips give 7 pixels, which convert back to 105.
int TwipsToPixelsX(int twips) { return scaledRound(twips, logicalDpiX() / TwipsPerInch); }
int TwipsToPixelsY(int twips) { return scaledRound(twips, logicalDpiY() / TwipsPerInch); }
int PixelsToTwipsX(int pixels) { return scaledRound(pixels, TwipsPerInch / logicalDpiX()); }
int PixelsToTwipsY(int pixels) { return scaledRound(pixels, TwipsPerInch / logicalDpiY()); }

} // namespace platform
