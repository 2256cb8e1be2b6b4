// The texts a widget draws, as its painting hands them to the paint engine:
//
//   DrawnTexts drawn(label);
//   label->render(&drawn);
//   drawn.texts().join(QString()); // one line, drawn in runs of one script each
#pragma once

#include "drawn_runs.h"

#include <QStringList>
#include <QWidget>

namespace testsupport {

class DrawnTexts : public DrawnRuns {
public:
    using DrawnRuns::DrawnRuns;
    QStringList texts() const
    {
        QStringList texts;
        for (const Run &run : runs())
            texts << run.text;
        return texts;
    }
};

} // namespace testsupport
