/*
 * Hosts the view of a PDF engine that is created through a function looked up in a module. When
 * the lookup fails, engine_ stays null and the other methods answer without it.
 */
#include "platform/pdf/pdfview.h"

#include "platform/modules.h"
#include "platform/pdf/pdfengine.h"

#include <QVBoxLayout>

namespace platform {

PdfView::PdfView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QString why;
    const auto create = reinterpret_cast<TavrinPdfCreate>(ModuleFunction(QStringLiteral("tavrin_pdf"), "tavrin_pdf_create", &why));
    if (!create) {
        qWarning("PDF view without a PDF library: %s", qPrintable(why));
        return;
    }
    engine_ = create(this);
    layout->addWidget(engine_->widget());
}

PdfView::~PdfView()
{
    if (engine_) {
        // Fetched first, because only the engine can hand out its widget.
        QWidget *w = engine_->widget();
        delete engine_;
        delete w;
    }
}

// The engine's positive codes change sign here: 3 becomes -3, and 0 stays 0.
int PdfView::load(const QString &path) { return engine_ ? -engine_->load(path) : -1; }

void PdfView::close()
{
    if (engine_)
        engine_->close();
}

int PdfView::pageCount() const { return engine_ ? engine_->pageCount() : 0; }

} // namespace platform
