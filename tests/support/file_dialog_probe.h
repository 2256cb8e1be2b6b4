// Looks at the real file dialog the program opens next, as the user sees
// it: the folder it starts in and the size and date columns' texts on one
// file's row;
// then cancels it. Used with ui::QtDialogs installed as the dialog seam.
//
//   FileDialogSeen seen;
//   ProbeNextFileDialog(seen, QStringLiteral("报价单.pdf"));
//   window->addButton->click();            // opens the dialog
//   EXPECT_EQ(seen.folder, documents);
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QTreeView>

struct FileDialogSeen {
    QString folder; // canonical; "no file dialog" when none opened
    QString date;   // the date column on the file's row, empty when not listed
    QString size;   // the size column on the file's row, empty when not listed
};

// Waits (up to five seconds) for the file's row to be listed.
inline void ProbeNextFileDialog(FileDialogSeen &seen, const QString &fileName = QString())
{
    QTimer::singleShot(0, [&seen, fileName] {
        auto *box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!box) {
            seen.folder = QStringLiteral("no file dialog");
            return;
        }
        seen.folder = QDir(box->directory().absolutePath()).canonicalPath();
        const auto *view = box->findChild<QTreeView *>(QStringLiteral("treeView"));
        for (int wait = 0; view && !fileName.isEmpty() && seen.date.isEmpty() && wait < 250; ++wait) {
            QTest::qWait(20);
            const QAbstractItemModel *model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->index(r, 0, root).data().toString() == fileName) {
                    seen.size = model->index(r, 1, root).data().toString();
                    seen.date = model->index(r, 3, root).data().toString();
                }
        }
        box->reject();
    });
}
