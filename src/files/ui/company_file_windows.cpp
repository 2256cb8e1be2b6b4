/*
 * Implements the upload, query and viewer windows of the company files. Both list windows search
 * with the file level of the session's post and show the rows in a grid, whose current row then
 * drives edit, delete, download and display. A double click passes the file's id to the viewer
 * through two shared variables, setting its own and zeroing the other before the viewer loads.
 * Database and file errors end in message boxes, through guarded() for actions and
 * loadFailureBox() for loading.
 */
#include "company_file_windows.h"

#include "common/blob.h"
#include "common/db.h"
#include "common/layout.h"
#include "common/session.h"
#include "platform/storedfile.h"
#include "platform/dialogregistry.h"
#include "platform/paths.h"
#include "platform/pdf/pdfview.h"
#include "platform/twips.h"
#include "platform/screens.h"
#include "platform/ui.h"

#include <QMdiSubWindow>
#include <QShowEvent>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace files::gui {

namespace {

void info(const QString &text, const QString &title = kBoxTitle)
{
    ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, title);
}

QString errorText(const QString &number, const QString &description)
{
    return db::ErrorBoxText(description, QStringLiteral("错误号：") + number + QStringLiteral("\r\n错误描述：") + description);
}

// Runs an action; a database or file failure shows the error box and stops it.
template <typename Fn>
bool guarded(Fn &&fn, const QString &title = kBoxTitle)
{
    // True means only that nothing was thrown. An action that returns early, or a write that was
    // refused, also gives true, so callers look at their own result as well. Exceptions other than
    // these two kinds pass through to the caller.
    try {
        fn();
        return true;
    } catch (const db::Error &e) {
        info(errorText(e.number(), e.description()), title);
    } catch (const common::FileError &e) {
        info(errorText(QStringLiteral("0"), e.description()), title);
    }
    return false;
}

// The box of a window's loading that failed, as guarded() words it.
std::function<void(const std::exception &)> loadFailureBox(const QString &title = kBoxTitle)
{
    // The title is captured by value because the returned function outlives this call. The loader
    // hands over a plain std::exception, so the casts find out again which kind it is.
    return [title](const std::exception &e) {
        if (const auto *d = dynamic_cast<const db::Error *>(&e))
            info(errorText(d->number(), d->description()), title);
        else if (const auto *f = dynamic_cast<const common::FileError *>(&e))
            info(errorText(QStringLiteral("0"), f->description()), title);
        else
            ui::SayLoadFailure(e);
    };
}

QLineEdit *lineEdit(QWidget *parent) { return new QLineEdit(parent); }

const QString kNoRow = QStringLiteral("没有可以显示的信息,请重新选择或新增项目!");

constexpr int kIdCol = kFileListIdCol;
constexpr int kDownloadCol = kFileListDownloadCol;

} // namespace

// ---- viewer -----------------------------------------------------------------

Frm公司文件浏览::Frm公司文件浏览(QWidget *parent) : QDialog(parent)
{
    setObjectName(ViewerScreen);
    setWindowTitle(QStringLiteral("公司文件浏览"));
    resize(900, 700);
    auto *v = new QVBoxLayout(this);
    Title = new QLabel(QStringLiteral("文件编号：      文件类别：       文件名称："), this);
    Title->setWordWrap(true); // a long header line wraps instead of being cut
    PDFView1 = new platform::PdfView(this);
    Command1 = new QPushButton(QStringLiteral("退出"), this);
    v->addWidget(Title);
    v->addWidget(PDFView1, 1);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(Command1);
    v->addLayout(h);
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
}

// The view is a child widget, deleted only after this body has run, so removeWorkingCopy can still
// use it here.
Frm公司文件浏览::~Frm公司文件浏览() { removeWorkingCopy(); }

void Frm公司文件浏览::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Applies only when the viewer sits in an MDI sub-window. The modal viewer of the query window
    // has that window as its parent, so the cast gives null and it keeps its own size.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !sub->isMaximized())
        sub->showMaximized();
}

void Frm公司文件浏览::removeWorkingCopy()
{
    // The view closes the document before the file is deleted, since Windows can refuse to delete
    // a file that is still open. Clearing the path afterwards makes repeated calls harmless:
    // closing, done() and the destructor can each come here for the same copy.
    PDFView1->close();
    if (!m_workPath.isEmpty())
        QFile::remove(m_workPath);
    m_workPath.clear();
}

