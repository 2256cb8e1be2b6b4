// Pieces every window benchmark shares: dialogs that answer every box with its
// default button without showing anything, and the size factor of the
// generated data (TAVRIN_BENCH_SCALE, 1 when unset or not positive).
#pragma once

#include "platform/ui.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QtGlobal>

class QuietDialogs : public ui::Dialogs {
public:
    int message(const ui::Message &) override { return ui::vbYes; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int exec(QDialog *) override { return 0; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFiles(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &) override { return std::nullopt; }
    bool choosePrinter(QPrinter *) override { return false; }
    bool shellOpen(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
};

inline double BenchScale()
{
    const double s = qEnvironmentVariable("TAVRIN_BENCH_SCALE", QStringLiteral("1")).toDouble();
    return s > 0 ? s : 1.0;
}
