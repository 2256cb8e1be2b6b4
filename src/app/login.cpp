/*
 * Logs a user in, either from a session on the program's command line or from a typed number and
 * password. The constructor tries the command line first; if that works, the main window is
 * already open when it returns, so the creator must ask sessionStarted() before showing this one.
 * Otherwise cmdOK_Click connects, checks the password and lists the posts, and List1_DblClick
 * stores the chosen one as the session. Typed logins all end in afterLogin, which closes the
 * window through unload. m_unloading separates that closing from the user's own, which ends the
 * program.
 */
#include "login.h"

#include "mainwindow.h"
#include "program.h"
#include "sessionstart.h"

#include "common/connection.h"
#include "common/session.h"
#include "common/settings.h"
#include "platform/itemtips.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace app {

namespace {

// The window constructed last. The destructor clears it only if it still points to the window
// being destroyed, so an older window going away does not hide a newer one.
frmLogin *g_current = nullptr;

// Converts a position and size given in twips, 1440 to the inch. At 96 dots per inch a pixel is 15
// twips, so a width of 1755 is 117 pixels.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(platform::TwipsToPixelsX(left), platform::TwipsToPixelsY(top), platform::TwipsToPixelsX(width),
                 platform::TwipsToPixelsY(height));
}

// The title in bold, drawn from the outlines of the face the window already
// uses, thickened and spaced as a bold face is. The Chinese bold face is a
// second large font file: loading it for these few characters took a third or
// more of all the time the program's start adds to a bare Qt window's.
void drawBoldText(QPainter &p, const QRectF &band, QFont font, const QString &text, const QColor &colour)
{
    // The pen grows with the font: at 36 pixels it is 2 wide, half of it outside the outline, and
    // the letters move 1.4 apart to make room.
    const qreal stroke = QFontInfo(font).pixelSize() / 18.0;
    font.setLetterSpacing(QFont::AbsoluteSpacing, stroke * 0.7);
    const QFontMetricsF metrics(font);
    QPainterPath outline;
    // addText wants the baseline, not the top. With ascent 30 and descent 10 the baseline lies 10
    // below the band's centre, so the text reaches 20 above and 20 below it.
    outline.addText(band.left(), band.center().y() + (metrics.ascent() - metrics.descent()) / 2, font, text);
    p.save();
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(outline);
    p.restore();
}

// The tables a login reads, in the order it reads them.
const QStringList &loginTables()
{
    static const QStringList tables = {QStringLiteral("员工档案"), QStringLiteral("岗位员工new"), QStringLiteral("岗位信息new"),
                                       QStringLiteral("职能部门new"), QStringLiteral("岗位类别"), QStringLiteral("职能部门类别")};
    return tables;
}

// Where the server refused the login a right (SQLSTATE 42501): the first of
// the login's tables the connection's user may not read, as the server
// says; empty otherwise.
QString unreadableLoginTable(const std::exception &e)
{
    const auto *dbe = dynamic_cast<const db::Error *>(&e);
    if (!dbe || dbe->number() != QLatin1String("42501") || db::main().engine() != db::Engine::PostgreSQL)
        return QString();
    // This check can fail too, for example when a table does not exist. The failure is swallowed
    // so that showError falls back to describing the first error.
    try {
        for (const QString &table : loginTables()) {
            // has_table_privilege parses its text as an SQL identifier, so the name is quoted
            // first to be taken literally.
            const QVariant may = db::main().scalar(
                QStringLiteral("SELECT pg_catalog.has_table_privilege(pg_catalog.quote_ident(CAST(? AS TEXT)), 'SELECT')"), {table});
            if (may.isValid() && !may.toBool())
                return table;
        }
    } catch (const std::exception &) {
    }
    return QString();
}

} // namespace

frmLogin::frmLogin(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    g_current = this;
    buildControls();

    LaunchCommandLine = ProgramCommandLine();
    if (!LaunchCommandLine.isEmpty()) {
        // On success the window has already unloaded itself, so nothing more is set up.
        if (startFromCommandLine())
            return;
        // A command line that is not a launcher's session is forgotten: no
        // launcher waits for this program, so 注销 shows the login window.
        LaunchCommandLine.clear();
        setProgramCommandLine(QString());
    }
    Label1->setText(QStringLiteral("V%1.%2版").arg(VersionMajor()).arg(VersionMinor()));
}

frmLogin::~frmLogin()
{
    if (g_current == this)
        g_current = nullptr;
}

frmLogin *frmLogin::current() { return g_current; }

bool frmLogin::isSwitchMode() const { return m_tag == u"切换"; }

