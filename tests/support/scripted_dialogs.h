// A scripted double of the dialog seam: records every message and answers
// from queues, so no test ever blocks on a dialog. Installs itself while it
// lives.
#pragma once

#include "platform/ui.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class ScriptedDialogs : public ui::Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // What was shown.
    QList<ui::Message> messages;
    QStringList shellOpened;
    QList<QStringList> programsStarted; // program followed by its arguments
    QList<QStringList> saveDialogs;     // each save dialog's caption and folder

    // Answers, taken from the front. When a queue is empty: messages answer
    // with their default button, inputs are cancelled, file dialogs are
    // cancelled, modal dialogs are rejected.
    QList<int> answers;
    QList<std::optional<QString>> inputs;
    QStringList files;
    QList<QStringList> fileLists;
    QList<std::optional<QFont>> fonts;
    QList<std::optional<QColor>> colors;
    bool printerAccepted = true;
    bool shellOpenResult = true;
    bool startProgramResult = true;
    // Called for each modal dialog; returns the exec() result.
    std::function<int(QDialog *)> onExec;

    // Texts of the messages shown, in order.
    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clear();

    int message(const ui::Message &m) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText) override;
    int exec(QDialog *dialog) override;
    QString openFile(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList openFiles(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &dir) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    bool choosePrinter(QPrinter *printer) override;
    bool shellOpen(const QString &pathOrUrl) override;
    bool startProgram(const QString &program, const QStringList &args) override;

    QStringList inputPrompts;
};
