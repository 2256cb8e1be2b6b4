// Small helpers the sign-report windows share: placing controls in twips,
// named buttons, the error box of a failed database action and the
// hourglass pointer.
#pragma once

#include "common/db.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <exception>

namespace signreports::gui {

// Sets a control's geometry given in twips.
inline void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(platform::TwipsToPixelsX(left), platform::TwipsToPixelsY(top), platform::TwipsToPixelsX(width),
                   platform::TwipsToPixelsY(height));
}

inline QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// "错误号：" number, a line break, "错误描述：" description.
inline QString errorText(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const db::Error *>(&e))
        return db::ErrorBoxText(d->description(), QString::fromUtf8("错误号：") + d->number() + QLatin1Char('\n')
                                                      + QString::fromUtf8("错误描述：") + d->description());
    return QString::fromUtf8("错误号：0\n错误描述：") + QString::fromUtf8(e.what());
}

// The error box of a failed action, titled with the program's name.
inline void errorBox(const std::exception &e)
{
    ui::MsgBox(errorText(e), ui::vbInformation, QApplication::applicationName());
}

// The hourglass pointer while it lives.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace signreports::gui
