// What the statistics windows share: placing controls in twips, the error box
// text and the activation of an MDI child.
#pragma once

#include "common/db.h"
#include "platform/screens.h"
#include "platform/twips.h"

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

namespace signreports::gui {

// Places a control by twips (left, top, width, height).
inline void PlaceTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(platform::TwipsToPixelsX(left), platform::TwipsToPixelsY(top), platform::TwipsToPixelsX(width),
                   platform::TwipsToPixelsY(height));
}

// "错误号：" + number + line break + "错误描述：" + description.
inline QString ErrorBoxText(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const db::Error *>(&e))
        return db::ErrorBoxText(d->description(), QStringLiteral("错误号：") + d->number() + QLatin1Char('\n')
                                                      + QStringLiteral("错误描述：") + d->description());
    return QStringLiteral("错误号：0\n错误描述：") + QString::fromUtf8(e.what());
}

using platform::OnMdiActivation;

} // namespace signreports::gui
