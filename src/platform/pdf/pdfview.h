// A view of a PDF file, its pages one under the other at the view's width.
// The PDF library behind it is the module tavrin_pdf, loaded when the first
// view is made.
#pragma once

#include <QString>
#include <QWidget>

namespace platform {

class PdfEngine;

class PdfView : public QWidget {
public:
    explicit PdfView(QWidget *parent = nullptr);
    ~PdfView() override;

    // Shows a file: 0 when it shows, a negative code when it cannot be read
    // as a PDF (or no PDF library could be loaded).
    int load(const QString &path);
    // Lets go of the file shown.
    void close();
    int pageCount() const;

private:
    PdfEngine *engine_ = nullptr;
};

} // namespace platform