void frmLogin::buildControls()
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Tavrin系统"));
    setFixedSize(platform::TwipsToPixelsX(5115), platform::TwipsToPixelsY(3420));

    QFont small = font();
    small.setPointSizeF(9);

    const QString edit = QStringLiteral(
        "QLineEdit { background: white; border: none; padding: 0 2px; lineedit-password-character: 42; }");
    TxtUser = new QLineEdit(this);
    TxtUser->setObjectName(QStringLiteral("TxtUser"));
    TxtUser->setGeometry(twipsRect(2070, 1050, 1755, 254));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(twipsRect(2070, 1440, 1755, 254));
    txtPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : {TxtUser, txtPassword}) {
        e->setFont(small);
        e->setStyleSheet(edit);
        e->setFrame(false);
        // Sends both fields' focus and key events through eventFilter.
        e->installEventFilter(this);
    }

    const QString button = QStringLiteral(
        "QPushButton { color: white; border: 1px solid #1b4f8a; border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b9be0, stop:1 #2c6cb8); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #74aef0, stop:1 #3a7dcc); }"
        "QPushButton:pressed { background: #24579a; }"
        "QPushButton:focus { border: 1px solid #f0a030; }");
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(2130, 1860, 746, 300));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsRect(3060, 1860, 746, 300));
    for (QPushButton *b : {cmdOK, cmdCancel}) {
        b->setFont(small);
        b->setStyleSheet(button);
        b->setAutoDefault(true); // Enter on a button presses it
        b->setCursor(Qt::PointingHandCursor);
    }

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(4260, 600, 750, 300));
    Label1->setFont(small);
    Label1->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // Wider than the old design's list so that "(主要)"/"(兼职)" stays in view.
    List1->setGeometry(twipsRect(180, 2250, 4785, 930));
    List1->setTextElideMode(Qt::ElideMiddle);
    // A post whose text the list cuts reads whole where the pointer rests.
    platform::ShowCutItemsWhole();
    List1->setFont(small);
    // List1_DblClick uses the row number as an index into m_postChoices, so the list must keep the
    // order in which it was filled.
    List1->setSortingEnabled(false);
    List1->hide();

    Label2 = new QLabel(QStringLiteral("请您选择要登录的岗位"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(180, 1770, 1860, 450));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setFont(small);
    Label2->setWordWrap(true);
    Label2->setStyleSheet(QStringLiteral("color: rgb(255, 128, 0); background: transparent;"));
    Label2->hide();

    setTabOrder(TxtUser, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, List1);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });

    // Centres the window in the area left free by panels. For a free area of 1920 by 1040 and a
    // window of 341 by 228, the centres are (959, 519) and (170, 113), which puts the corner at
    // (789, 406).
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

bool frmLogin::startFromCommandLine()
{
    const std::optional<QStringList> values = SplitLaunchCommandLine(LaunchCommandLine);
    if (!values)
        return false;
    common::setSessionValues(*values);
    if (!common::LoadSettingsAndConnect())
        return false;
    bool valid = false;
    // An exception here counts as an invalid session: it is shown, valid stays false, and the
    // session is cleared below.
    try {
        valid = LaunchSessionIsValid(db::main(), *values);
    } catch (const std::exception &e) {
        showError(e);
    }
    if (!valid) {
        // A session the organisation tables do not bear out is not taken.
        common::clearSession();
        return false;
    }
    m_sessionStarted = true;
    m_loggedIn = true;
    ShowMainWindow();
    // The creator cannot have set Qt::WA_DeleteOnClose while the constructor still runs, so unload
    // does not delete the object and sessionStarted() can be asked afterwards.
    unload();
    return true;
}

void frmLogin::showError(const std::exception &e)
{
    // A refused table right gets its own message, naming the configured database user and the
    // table; other errors get the general text.
    if (const QString table = unreadableLoginTable(e); !table.isEmpty()) {
        ui::MsgBox(QStringLiteral("数据库用户“%1”无权读取数据表“%2”，无法登录：请在设置文件的 [DBConfig] UID 中填写本程序自己的数据库用户"
                                  "（有权读写本程序数据表的用户）。")
                       .arg(common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("UID")).trimmed(), table),
                   ui::vbInformation, ui::applicationTitle());
        return;
    }
    const ErrorInfo info = DescribeError(e);
    ui::MsgBox(db::ErrorBoxText(info.description, info.number + QLatin1Char(' ') + info.description), ui::vbInformation,
               ui::applicationTitle());
}

