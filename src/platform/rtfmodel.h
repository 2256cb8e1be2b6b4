// The content of a rich-text body as the RTF reader finds it and the RTF
// writer puts it out: paragraphs and table rows with their formatting, text
// runs and pictures. Plain values (Qt Core only), so that parsing can run
// without a GUI application (fuzzing, benchmarks, tests of the reader alone).
// Lengths are in twips (1440 to the inch), font sizes in half-points as RTF
// counts them.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace platform::rtf {

enum class Align { Left, Right, Center, Justify };

struct CharFormat {
    QString font;               // family name; empty: the document's default font
    int sizeHalfPoints = 0;     // 0: the default size
    QColor color;               // invalid: the automatic colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool protect = false;       // protected text (\protect)
    int offsetHalfPoints = 0;   // raised (> 0) or lowered (< 0) text: \up / \dn
    bool operator==(const CharFormat &) const = default;
};

struct ParaFormat {
    Align align = Align::Left;
    int leftTwips = 0;          // \li: left indent of the paragraph's lines
    int rightTwips = 0;         // \ri
    int firstLineTwips = 0;     // \fi: first line relative to the others
    bool operator==(const ParaFormat &) const = default;
};

// A picture kept with its own bytes ("png" or "jpeg"); the size is the size
// it is shown at.
struct Picture {
    QByteArray data;
    QByteArray format;
    int widthTwips = 0;
    int heightTwips = 0;
    bool operator==(const Picture &) const = default;
};

// Text in one format, or one picture (then text is empty).
struct Run {
    QString text;
    CharFormat format;
    std::optional<Picture> picture;
    bool operator==(const Run &) const = default;
};

struct Paragraph {
    ParaFormat format;
    QList<Run> runs;
    // Ended by a paragraph mark. Only the last paragraph of a body or of a
    // pasted fragment can be open (text after the last \par).
    bool terminated = true;
    QString text() const;       // the runs' text, pictures left out
    bool operator==(const Paragraph &) const = default;
};

struct Cell {
    int rightTwips = 0;         // right edge (\cellx), from the left margin
    QList<Paragraph> paragraphs;
    bool operator==(const Cell &) const = default;
};

struct Row {
    int leftTwips = 0;          // \trleft
    QList<Cell> cells;
    bool operator==(const Row &) const = default;
};

// A paragraph, or a table row when row is set.
struct Block {
    Paragraph paragraph;
    std::optional<Row> row;
    bool operator==(const Block &) const = default;
};

struct Document {
    QList<Block> blocks;
    // Text of all paragraphs and cells: paragraphs end with "\n", cells with
    // "\t". For tests and diagnostics.
    QString plainText() const;
    bool operator==(const Document &) const = default;
};

} // namespace platform::rtf
