// frm打印控制: prints a window's documents with one of its print formats.
// Opened through the dialog registry with the context "Tag" (the caller's
// form name), "List1" (one main condition per document) and "List2" (the list
// condition of each, at the same position); a condition is a text with "?"
// markers, or a map with "text" and "values" (printing::ConditionValue).
#pragma once

#include "printing/print_engine.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace printing {

class frm打印控制 : public QDialog {
public:
    explicit frm打印控制(QWidget *parent = nullptr);

    QLabel *Label1[3] = {};
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QRadioButton *Option1[2] = {};
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QListWidget *List1 = nullptr;
    QListWidget *List2 = nullptr;
    QImage Picture12;

    void 获取自定义打印格式();
    void 读取格式详细(qint64 formatId);
    // Prints one document with the chosen format, as a job of its own.
    void 打印(const Condition &condition, const Condition &listCondition);
    void 显示图片(const QString &pixelText, double width, double height);

    const QList<PrintFormat> &formats() const { return m_formats; }
    const QList<PrintElement> &elements() const { return m_elements; }

    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Option1_Click(int index);

    // Closed: a connection of the typed-query runner's still being opened
    // for the formats' queries is given up.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void takeContext();
    void showPrinter();
    void runJob(const QList<JobDocument> &documents);

    QList<PrintFormat> m_formats;
    QList<PrintElement> m_elements;
    QList<Condition> m_conditions, m_listConditions;
};

} // namespace printing
