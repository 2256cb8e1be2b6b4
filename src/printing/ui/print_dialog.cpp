#include "print_dialog.h"

#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "common/typedquery.h"
#include "platform/storedfile.h"
#include "platform/ui.h"
#include "printing/program_printer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <new>

namespace printing {

namespace {

void ErrorBox(const db::Error &e)
{
    ui::MsgBox(db::ErrorBoxText(e.description(),
                                QStringLiteral("错误号：") + e.number() + QStringLiteral("\r\n错误描述：") + e.description()));
}

} // namespace

frm打印控制::frm打印控制(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印控制"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    Label1[0] = new QLabel(QStringLiteral("打印机"), this);
    Text1 = new QLineEdit(this);
    Text1->setReadOnly(true);
    Command1 = new QPushButton(QStringLiteral("打印机"), this);
    Label1[1] = new QLabel(QStringLiteral("格式"), this);
    Combo1 = new QComboBox(this);
    Combo1->setMinimumWidth(260);
    Label1[2] = new QLabel(QStringLiteral("打印方向"), this);
    Option1[0] = new QRadioButton(QStringLiteral("纵向"), this);
    Option1[1] = new QRadioButton(QStringLiteral("横向"), this);
    auto *orientation = new QButtonGroup(this);
    orientation->addButton(Option1[0], 0);
    orientation->addButton(Option1[1], 1);
    Command2 = new QPushButton(QStringLiteral("打印"), this);
    Command3 = new QPushButton(QStringLiteral("取消"), this);
    List1 = new QListWidget(this);
    List2 = new QListWidget(this);
    List1->hide();
    List2->hide();

    grid->addWidget(Label1[0], 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Command1, 0, 2);
    grid->addWidget(Label1[1], 1, 0);
    grid->addWidget(Combo1, 1, 1, 1, 2);
    grid->addWidget(Label1[2], 2, 0);
    auto *options = new QHBoxLayout;
    options->addWidget(Option1[0]);
    options->addWidget(Option1[1]);
    options->addStretch();
    grid->addLayout(options, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    showPrinter();

    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Option1[0], &QRadioButton::clicked, this, [this] { Option1_Click(0); });
    connect(Option1[1], &QRadioButton::clicked, this, [this] { Option1_Click(1); });
}

void frm打印控制::showPrinter()
{
    QPrinter *printer = ProgramPrinter();
    Text1->setText(printer->printerName().isEmpty() ? printer->outputFileName() : printer->printerName());
    const bool portrait = printer->pageLayout().orientation() == QPageLayout::Portrait;
    Option1[portrait ? 0 : 1]->setChecked(true);
}

void frm打印控制::done(int result)
{
    db::StopPreparingTypedQueries();
    QDialog::done(result);
}

void frm打印控制::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    takeContext();
    // The formats the print chooses among, or nothing: a dialog that could
    // not read them says why once and closes.
    ui::LoadWindow(this, [this] { 获取自定义打印格式(); }, [](const std::exception &e) {
        if (const auto *d = dynamic_cast<const db::Error *>(&e))
            ErrorBox(*d);
        else
            ui::SayLoadFailure(e);
    });
}

void frm打印控制::takeContext()
{
    auto conditions = [](const QVariant &v) {
        QList<Condition> out;
        for (const QVariant &c : v.toList())
            out << ConditionFromValue(c);
        return out;
    };
    m_conditions = conditions(property("List1"));
    m_listConditions = conditions(property("List2"));
    List1->clear();
    List2->clear();
    for (const Condition &c : m_conditions)
        List1->addItem(c.text);
    for (const Condition &c : m_listConditions)
        List2->addItem(c.text);
}

