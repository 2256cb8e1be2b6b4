// The company-file windows. Each is a thin shell over files/company_files.h.
#pragma once

#include "files/company_files.h"
#include "files/ui/file_list_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QWidget>
#include <array>

namespace platform {
class PdfView;
}

namespace files::gui {

inline const QString UploadScreen = QStringLiteral("Frm公司文件上传");
inline const QString QueryScreen = QStringLiteral("Frm公司文件查询");
inline const QString ViewerScreen = QStringLiteral("Frm公司文件浏览");

// The viewer: one company file in a PDF view, from a private working copy
// that is removed when the window closes or shows another file.
class Frm公司文件浏览 : public QDialog {
public:
    explicit Frm公司文件浏览(QWidget *parent = nullptr);
    ~Frm公司文件浏览() override;

    // Chooses the file from the two windows' FileID and shows it.
    void LoadChosenFile();
    // The status of the last load: 0 or more when the file shows, negative
    // when it could not be shown (or no file was chosen: -1).
    int ViewerStatus() const { return m_status; }
    QString WorkingPath() const { return m_workPath; }

    QLabel *Title = nullptr;
    platform::PdfView *PDFView1 = nullptr;
    QPushButton *Command1 = nullptr; // 退出

protected:
    void closeEvent(QCloseEvent *e) override;
    // Inside the main window it fills the MDI area: the page reads at the
    // program's first size.
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void removeWorkingCopy();
    QString m_workPath;
    int m_status = -1;
};

class Frm公司文件上传 : public QWidget {
public:
    explicit Frm公司文件上传(QWidget *parent = nullptr);

    // search frame "查询条件"
    QLineEdit *txtBH, *txtMC, *txtZY, *txtJB, *txtKey;
    QComboBox *Combo2;
    QPushButton *comLook;
    // input frame "输入资料"
    std::array<QLineEdit *, 4> Text1{};
    QLineEdit *Text4, *Text2;
    QComboBox *Combo1;
    QCheckBox *DownLoad;
    QPushButton *Command5;
    // buttons and list
    QPushButton *Command1, *Command2, *Command3, *comClose;
    FileListGrid *MSFlexGrid1;

    bool AddMode() const;
    void 加载文件类别();
    void 读取文件类别();
    void 刷新文件列表();
    void 查询文件();
    // "确定" once its checks passed: stores the input as a new file, or
    // writes it over the current row's file.
    void 新增文件();
    void 修改文件();

private:
    void gridClick();
    void gridDblClick();
    void newOrCancel();
    void load();
    void confirm();
    void remove();
    bool currentRowHoldsFile();
    void copyRowToInputs();
    void clearInputs();
    FileInput input() const;
    qint64 currentId() const;
    void errorBox(const QString &description);
};

class Frm公司文件查询 : public QWidget {
public:
    explicit Frm公司文件查询(QWidget *parent = nullptr);

    QLineEdit *txtBH, *txtMC, *txtZY, *txtKey, *txtJB;
    QComboBox *Combo1;
    QPushButton *comLook, *comDownLoad, *comClose;
    FileListGrid *MSFlexGrid1;
    QLabel *Label2;
    QStatusBar *StatusBar1;

    void 加载文件类别();
    void 读取文件类别();
    void 查询文件();
    void 下载文件();
    void 打开文件();

private:
    bool rowCheck();
    void click();
    void dblClick();
    void download();
};

} // namespace files::gui
