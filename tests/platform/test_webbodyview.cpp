// The HTML body view: one view for all cases (Chromium starts once). Working
// files with their pictures, the body with the live state of its form
// fields, replacing the body, page scripts off, printing with and without
// the dialog; a large body drawn in two steps and read, changed and
// printed whole.
#include "platform/htmltags.h"
#include "platform/twips.h"
#include "platform/web/webbodyview.h"
#include "scripted_dialogs.h"
#include "standin_web_engine.h"

#include "body_test_util.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace bodytest;
#include <memory>
#include <optional>

using platform::WebBodyView;
namespace html = platform::html;

namespace {

// Before the application exists: Chromium as root and offscreen.
const bool kChromiumSetUp = [] {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-background-networking --disable-extensions");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Runs a script of the test in the view's isolated world and waits.
QVariant runScript(WebBodyView &view, const QString &script)
{
    bool answered = false;
    const QVariant result = view.runScript(script, 20000, &answered);
    EXPECT_TRUE(answered) << script.toStdString();
    return result;
}

// A form body as the templates hold them, declared in GB2312 as old files were.
const char *kForm =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>"
    "<div style=\"width:21cm\"><p>申请人：<INPUT id=name style=\"WIDTH: 80px\" value=旧></p>"
    "<p><input id=agree type=checkbox> 同意 <input id=other type=checkbox checked></p>"
    "<SELECT id=kind><OPTION value=1>甲</OPTION><OPTION value=2>乙</OPTION></SELECT>"
    "<TEXTAREA id=note style=\"FONT-SIZE: 12pt\">原文</TEXTAREA>"
    "<img id=pic src=\"fileimg/seal.png\">"
    "<script>document.body.innerHTML = 'page script ran';</script>"
    "</div></body></html>";

class WebBodyViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        view = new WebBodyView;
        view->resize(800, 600);
        view->show();
        QDir(dir->path()).mkpath(QStringLiteral("fileimg"));
        QImage seal(20, 10, QImage::Format_RGB32);
        seal.fill(Qt::red);
        seal.save(dir->filePath(QStringLiteral("fileimg/seal.png")));
    }
    static void TearDownTestSuite()
    {
        delete view;
        delete dir;
    }
    // The body the view reads; a test failure when it reads nothing.
    static QString readBody()
    {
        const std::optional<QString> body = view->BodyHtml();
        EXPECT_TRUE(body.has_value());
        return body.value_or(QString());
    }
    // Writes the body beside its pictures and loads it.
    static bool load(const QString &body)
    {
        const QString file = dir->filePath(QStringLiteral("NR.Html"));
        if (!WebBodyView::writeWorkingFile(file, body))
            return false;
        view->Navigate(file);
        return view->waitLoaded();
    }
    static QTemporaryDir *dir;
    static WebBodyView *view;
};

QTemporaryDir *WebBodyViewTest::dir = nullptr;
WebBodyView *WebBodyViewTest::view = nullptr;

} // namespace

TEST_F(WebBodyViewTest, LoadsWorkingFileWithItsPicturesAndTellsWhenLoaded)
{
    QSignalSpy spy(view, &WebBodyView::bodyLoaded);
    ASSERT_TRUE(load(u(kForm)));
    EXPECT_TRUE(view->isLoaded());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.first().first().toBool());
    // The file is UTF-8 and says so; the Chinese text arrives unchanged.
    QFile f(dir->filePath(QStringLiteral("NR.Html")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("charset=utf-8"));
    const QString body = readBody();
    EXPECT_TRUE(body.contains(u("申请人："))) << body.toStdString();
    // The page's own script (which would replace the body) did not run.
    EXPECT_TRUE(body.contains(u"<script>"));
    // The picture beside the file was found (its size is known once it is
    // decoded, which may come a moment after the load).
    int width = 0;
    for (int i = 0; i < 100 && width == 0; ++i) {
        width = runScript(*view, QStringLiteral("document.getElementById('pic').naturalWidth")).toInt();
        if (!width)
            QTest::qWait(50);
    }
    EXPECT_EQ(width, 20);
}