void Frm公司文件浏览::LoadChosenFile()
{
    // An open viewer is used again for the next choice, so the old copy, status and header go
    // first. When no file is chosen, or its row is gone, the viewer stays blank instead of showing
    // the previous file.
    removeWorkingCopy();
    m_status = -1;
    Title->setText(QStringLiteral("文件编号：      文件类别：       文件名称："));
    // The windows that set one id zero the other, so one choice stands at a time: 12 and 0 shows
    // file 12, while 12 and 7 would show none.
    const qint64 id = ChooseViewerFile(UploadWindowFileId, QueryWindowFileId);
    if (id == 0)
        return;
    // The chosen file or nothing: a viewer that could not read it says why
    // once and closes.
    ui::LoadWindow(this, [&] {
        const auto row = db::main().queryOne(
            QStringLiteral("SELECT 编号, 文件类别, 文件名称 FROM 公司文件信息 WHERE ID = ?"), {id});
        if (!row)
            return;
        QByteArray bytes;
        ::ReadFieldToBytes(common::BlobField{QStringLiteral("公司文件信息"), QStringLiteral("ID"), id, QStringLiteral("文件")},
                           bytes);
        // The upload window's list after a write also holds files without content, so a double
        // click there can lead here.
        if (bytes.isEmpty())
            throw common::FileError("该文件没有内容");
        // A private working copy beside the old single 文件Temp, so two
        // viewers never share one file.
        QTemporaryFile tmp(platform::windowsFolder() + QStringLiteral("/文件Temp-XXXXXX.pdf"));
        // The temporary object ends with this block while the view goes on using the file by its
        // path; removeWorkingCopy deletes it instead.
        tmp.setAutoRemove(false);
        if (!tmp.open() || tmp.write(bytes) != bytes.size())
            throw common::FileError(tmp.errorString().toStdString());
        // Closing writes out buffered bytes before the view reads the file. The path is kept
        // before loading, so the copy is removed later even when the PDF cannot be shown.
        tmp.close();
        m_workPath = tmp.fileName();
        Title->setText(QStringLiteral("文件编号: ") + row->str(QStringLiteral("编号")) + QStringLiteral("     ") +
                       QStringLiteral("文件类别: ") + row->str(QStringLiteral("文件类别")) + QStringLiteral("     ") +
                       QStringLiteral("文件名称: ") + row->str(QStringLiteral("文件名称")));
        m_status = PDFView1->load(m_workPath);
        // A negative status is reported without an exception, so it does not count as a failed
        // loading of the window.
        if (m_status < 0)
            info(QStringLiteral("该文件不是可以显示的PDF文件，无法打开!"));
    }, loadFailureBox());
}

void Frm公司文件浏览::closeEvent(QCloseEvent *e)
{
    removeWorkingCopy();
    QDialog::closeEvent(e);
}

// Escape ends a dialog through done() without a close event, so the copy is removed on this way
// out too.
void Frm公司文件浏览::done(int r)
{
    removeWorkingCopy();
    QDialog::done(r);
}

// ---- upload and maintenance -------------------------------------------------

