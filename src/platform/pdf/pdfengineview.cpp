// The PDF library of the PDF view, built as the module tavrin_pdf.
#include "platform/pdf/pdfengine.h"

#include <QPdfDocument>
#include <QPdfView>

namespace {

// Adapts Qt's PDF viewer to the PdfEngine interface. The document is a child of the view, so
// deleting the view frees both, while deleting the engine frees neither.
class Engine final : public platform::PdfEngine {
public:
    explicit Engine(QWidget *parent) : m_view(new QPdfView(parent)), m_doc(new QPdfDocument(m_view))
    {
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_view->setDocument(m_doc);
    }
    QWidget *widget() override { return m_view; }
    int load(const QString &path) override
    {
        const QPdfDocument::Error err = m_doc->load(path);
        // At least 1 for a failure, since 0 means that the file shows.
        return err == QPdfDocument::Error::None ? 0 : std::max(1, int(err));
    }
    void close() override { m_doc->close(); }
    int pageCount() const override { return m_doc->pageCount(); }

private:
    // Declared before m_doc because the document's construction takes the view as its parent.
    QPdfView *m_view;
    QPdfDocument *m_doc;
};

} // namespace

// C linkage keeps the name unmangled for the lookup by string.
extern "C" Q_DECL_EXPORT platform::PdfEngine *tavrin_pdf_create(QWidget *parent)
{
    return new Engine(parent);
}