TEST_F(WebBodyViewTest, BodyCarriesTheLiveStateOfItsFields)
{
    ASSERT_TRUE(load(u(kForm)));
    // What a user does in the fields (properties, not markup).
    runScript(*view, u("var n = document.getElementById('name'); n.value = '张 \"三\"';"
                       "document.getElementById('agree').checked = true;"
                       "document.getElementById('other').checked = false;"
                       "document.getElementById('kind').selectedIndex = 1;"
                       "document.getElementById('note').value = 'a b\\nc & <d>';"));
    const QString body = readBody();
    const html::Tag name = html::findTag(body, u"input");
    ASSERT_TRUE(name.valid());
    EXPECT_EQ(html::unescape(*html::attribute(html::tagText(body, name), u"value")), u("张 \"三\""));
    const html::Tag agree = html::findTag(body, u"input", name.end);
    EXPECT_TRUE(html::hasAttribute(html::tagText(body, agree), u"checked")) << body.toStdString();
    const html::Tag other = html::findTag(body, u"input", agree.end);
    EXPECT_FALSE(html::hasAttribute(html::tagText(body, other), u"checked"));
    const html::Tag select = html::findTag(body, u"select");
    const html::Tag first = html::findTag(body, u"option", select.end);
    const html::Tag second = html::findTag(body, u"option", first.end);
    EXPECT_FALSE(html::hasAttribute(html::tagText(body, first), u"selected"));
    EXPECT_TRUE(html::hasAttribute(html::tagText(body, second), u"selected"));
    const html::Tag note = html::findTag(body, u"textarea");
    const html::Tag noteEnd = html::findEndTag(body, note);
    ASSERT_TRUE(noteEnd.valid());
    EXPECT_EQ(html::unescape(body.mid(note.end, noteEnd.start - note.end)), u("a b\nc & <d>"));
}

TEST_F(WebBodyViewTest, ReplacingTheBody)
{
    ASSERT_TRUE(load(u(kForm)));
    const QString replacement = u("<p id=\"x\">新的 \"正文\" \\ </script><script>document.title='ran'</script></p>");
    ASSERT_TRUE(view->setBodyHtml(replacement));
    const QString body = readBody();
    EXPECT_TRUE(body.contains(u("新的 \"正文\" \\ "))) << body.toStdString();
    EXPECT_FALSE(body.contains(u"申请人"));
    EXPECT_NE(runScript(*view, QStringLiteral("document.title")).toString(), u"ran");
    // The asynchronous form gives the same.
    auto delivered = std::make_shared<std::optional<std::optional<QString>>>();
    view->bodyHtml([delivered](const std::optional<QString> &h) { *delivered = h; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered->has_value(); }, 20000));
    EXPECT_EQ(**delivered, std::optional<QString>(body));
}

// An empty body is read as an empty text: only a body that could not be read
// is nothing.
TEST_F(WebBodyViewTest, AnEmptyBodyIsAnEmptyText)
{
    ASSERT_TRUE(load(QString()));
    const std::optional<QString> body = view->BodyHtml();
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(body->trimmed().isEmpty()) << body->toStdString();
}