Frm公司文件上传::Frm公司文件上传(QWidget *parent) : QWidget(parent)
{
    setObjectName(UploadScreen);
    setWindowTitle(QStringLiteral("公司文件上传"));
    resize(1000, 640);
    auto *root = new QVBoxLayout(this);

    auto *search = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *sg = new QGridLayout(search);
    txtBH = lineEdit(search);
    Combo2 = new QComboBox(search);
    txtMC = lineEdit(search);
    txtZY = lineEdit(search);
    txtJB = lineEdit(search);
    txtKey = lineEdit(search);
    comLook = new QPushButton(QStringLiteral("查询"), search);
    const std::pair<const char *, QWidget *> sfields[] = {{"文件编号", txtBH}, {"文件类别", Combo2}, {"文件名称", txtMC},
                                                          {"文件摘要", txtZY}, {"文件级别", txtJB}, {"关键字", txtKey}};
    // Three label and field pairs to a row: i = 4 gives row 1, label in column 2, field in column
    // 3. Column 6 stays free for the button, which spans both rows.
    for (int i = 0; i < 6; ++i) {
        sg->addWidget(new QLabel(QString::fromUtf8(sfields[i].first), search), i / 3, (i % 3) * 2);
        sg->addWidget(sfields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    sg->addWidget(comLook, 0, 6, 2, 1);
    root->addWidget(search);

    auto *input = new QGroupBox(QStringLiteral("输入资料"), this);
    auto *ig = new QGridLayout(input);
    for (auto &t : Text1)
        t = lineEdit(input);
    Text4 = lineEdit(input);
    Combo1 = new QComboBox(input);
    Combo1->setEditable(true);
    Text2 = lineEdit(input);
    // Disabled, so a path gets in only through the file dialog of load().
    Text2->setEnabled(false);
    DownLoad = new QCheckBox(QStringLiteral("允许下载"), input);
    Command5 = new QPushButton(QStringLiteral("加载"), input);
    const std::pair<const char *, QWidget *> ifields[] = {{"文件编号", Text1[0]}, {"文件名称", Text1[1]},
                                                          {"文件类别", Combo1},   {"文件级别", Text4},
                                                          {"文件摘要", Text1[2]}, {"关 键 字", Text1[3]}};
    // Two pairs to a row: i = 5 gives row 2, columns 2 and 3. The path therefore starts at row 3.
    for (int i = 0; i < 6; ++i) {
        ig->addWidget(new QLabel(QString::fromUtf8(ifields[i].first), input), i / 2, (i % 2) * 2);
        ig->addWidget(ifields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    ig->addWidget(new QLabel(QStringLiteral("文件路径"), input), 3, 0);
    ig->addWidget(Text2, 3, 1, 1, 2);
    ig->addWidget(Command5, 3, 3);
    ig->addWidget(DownLoad, 4, 1);
    root->addWidget(input);

    auto *buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("新增"), this);
    Command2 = new QPushButton(QStringLiteral("确定"), this);
    Command3 = new QPushButton(QStringLiteral("删除"), this);
    comClose = new QPushButton(QStringLiteral("退出"), this);
    buttons->addStretch(1);
    for (QPushButton *b : {Command1, Command2, Command3, comClose})
        buttons->addWidget(b);
    root->addLayout(buttons);

    MSFlexGrid1 = new FileListGrid(this);
    root->addWidget(MSFlexGrid1, 1);
    MSFlexGrid1->Reset(false);

    QObject::connect(comLook, &QPushButton::clicked, this, [this] { 查询文件(); });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { newOrCancel(); });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] { load(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { confirm(); });
    QObject::connect(Command3, &QPushButton::clicked, this, [this] { remove(); });
    QObject::connect(comClose, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    QObject::connect(MSFlexGrid1, &FileListGrid::Click, this, [this](int, int) { gridClick(); });
    QObject::connect(MSFlexGrid1, &FileListGrid::DblClick, this, [this](int, int) { gridDblClick(); });

    // The screen opens even when it cannot read its categories; its 查询
    // reads them again, as does its activation once the database is back,
    // and until then its saves write nothing.
    ui::LoadWindowStaysOpen(this, QStringLiteral("文件类别"), [this] { 读取文件类别(); }, loadFailureBox());
    DownLoad->setChecked(false);
}

// The caption of Command1 is the only record of the mode: "取消" while adding, "新增" while editing.
// Changing either text means changing every place that sets or compares it.
bool Frm公司文件上传::AddMode() const { return Command1->text() == QStringLiteral("取消"); }

void Frm公司文件上传::errorBox(const QString &description) { info(errorText(QStringLiteral("0"), description)); }

// Used after a write: a failure to read the categories shows its box, but the finished write
// stands and the caller goes on to refresh the list.
void Frm公司文件上传::加载文件类别()
{
    guarded([&] { 读取文件类别(); });
}

// Throws on a database failure, leaving both boxes empty because they are cleared first. Combo1
// ends on the first category whatever was typed in it, so a caller that wants a row's category
// back calls copyRowToInputs afterwards.
void Frm公司文件上传::读取文件类别()
{
    Combo1->clear();
    Combo2->clear();
    const QStringList cats = Categories(db::main());
    Combo1->addItems(cats);
    if (!cats.isEmpty())
        Combo1->setCurrentIndex(0);
    Combo2->addItem(QStringLiteral("全部"));
    Combo2->addItems(cats);
    // Index 0 is "全部" and -1 is no selection; 查询文件 takes both as no category criterion.
    Combo2->setCurrentIndex(cats.isEmpty() ? -1 : 0);
}

// Ignores the search fields, so a file just saved shows up even when it does not match them. The
// user's level still applies: with level 1, a file saved at level 2 is not listed.
void Frm公司文件上传::刷新文件列表()
{
    MSFlexGrid1->Reset(false);
    guarded([&] { MSFlexGrid1->SetFiles(ListAllFiles(db::main(), UserFileLevel(db::main(), SessionPostNo)), false); });
}

void Frm公司文件上传::查询文件()
{
    // A window whose categories failed to load tries them again here, and no search runs while
    // that fails.
    if (!ui::ReloadWindow(this))
        return;
    // Emptied before the search, so a refused or failed one leaves no rows of the previous list
    // that could be clicked.
    MSFlexGrid1->Reset(false);
    guarded([&] {
        // The values go in by position, in the order of Criteria's fields: number, category, name,
        // abstract, level, keyword. All are strings, so a swapped pair would still compile.
        Criteria c{txtBH->text(), Combo2->currentIndex() > 0 ? Combo2->currentText() : QString(), txtMC->text(),
                   txtZY->text(),  txtJB->text(), txtKey->text()};
        // The grid lends its emptied rows to the search, and SetFiles below moves them back
        // filled. The level is read anew for each search, so a changed grant counts from the next
        // one.
        ListResult r = SearchFiles(db::main(), UserFileLevel(db::main(), SessionPostNo), c, MSFlexGrid1->TakeEmptyRows());
        if (!r.refusal.isEmpty()) {
            info(r.refusal);
            return;
        }
        MSFlexGrid1->SetFiles(std::move(r.rows), false);
    });
}

// Row 0 holds the headings, so files start at row 1. A row with an empty number in column 1 counts
// as no file.
bool Frm公司文件上传::currentRowHoldsFile()
{
    const int row = MSFlexGrid1->Row();
    return MSFlexGrid1->Rows() > 1 && row >= 1 && !MSFlexGrid1->TextMatrix(row, 1).isEmpty();
}

// Text that is not a number gives 0, so callers first make sure that the current row holds a file.
qint64 Frm公司文件上传::currentId() const { return MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kIdCol).toLongLong(); }

// Puts the current row up for editing. The grid's order differs from that of the inputs: category
// is column 2 and title column 3, while Text1 holds number, title, abstract and keywords.
void Frm公司文件上传::copyRowToInputs()
{
    const int r = MSFlexGrid1->Row();
    // An empty path makes ModifyFile keep the stored content; a path picked for another file must
    // not carry over to this row.
    Text2->clear();
    Text1[0]->setText(MSFlexGrid1->TextMatrix(r, 1));
    Text1[1]->setText(MSFlexGrid1->TextMatrix(r, 3));
    Text1[2]->setText(MSFlexGrid1->TextMatrix(r, 4));
    Text1[3]->setText(MSFlexGrid1->TextMatrix(r, 5));
    Text4->setText(MSFlexGrid1->TextMatrix(r, 6));
    Combo1->setCurrentText(MSFlexGrid1->TextMatrix(r, 2));
    DownLoad->setChecked(MSFlexGrid1->TextMatrix(r, kDownloadCol) == QStringLiteral("√"));
    // Choosing a row leaves add mode, so the next "确定" changes this file instead of adding one.
    Command1->setText(QStringLiteral("新增"));
}

void Frm公司文件上传::gridClick()
{
    if (!currentRowHoldsFile()) {
        info(kNoRow);
        return;
    }
    copyRowToInputs();
}

void Frm公司文件上传::clearInputs()
{
    for (QLineEdit *t : Text1)
        t->clear();
    Text2->clear();
    Text4->clear();
    Combo1->setCurrentText(QString());
    DownLoad->setChecked(false);
}

// Starting an add empties the inputs; cancelling only switches the caption back and leaves the
// inputs as they are.
void Frm公司文件上传::newOrCancel()
{
    if (AddMode()) {
        Command1->setText(QStringLiteral("新增"));
        return;
    }
    clearInputs();
    Command1->setText(QStringLiteral("取消"));
}

void Frm公司文件上传::load()
{
    // Cleared before the dialog opens, so cancelling it leaves no path chosen.
    Text2->clear();
    // A file that may not be downloaded can only be shown in the viewer, hence PDF only. The
    // filter follows the box as it stands now; AddFile checks the kind again if the box is changed
    // later.
    const QString filter = DownLoad->isChecked() ? QStringLiteral("All Files (*.*)") : QStringLiteral("PDF File (*.pdf)");
    const QString path = ui::dialogs().openFile(QStringLiteral("加载"), QString(), filter);
    if (!path.isEmpty())
        Text2->setText(path);
}

FileInput Frm公司文件上传::input() const
{
    // Filled by position in the order of FileInput's fields, where category comes between title
    // and abstract, unlike in Text1.
    return FileInput{Text1[0]->text(), Text1[1]->text(), Combo1->currentText(), Text1[2]->text(), Text1[3]->text(),
                     Text4->text(),    DownLoad->isChecked(), Text2->text()};
}

// Checks run from general to special: loaded categories, required fields, then the mode. Editing
// needs a current row but no path, since the stored file can stay; adding needs a path but no row.
void Frm公司文件上传::confirm()
{
    if (ui::RefuseUnloaded(this))
        return;
    const FileInput in = input();
    if (const QString missing = MissingFieldMessage(in); !missing.isEmpty()) {
        info(missing);
        return;
    }
    if (!AddMode()) {
        if (!currentRowHoldsFile()) {
            info(QStringLiteral("没有可以编辑的信息,请重新选择或新增项目!"));
            return;
        }
        修改文件();
        return;
    }
    if (in.path.isEmpty()) {
        info(QStringLiteral("无文件加载,文件路径不能为空!"));
        return;
    }
    新增文件();
}

void Frm公司文件上传::新增文件()
{
    WriteResult r;
    {
        // The block ends the save action before the result box and the reloads below.
        const db::SaveAction saving;
        if (!guarded([&] { r = AddFile(db::main(), input(), SessionEmployeeNo); }))
            return;
    }
    // A refusal keeps the inputs and add mode, so the user can correct one field and confirm
    // again.
    if (!r.ok) {
        info(r.message);
        return;
    }
    clearInputs();
    Command1->setText(QStringLiteral("新增"));
    // The category can be typed freely, so a new file may bring a new one; both category boxes are
    // read again before the list.
    加载文件类别();
    刷新文件列表();
    info(r.message);
}

void Frm公司文件上传::修改文件()
{
    // Taken before the refresh, which replaces the rows that currentId reads from.
    const qint64 id = currentId();
    WriteResult r;
    {
        const db::SaveAction saving;
        if (!guarded([&] { r = ModifyFile(db::main(), id, input(), SessionEmployeeNo); }))
            return;
    }
    if (!r.ok) {
        info(r.message);
        return;
    }
    加载文件类别();
    刷新文件列表();
    // The file is found again by id because its place can change: new content gives it a new
    // upload time, which moves it to the front of a list sorted newest first.
    for (int row = 1; row < MSFlexGrid1->Rows(); ++row)
        if (MSFlexGrid1->FileIdAt(row) == id)
            MSFlexGrid1->setRow(row);
    // Copying the row back also clears the path, so a second "确定" does not upload the same content
    // again.
    if (currentRowHoldsFile())
        copyRowToInputs();
    else
        info(kNoRow);
    info(r.message);
}

void Frm公司文件上传::remove()
{
    if (ui::RefuseUnloaded(this))
        return;
    if (MSFlexGrid1->Rows() <= 1 || !currentRowHoldsFile())
        return;
    const QString number = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 1);
    // Any answer but Yes, closing the box included, deletes nothing.
    if (ui::MsgBox(QStringLiteral("是否要删除  编号为") + number + QStringLiteral("的信息?"), ui::vbYesNo) != ui::vbYes)
        return;
    const qint64 id = currentId();
    bool deleted = false;
    {
        const db::SaveAction saving;
        if (!guarded([&] { deleted = DeleteFile(db::main(), id); }))
            return;
    }
    // Runs also when DeleteFile found the row already gone, so inputs and list no longer show it
    // in either case; only the final message differs.
    clearInputs();
    Command1->setText(QStringLiteral("新增"));
    加载文件类别();
    刷新文件列表();
    info(deleted ? QStringLiteral("删除成功!") : QStringLiteral("该文件已被删除，请刷新列表!"));
}

// Shows the viewer without waiting and brings it to the front; an open
// viewer loads the new choice.
static void showViewerModeless()
{
    // No id is passed along: LoadChosenFile reads the two shared ids, so the caller sets them
    // first.
    if (QWidget *w = platform::ShowRegisteredWindow(ViewerScreen, {}))
        if (auto *viewer = dynamic_cast<Frm公司文件浏览 *>(w))
            viewer->LoadChosenFile();
}

// A downloadable file: a PDF shows in the viewer, anything else is written
// into the program folder and opened on the desktop.
static void openDownloadable(qint64 id, const QString &listedTitle)
{
    // The id serves ReadFile, while a PDF is shown by the shared ids; both must name the same
    // file. A file deleted since it was listed opens nothing.
    guarded([&] {
        const auto file = ReadFile(db::main(), id);
        if (!file)
            return;
        if (IsPdfExtension(file->extension))
            showViewerModeless();
        else
            OpenThroughShell(*file, listedTitle);
    });
}

void Frm公司文件上传::gridDblClick()
{
    if (!currentRowHoldsFile()) {
        info(kNoRow);
        return;
    }
    // Setting one id without zeroing the other would leave two choices, and the viewer would show
    // neither.
    UploadWindowFileId = currentId();
    QueryWindowFileId = 0;
    // Without the download mark the file goes to the viewer alone, so no copy reaches the desktop
    // program.
    if (MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kDownloadCol) != QStringLiteral("√")) {
        showViewerModeless();
        return;
    }
    openDownloadable(UploadWindowFileId, MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 3));
}

