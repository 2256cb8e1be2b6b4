// The baseline of the start-up figure: a Qt Widgets program that shows one
// window and ends once it is shown, as the program does with
// --benchmark-startup.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("登录"));
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    return 0;
}