// What a page gives decides what the view reads: a page that did not load, a
// script answering no body, or none at all within the time is nothing; a
// text, even empty, is the body.
TEST(WebBodyViewStandIn, ABodyThatCouldNotBeReadIsNothing)
{
    const struct {
        const char *what;
        testsupport::StandInBehaviour page;
        std::optional<QString> read;
    } cases[] = {
        {"the page does not load", {false, QVariant(QStringLiteral("<p>old</p>"))}, std::nullopt},
        {"the script answers no body", {true, QVariant()}, std::nullopt},
        {"the script never answers", {true, std::nullopt}, std::nullopt},
        {"the body is empty", {true, QVariant(QStringLiteral(""))}, QStringLiteral("")},
        {"the body has text", {true, QVariant(QStringLiteral("<p>正文</p>"))}, QStringLiteral("<p>正文</p>")},
    };
    for (const auto &c : cases) {
        const testsupport::StandInWebEngines engines(c.page);
        WebBodyView view;
        view.Navigate(QStringLiteral("/nowhere/page.Html"));
        EXPECT_EQ(view.BodyHtml(50), c.read) << c.what;
        auto delivered = std::make_shared<std::optional<std::optional<QString>>>();
        view.bodyHtml([delivered](const std::optional<QString> &h) { *delivered = h; });
        if (c.page.answer && c.page.loads) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return delivered->has_value(); }, 5000)) << c.what;
            EXPECT_EQ(**delivered, c.read) << c.what;
        } else if (!c.page.loads) {
            ASSERT_TRUE(delivered->has_value()) << c.what;
            EXPECT_EQ(**delivered, std::nullopt) << c.what;
        }
    }
}

TEST_F(WebBodyViewTest, MarkupThatIsNotWellFormed)
{
    ASSERT_TRUE(load(u("<div><p>未闭合 <b>bold <INPUT value=x <table><td>cell</div></i></p>")));
    const QString body = readBody();
    EXPECT_TRUE(body.contains(u("未闭合")) && body.contains(u"cell")) << body.toStdString();
    const html::Tag input = html::findTag(body, u"input");
    ASSERT_TRUE(input.valid());
    EXPECT_TRUE(html::attribute(html::tagText(body, input), u"value").has_value());
}

TEST_F(WebBodyViewTest, PrintsOnlyAPageThatLoaded)
{
    ScriptedDialogs dialogs;
    const QString pdf = dir->filePath(QStringLiteral("body.pdf"));
    const auto printer = [&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    };
    // Printing right after the navigation waits for the page.
    WebBodyView::writeWorkingFile(dir->filePath(QStringLiteral("print.Html")),
                                  u("<p>打印正文 print body</p>"));
    view->Navigate(dir->filePath(QStringLiteral("print.Html")));
    auto p1 = printer();
    const mode_t umaskBefore = ::umask(022);
    ASSERT_TRUE(view->Print(false, p1.get()));
    ::umask(umaskBefore);
    EXPECT_TRUE(pdfText(pdf).contains(u"print body"));
    // A new PDF has the permissions of the program's other new files (0666
    // under the umask), not the engine's own (the owner's alone).
    struct stat made = {};
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, mode_t(0644)) << std::oct << (made.st_mode & 0777);

    // With the dialog: cancelled prints nothing, accepted prints.
    QFile::remove(pdf);
    dialogs.printerAccepted = false;
    auto p2 = printer();
    EXPECT_FALSE(view->Print(true, p2.get()));
    EXPECT_FALSE(QFile::exists(pdf));
    dialogs.printerAccepted = true;
    auto p3 = printer();
    EXPECT_TRUE(view->Print(true, p3.get()));
    EXPECT_TRUE(pdfText(pdf).contains(u"print body"));

    // A page that did not load is neither read nor printed.
    QFile::remove(pdf);
    QSignalSpy spy(view, &WebBodyView::bodyLoaded);
    view->Navigate(dir->filePath(QStringLiteral("missing.Html")));
    EXPECT_FALSE(view->waitLoaded());
    EXPECT_FALSE(view->isLoaded());
    EXPECT_EQ(view->BodyHtml(), std::nullopt);
    auto p4 = printer();
    EXPECT_FALSE(view->Print(false, p4.get()));
    EXPECT_FALSE(view->setBodyHtml(QStringLiteral("<p>x</p>")));
    ASSERT_GE(spy.count(), 1);
    EXPECT_FALSE(spy.last().first().toBool());
}

