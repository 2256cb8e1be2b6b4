// What the PDF view needs of a PDF library. The library (QtPdf) is used by
// the module tavrin_pdf, loaded when the first PDF view is made.
#pragma once

#include <QString>

class QWidget;

namespace platform {

class PdfEngine {
public:
    virtual ~PdfEngine() = default;
    // The engine's view, pages one under the other at the view's width; the
    // PDF view deletes it.
    virtual QWidget *widget() = 0;
    // Shows a file: 0 when it shows, else a positive error code.
    virtual int load(const QString &path) = 0;
    virtual void close() = 0;
    virtual int pageCount() const = 0;
};

} // namespace platform

extern "C" {
using TavrinPdfCreate = platform::PdfEngine *(*)(QWidget *parent);
}