// ---- query ------------------------------------------------------------------

Frm公司文件查询::Frm公司文件查询(QWidget *parent) : QWidget(parent)
{
    setObjectName(QueryScreen);
    setWindowTitle(QStringLiteral("公司文件查询"));
    resize(1100, 640);
    auto *root = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(frame);
    txtBH = lineEdit(frame);
    Combo1 = new QComboBox(frame);
    txtMC = lineEdit(frame);
    txtZY = lineEdit(frame);
    txtKey = lineEdit(frame);
    txtJB = lineEdit(frame);
    const std::pair<const char *, QWidget *> fields[] = {{"文件编号", txtBH}, {"文件类别", Combo1}, {"文件名称", txtMC},
                                                         {"文件摘要", txtZY}, {"关键字", txtKey},   {"级别", txtJB}};
    for (int i = 0; i < 6; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(fields[i].first), frame), i / 3, (i % 3) * 2);
        g->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    comLook = new QPushButton(QStringLiteral("查询"), frame);
    comDownLoad = new QPushButton(QStringLiteral("下载"), frame);
    comClose = new QPushButton(QStringLiteral("退出"), frame);
    g->addWidget(comLook, 0, 6);
    g->addWidget(comDownLoad, 0, 7);
    g->addWidget(comClose, 1, 7);
    root->addWidget(frame);
    MSFlexGrid1 = new FileListGrid(this);
    root->addWidget(MSFlexGrid1, 1);
    Label2 = new QLabel(this);
    root->addWidget(Label2);
    StatusBar1 = new QStatusBar(this);
    root->addWidget(StatusBar1);
    MSFlexGrid1->Reset(true);

    // 查询文件 turns database and file errors into boxes, so control comes back here and the wait
    // cursor is taken off again.
    QObject::connect(comLook, &QPushButton::clicked, this, [this] {
        StatusBar1->showMessage(QStringLiteral("正在进行查询处理,请稍候......"));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        查询文件();
        QGuiApplication::restoreOverrideCursor();
        StatusBar1->showMessage(QStringLiteral("统计完成,请查阅!"));
        // The new list has no clicked row yet; a click or double click on a row marked "√" enables
        // the button again.
        comDownLoad->setEnabled(false);
    });
    QObject::connect(comDownLoad, &QPushButton::clicked, this, [this] { download(); });
    QObject::connect(comClose, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    QObject::connect(MSFlexGrid1, &FileListGrid::Click, this, [this](int, int) { click(); });
    QObject::connect(MSFlexGrid1, &FileListGrid::DblClick, this, [this](int, int) { dblClick(); });

    // Its categories or nothing: a screen that could not read them says why
    // once and closes.
    ui::LoadWindow(this, [this] { 读取文件类别(); }, loadFailureBox(QString()));
    comDownLoad->setEnabled(false);
    Label2->setText(QStringLiteral("* 注意事项：当双击列表信息时显示文件浏览。"));
}