// A large body (over four times what is drawn first: its markup inflated by
// long titles) in a container, with a field in its first part and its last
// paragraphs after the container.
QString largeBody()
{
    QString page = u("<html><head><style>p { margin: 0 }</style></head><body><div id=\"sheet\" style=\"width: 15cm\">"
                     "<p>申请人：<input id=\"name\" value=\"旧\"></p>");
    const QString title(200, QLatin1Char('t'));
    for (int i = 0; page.size() < 5 * WebBodyView::FirstPartChars; ++i)
        page += QStringLiteral("<p title=\"%1\">段落 %2</p>").arg(title).arg(i);
    return page + u("<p id=\"last\">末段 last paragraph</p></div><p id=\"after\">附言</p></body></html>");
}

// Shown in two steps: the working file holds the first part only, what is
// read at once after the load is the whole body (as the page loaded whole
// gives it), and the rest arrives by itself once the first part is drawn.
TEST_F(WebBodyViewTest, ALargeBodyIsDrawnInTwoStepsAndReadWhole)
{
    const QString page = largeBody();
    ASSERT_TRUE(load(page));
    const QString whole = readBody();
    ASSERT_TRUE(whole.contains(u"id=\"after\"")) << whole.size();

    const QString file = dir->filePath(QStringLiteral("NR.Html"));
    ASSERT_TRUE(view->showBody(file, page));
    ASSERT_TRUE(view->waitLoaded());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString firstPart = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(firstPart.contains(u("申请人："))) << firstPart.size();
    EXPECT_FALSE(firstPart.contains(u"id=\"last\""));
    EXPECT_LT(firstPart.size(), page.size() / 4);
    EXPECT_EQ(readBody(), whole);

    // Not read this time: the page completes itself, once.
    ASSERT_TRUE(view->showBody(file, page));
    ASSERT_TRUE(view->waitLoaded());
    const auto arrived = [] {
        return runScript(*view, QStringLiteral("document.getElementById('after') !== null")).toBool();
    };
    EXPECT_TRUE(QTest::qWaitFor(arrived, 20000));
    EXPECT_EQ(readBody(), whole);
    // Loaded again, it is whole again.
    view->Refresh();
    ASSERT_TRUE(view->waitLoaded());
    EXPECT_EQ(readBody(), whole);
    // A small body is written and drawn whole.
    ASSERT_TRUE(view->showBody(file, u(kForm)));
    ASSERT_TRUE(view->waitLoaded());
    written.close();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(u"TEXTAREA"));
}

// What is typed into the first part, a replaced body and a print at once
// after the load are those of the whole body.
TEST_F(WebBodyViewTest, ABodyShownInTwoStepsIsChangedAndPrintedWhole)
{
    const QString page = largeBody();
    const QString file = dir->filePath(QStringLiteral("NR.Html"));
    ASSERT_TRUE(view->showBody(file, page));
    ASSERT_TRUE(view->waitLoaded());
    runScript(*view, QStringLiteral("document.getElementById('name').value = '新'"));
    const QString body = readBody();
    EXPECT_TRUE(body.contains(u("value=\"新\""))) << body.left(400).toStdString();
    EXPECT_TRUE(body.contains(u"id=\"after\""));

    // Replaced at once: the rest never follows into the new body.
    ASSERT_TRUE(view->showBody(file, page));
    ASSERT_TRUE(view->setBodyHtml(u("<p>新的正文</p>")));
    QTest::qWait(300);
    EXPECT_EQ(readBody(), u("<p>新的正文</p>"));

    // Printed at once: the last paragraph is on paper.
    ScriptedDialogs dialogs;
    const QString pdf = dir->filePath(QStringLiteral("large.pdf"));
    QFile::remove(pdf);
    ASSERT_TRUE(view->showBody(file, page));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(view->Print(false, &printer));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"last paragraph")) << text.right(200).toStdString();
}

TEST_F(WebBodyViewTest, PageWidthsOfA4)
{
    view->setPageWidth(WebBodyView::PageWidth::A4Landscape);
    EXPECT_EQ(view->width(), platform::TwipsToPixelsX(15880));
    view->setPageWidth(WebBodyView::PageWidth::A4Portrait);
    EXPECT_EQ(view->width(), platform::TwipsToPixelsX(10200));
}
