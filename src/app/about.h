// The About box: the product line with the program's version, and a button
// that starts the machine-information tool.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

// The machine-information tool: setting [Program] SysInfo (a command line),
// else the first of a few Linux tools that is installed; "" for none.
QString SysInfoCommand();

class frmAbout : public QWidget {
public:
    explicit frmAbout(QWidget *parent = nullptr);

    QLabel *Picture1 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

    void cmdOK_Click();
    void cmdSysInfo_Click();
    // Starts the machine-information tool; says "此时系统信息不可用" when
    // there is none or it cannot be started.
    static void StartSysInfo();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false;
};

// Registers the shell's own screens (the About box) in the screen registry.
void RegisterShellScreens();

} // namespace app