void Frm公司文件查询::加载文件类别()
{
    guarded([&] { 读取文件类别(); }, QString());
}

// "全部" is added before the query, so it is there even when reading the categories throws. As entry
// 0 it stands for no category criterion.
void Frm公司文件查询::读取文件类别()
{
    Combo1->clear();
    Combo1->addItem(QStringLiteral("全部"));
    Combo1->setCurrentIndex(0);
    Combo1->addItems(Categories(db::main()));
    Combo1->setCurrentIndex(0);
}

void Frm公司文件查询::查询文件()
{
    MSFlexGrid1->Reset(true);
    guarded([&] {
        // The order is that of Criteria, not of the screen: level comes before keyword here, while
        // the form shows them the other way round.
        Criteria c{txtBH->text(), Combo1->currentIndex() > 0 ? Combo1->currentText() : QString(), txtMC->text(),
                   txtZY->text(),  txtJB->text(), txtKey->text()};
        ListResult r = SearchFiles(db::main(), UserFileLevel(db::main(), SessionPostNo), c, MSFlexGrid1->TakeEmptyRows());
        if (!r.refusal.isEmpty()) {
            info(r.refusal);
            return;
        }
        MSFlexGrid1->SetFiles(std::move(r.rows), true);
    });
}

// Tells the user itself when no file row is current, so callers simply return on false.
bool Frm公司文件查询::rowCheck()
{
    const int row = MSFlexGrid1->Row();
    if (MSFlexGrid1->Rows() >= 2 && row >= 1 && !MSFlexGrid1->TextMatrix(row, 1).isEmpty())
        return true;
    info(kNoRow);
    return false;
}

