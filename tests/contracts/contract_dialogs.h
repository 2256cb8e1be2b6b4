// Opening the contract dialogs in tests as their openers do: through the
// dialog registry with a context, the body running while the window shows.
#pragma once

#include "platform/dialogregistry.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>

namespace contracttest {

template <class W>
void RunDialog(ScriptedDialogs &dialogs, const QString &name, const QVariantMap &context,
               const std::function<void(W *)> &body)
{
    dialogs.onExec = [&](QDialog *dlg) {
        auto *w = dynamic_cast<W *>(dlg);
        EXPECT_TRUE(w) << name.toStdString();
        if (!w)
            return 0;
        w->show();
        QApplication::processEvents();
        body(w);
        return 0;
    };
    platform::ExecRegisteredDialog(name, context);
    dialogs.onExec = nullptr;
}

// A file of these bytes in `dir`; its path.
inline QString ScratchFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace contracttest