void frm打印控制::获取自定义打印格式()
{
    m_formats = LoadFormats(db::main(), DepartmentKey(SessionDeptNo, SessionDeptName), property("Tag").toString());
    m_elements.clear();
    QStringList names;
    names.reserve(m_formats.size());
    for (const PrintFormat &f : m_formats)
        names << f.格式名称;
    Combo1->clear();
    Combo1->addItems(names);
    Combo1->setCurrentIndex(-1);
    // A format's queries read on a connection of the typed-query runner's,
    // opened while the user chooses.
    if (std::any_of(m_formats.cbegin(), m_formats.cend(), [](const PrintFormat &f) { return !f.Sql.isEmpty() || !f.LSql.isEmpty(); }))
        db::PrepareTypedQueries(db::main());
    if (m_formats.size() == 1) {
        Combo1->setCurrentIndex(0);
        Combo1_Click();
    }
}

void frm打印控制::读取格式详细(qint64 formatId)
{
    m_elements.clear();
    m_elements = LoadElements(db::main(), formatId);
}

void frm打印控制::Combo1_Click()
{
    const int i = Combo1->currentIndex();
    if (i < 0 || i >= m_formats.size())
        return;
    try {
        读取格式详细(m_formats[i].ID.toLongLong());
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

void frm打印控制::Command1_Click()
{
    QPrinter *printer = ProgramPrinter();
    ui::dialogs().choosePrinter(printer);
    showPrinter();
}

void frm打印控制::Option1_Click(int index)
{
    ProgramPrinter()->setPageOrientation(index == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void frm打印控制::打印(const Condition &condition, const Condition &listCondition)
{
    runJob({JobDocument{condition, listCondition}});
}

void frm打印控制::显示图片(const QString &pixelText, double width, double height)
{
    Picture12 = DecodePixelText(pixelText, width, height);
}

void frm打印控制::runJob(const QList<JobDocument> &documents)
{
    const int i = Combo1->currentIndex();
    if (i < 0 || i >= m_formats.size())
        throw PrintError(QStringLiteral("请选择打印格式"));
    // A format that cannot print (no layout, a query that may not run) is
    // said before any file is asked for.
    ValidateFormat(m_formats[i], m_elements, db::main().engine());
    // The server's clock next: a server that does not answer stops the
    // print before any file is asked for or written.
    const QDateTime now = common::ServerDateTime(db::main());
    QPrinter *printer = ProgramPrinter();
    // Printing to a file that no printer set-up named: the user names it,
    // starting in the documents folder. The next job asks again.
    bool asked = false;
    if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty()) {
        if (!ui::AskPdfFile(*printer, QStringLiteral("打印到文件")))
            throw PrintError(QString());
        asked = true;
    }
    const auto forgetAskedFile = [&] {
        if (!asked)
            return;
        printer->setOutputFileName(QString());
        printer->setOutputFormat(QPrinter::PdfFormat);
    };
    {
        PrinterSurface surface(printer);
        try {
            PrintJob(surface, db::main(), m_formats[i], m_elements, documents, now);
            // Documents that found nothing to print (their records gone)
            // began no page: no sheet came out and no file was written.
            if (surface.pagesBegun() == 0)
                throw PrintError(QStringLiteral("没有可打印的内容，未打印"));
        } catch (...) {
            surface.abort();
            forgetAskedFile();
            throw;
        }
    }
    // A PDF is handed to the desktop, or named where nothing opens it.
    platform::OpenPrintedFile(*printer);
    forgetAskedFile();
}

void frm打印控制::Command2_Click()
{
    QList<JobDocument> documents;
    for (qsizetype i = 0; i < m_conditions.size(); ++i)
        documents << JobDocument{m_conditions[i], i < m_listConditions.size() ? m_listConditions[i] : Condition{}};
    try {
        runJob(documents);
    } catch (const PrintError &e) {
        if (!e.text().isEmpty())
            ui::MsgBox(e.text(), ui::vbInformation);
        return;
    } catch (const db::Error &e) {
        ErrorBox(e);
        return;
    } catch (const std::bad_alloc &) {
        // A result or a document too large for memory: said in words, and the
        // window stays for another format or condition.
        ui::MsgBox(QStringLiteral("内存不足，未能打印。"), ui::vbInformation);
        return;
    }
    accept();
}

void frm打印控制::Command3_Click()
{
    reject();
}

} // namespace printing