void Frm公司文件查询::click()
{
    if (rowCheck())
        comDownLoad->setEnabled(MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kDownloadCol) == QStringLiteral("√"));
}

void Frm公司文件查询::dblClick()
{
    if (!rowCheck())
        return;
    const int row = MSFlexGrid1->Row();
    comDownLoad->setEnabled(MSFlexGrid1->TextMatrix(row, kDownloadCol) == QStringLiteral("√"));
    // Both ids are set before either way of opening, because the modal viewer and the modeless one
    // read them in LoadChosenFile.
    QueryWindowFileId = MSFlexGrid1->TextMatrix(row, kIdCol).toLongLong();
    UploadWindowFileId = 0;
    if (MSFlexGrid1->TextMatrix(row, kDownloadCol) == QStringLiteral("√")) {
        打开文件();
        return;
    }
    // The viewer loads before it is shown and lives only for this call; its destructor removes the
    // working copy when the modal loop ends.
    Frm公司文件浏览 viewer(this);
    viewer.LoadChosenFile();
    ui::ExecModal(&viewer);
}

void Frm公司文件查询::download()
{
    // "下载" serves only a file marked for download, whatever row the
    // keyboard moved to since the last click.
    if (!rowCheck())
        return;
    if (MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kDownloadCol) != QStringLiteral("√")) {
        comDownLoad->setEnabled(false);
        info(QStringLiteral("该文件不允许下载!"));
        return;
    }
    下载文件();
}