// Runs a typed login. Each refusal returns with the window still open for another try, except a
// failed connection, which ends the program with code 1.
void frmLogin::cmdOK_Click()
{
    const QString user = TxtUser->text();
    const QString password = txtPassword->text();
    if (user.isEmpty()) {
        ui::MsgBox(QStringLiteral("用户名不能为空!"), ui::vbInformation);
        return;
    }
    if (password.isEmpty()) {
        ui::MsgBox(QStringLiteral("密码不能为空!"), ui::vbInformation);
        return;
    }
    try {
        // Drops the earlier session before anything is checked, so a refused login leaves no old
        // values behind.
        common::clearSession();
        if (!common::LoadSettingsAndConnect()) {
            EndProgram(1);
            return;
        }
        // This path needs no post: it sets only the session number and goes straight to
        // afterLogin.
        if (IsBuiltInSuperUser(user, password)) {
            SessionEmployeeNo = kSuperUserSessionNo;
            afterLogin();
            return;
        }
        if (!StaffPasswordMatches(db::main(), user, password)) {
            ui::MsgBox(QStringLiteral("用户名或密码不正确,请重新输入!"), ui::vbInformation);
            return;
        }
        const QList<common::PostChoice> posts = common::CurrentPostChoices(db::main(), user);
        if (posts.isEmpty()) {
            ui::MsgBox(QStringLiteral("对不起，您没有岗位，请选择系统管理员"), ui::vbOKOnly);
            return;
        }
        List1->clear();
        // Filled from the same list and in the same order as List1, so that row n is post n.
        m_postChoices = posts;
        for (const common::PostChoice &p : posts)
            List1->addItem(p.listText());
        // A single post is taken without asking. The row must be set first, because List1_DblClick
        // reads the current row. With several posts the window stays open until one is
        // double-clicked.
        if (posts.size() == 1) {
            List1->setCurrentRow(0);
            List1_DblClick();
        } else {
            Label2->show();
            List1->show();
        }
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frmLogin::List1_DblClick()
{
    // currentRow is -1 when nothing is selected, in which case nothing happens.
    const int row = List1->currentRow();
    if (row < 0 || row >= m_postChoices.size())
        return;
    // The session must be complete before afterLogin, which may open the main window.
    common::setSessionValues(TrimmedSessionValues(m_postChoices[row]));
    afterLogin();
}

void frmLogin::afterLogin()
{
    m_loggedIn = true;
    // In switch mode the window was called up by the main window's logout, so no main window is
    // opened from here.
    if (!isSwitchMode())
        ShowMainWindow();
    unload();
}

void frmLogin::cmdCancel_Click()
{
    EndProgram();
    // Set before the dialog closes: a reject() that arrives during the closing then goes straight
    // to QDialog instead of ending the program a second time.
    m_unloading = true;
    QDialog::reject();
}

// Qt brings Esc and the window's closing here. Unless the window is already unloading, they are
// treated as Cancel.
void frmLogin::reject()
{
    if (m_unloading) {
        QDialog::reject();
        return;
    }
    cmdCancel_Click();
}

void frmLogin::unload()
{
    if (m_unloading)
        return;
    // Set before done, so a second unload returns at once and a reject() during the closing does
    // not end the program.
    m_unloading = true;
    done(QDialog::Accepted);
    // Deletion waits for the event loop, because callers such as cmdOK_Click and List1_DblClick
    // still have to return through this object.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && (edit == TxtUser || edit == txtPassword)) {
        if (event->type() == QEvent::FocusIn) {
            // The selection waits for the event loop because a mouse click places the cursor after
            // the focus arrives, which would undo it. With edit as the context, the timer is
            // dropped if the field is destroyed first.
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
            // Going back to the user field hides the posts, since they belong to the number
            // entered before.
            if (edit == TxtUser) {
                Label2->hide();
                List1->hide();
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves on as Tab does.
                if (edit == TxtUser)
                    txtPassword->setFocus(Qt::TabFocusReason);
                else
                    cmdOK->setFocus(Qt::TabFocusReason);
                // The key is consumed here; otherwise QDialog would also take Enter as a press of
                // its default button.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLogin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x2c, 0x6c, 0xb8));
    // The two stops 0.01 apart make an almost sharp edge: in a window 228 pixels high the colour
    // changes between about 64 and 66. The title band below uses the same 0.28, so change them
    // together.
    sky.setColorAt(0.28, QColor(0x5b, 0x9b, 0xe0));
    sky.setColorAt(0.29, QColor(0xea, 0xf2, 0xfb));
    sky.setColorAt(1, QColor(0xc8, 0xdc, 0xf2));
    p.fillRect(r, sky);

    QFont title = font();
    title.setPointSizeF(15);
    drawBoldText(p, QRectF(16, 0, r.width() - 32, r.height() * 0.28), title, QStringLiteral("Tavrin 协同办公"),
                 Qt::white);

    QFont caption = font();
    caption.setPointSizeF(9);
    p.setFont(caption);
    p.setPen(QColor(0x1b, 0x3f, 0x6e));
    const QRect user = TxtUser->geometry();
    const QRect password = txtPassword->geometry();
    // The captions are placed from the fields' geometry and follow them if they move. Starting 64
    // to the left with a width of 58 leaves a gap of 6 before the field.
    p.drawText(QRect(user.left() - 64, user.top() - 2, 58, user.height() + 4), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("工号："));
    p.drawText(QRect(password.left() - 64, password.top() - 2, 58, password.height() + 4),
               Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("密码："));
    p.setPen(QColor(0x9f, 0xbf, 0xe3));
    // The frame lies just outside the field, which would otherwise cover it. For a field from x
    // 138 to 254 the lines are at 137 and 255.
    for (const QRect &box : {user, password})
        p.drawRect(box.adjusted(-1, -1, 0, 0));
    p.setPen(QPen(QColor(0x1b, 0x4f, 0x8a), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the centre of the one-pixel pen in the middle of the outermost
    // pixels, so the border is sharp and not cut off.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace app
