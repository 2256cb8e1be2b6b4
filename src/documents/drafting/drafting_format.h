// The rules behind the drafting window's formatting controls, apart from the
// window: the paragraph panel's character counts and the page widths of the
// rich-text and web bodies with their scroll bars.
// Lengths are in twips.
#pragma once

#include <QString>
#include <optional>

namespace documents::drafting {

// The paragraph panel shows indents as a count of characters, one character
// being the width of "字" in the selection's font: |indent| / width with a
// remainder counting as one more (2.3 widths show as 3). An unknown indent
// (a selection that mixes indents) or a width of 0 counts 0.
int IndentInCharacters(std::optional<int> indentTwips, int charWidthTwips);

// A margin box's text ("3字符") with one character more or one less, never
// below 0. The number is the text without its last two characters (what
// cannot be read as a number counts 0).
QString StepMarginText(const QString &text, bool increase);
// The number a margin box shows.
int MarginBoxNumber(const QString &text);

// The first-line box of the panel from the first-line indent in characters:
// ticked above 1, greyed at 1, cleared at 0.
enum class FirstLineBox { Cleared, Greyed, Ticked };
FirstLineBox FirstLineState(int characters);

// An indent of `characters` widths as the box stores it: nullopt when the
// product is past what a 16-bit length holds (the indent then stays as it
// was).
std::optional<int> IndentTwips(int characters, int charWidthTwips);

// Page width of the rich-text body.
enum class RtfPageWidth { Free, A4Portrait, A4Landscape };
constexpr int RtfMarginTwips = 60;
constexpr int RtfScrollShorteningTwips = 255;

// Where the rich-text box stands in its panel.
struct RtfPageLayout {
    int left = 0;
    int width = 0;
    int height = 0;
    bool scroll = false;  // the landscape page is wider than the panel
    int scrollMax = 0;    // how far the scroll bar moves the page
};
// panelWidth, panelHeight: the panel's inner size; top: the box's top.
RtfPageLayout LayoutRtfPage(RtfPageWidth width, int panelWidth, int panelHeight, int top);

// Page width of the web body: the stored width until an option is chosen,
// then A4 portrait or landscape.
constexpr int WebStoredWidthTwips = 10590;
constexpr int WebPortraitWidthTwips = 10200;
constexpr int WebLandscapeWidthTwips = 15880;
constexpr int WebPageTopTwips = 45;
constexpr int WebPageBottomTwips = 90;

struct WebPageLayout {
    int left = 0;
    int top = WebPageTopTwips;
    int height = 0;
    bool scroll = false;
    int scrollMax = 0;
};
// visibleWidth: the panel's width without its right-hand toolbar;
// scrollHeight: the height of the scroll bar under the page.
WebPageLayout LayoutWebPage(int pageWidth, int visibleWidth, int panelHeight, int scrollHeight);

} // namespace documents::drafting