void Frm公司文件查询::打开文件()
{
    // A PDF is shown by QueryWindowFileId, which dblClick has just set from this same row.
    openDownloadable(MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kIdCol).toLongLong(),
                     MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 3));
}

void Frm公司文件查询::下载文件()
{
    const qint64 id = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kIdCol).toLongLong();
    guarded([&] {
        const auto file = ReadFile(db::main(), id);
        if (!file)
            return;
        // For the extension "pdf" the filter reads "指定文件 (*.pdf)".
        const QString filter = QStringLiteral("指定文件 (*.") + file->extension + QStringLiteral(")");
        // A slash in the title would be taken as a folder: "2026/预算" is proposed as "2026_预算".
        const QString proposed = platform::InDocumentsFolder(
            QString(file->title).replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_')));
        // One replace question, No its default: the save dialog asks of a
        // name as typed; a name typed without the file's extension takes it,
        // and ui::AskToReplace asks of the name so completed.
        const QString path = file->extension.isEmpty()
                                 ? ui::dialogs().saveFile(QStringLiteral("下载"), proposed, filter)
                                 : ui::SaveFileOfKind(QStringLiteral("下载"), proposed, filter);
        // An empty path means the dialog was cancelled: nothing is written and no box appears.
        if (path.isEmpty())
            return;
        ::WriteBytesToFile(file->bytes, path);
        // An exception from the write skips this box; a file error is then shown by guarded().
        ui::MsgBox(QStringLiteral("文件下载成功!"), ui::vbOKOnly | ui::vbInformation);
    }, QString());
}

} // namespace files::gui
