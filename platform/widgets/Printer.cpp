#include "Printer.h"

#include "Dialogs.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <memory>

namespace platform {

namespace {

// A name that every file system takes: no separators or control characters, blanks collapsed.
QString SafeFileName(const QString& title)
{
    QString name;
    for (const QChar c : title)
        name.append(c.category() == QChar::Other_Control || c == u'/' || c == u'\\' || c == u':' ? QChar(u'_') : c);
    name = name.simplified();
    return name.isEmpty() ? QStringLiteral("Snippary") : name;
}

// "<name>.pdf" in the folder, or "<name> (2).pdf" and so on: an earlier printout is never replaced.
QString FreshPdfPath(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    return path;
}

// Whether the PDF was written to its end: a write that failed (a full disk, say) drops the rest
// of the file, its closing "%%EOF" with it.
bool PdfComplete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || !file.seek(std::max<qint64>(0, file.size() - 64)))
        return false;
    return file.readAll().trimmed().endsWith("%%EOF");
}

// A printout that failed is no printout: removed, so no cut file is taken for one (nor keeps a
// full disk full). Only a plain file goes; a device such as /dev/full, or a link, is left alone.
void RemoveFailedPrintout(const QString& path)
{
    const QFileInfo info(path);
    if (!path.isEmpty() && !info.isSymLink() && info.isFile())
        QFile::remove(path);
}

// A QPrinter whose document failed to write goes on writing nothing (its PDF stream stays in
// error), so a failed print hands the printer's settings on to a fresh one.
std::unique_ptr<QPrinter> Successor(const QPrinter& old)
{
    auto next = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (old.outputFormat() == QPrinter::NativeFormat) {
        next->setPrinterName(old.printerName());
    } else {
        next->setOutputFormat(QPrinter::PdfFormat);
        next->setOutputFileName(old.outputFileName());
    }
    next->setPageLayout(old.pageLayout());
    next->setFullPage(old.fullPage());
    next->setCopyCount(old.copyCount());
    next->setCollateCopies(old.collateCopies());
    next->setColorMode(old.colorMode());
    next->setDuplex(old.duplex());
    next->setPageOrder(old.pageOrder());
    next->setPdfVersion(old.pdfVersion());
    next->setDocName(old.docName());
    next->setCreator(old.creator());
    return next;
}

QString DefaultPdfFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

class TQtPrinter final : public TPrinter {
public:
    TQtPrinter() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
    ~TQtPrinter() override
    {
        if (m_painter.isActive())
            m_painter.end();
    }

    void SetTitle(const QString& title) override
    {
        m_title = title;
        m_printer->setDocName(title);
    }
    void SetFont(const QFont& font, const QColor& colour) override
    {
        m_font = font;
        // The em height in device pixels, rounded as the geometry of the page is.
        if (font.pointSize() > 0)
            m_font.setPixelSize(std::max(1, MulDiv(font.pointSize(), ResolutionY(), 72)));
        m_colour = colour;
        if (m_painter.isActive())
            ApplyFont();
    }
    int PageWidth() const override { return m_printer->width(); }
    int PageHeight() const override { return m_printer->height(); }
    int ResolutionY() const override { return m_printer->logicalDpiY(); }

    void BeginDoc() override
    {
        Abort();
        m_outputFile.clear();
        if (m_printer->outputFormat() == QPrinter::PdfFormat) {
            // Only the print dialog names the file for one document; otherwise a fresh name
            // beside the last printout, so a printout is never silently replaced.
            if (!m_fileChosen || m_printer->outputFileName().isEmpty())
                m_printer->setOutputFileName(FreshPdfPath(m_folder, SafeFileName(m_title)));
            m_outputFile = m_printer->outputFileName();
            m_folder = QFileInfo(m_outputFile).absolutePath();
        }
        m_fileChosen = false;
        if (!m_painter.begin(m_printer.get())) {
            if (!m_outputFile.isEmpty())
                throw EFileError(QStringLiteral("Cannot create file \"%1\".").arg(m_outputFile));
            throw Exception(QStringLiteral("Printing on \"%1\" failed.").arg(m_printer->printerName()));
        }
        m_page = 1;
        ApplyFont();
    }
    void NewPage() override
    {
        if (!m_printer->newPage())
            throw Exception(QStringLiteral("Printing failed at page %1.").arg(m_page));
        ++m_page;
        ApplyFont();
    }
    void EndDoc() override
    {
        const bool ended = m_painter.end();
        m_page = 0;
        if (!ended || m_printer->printerState() == QPrinter::Error
            || (!m_outputFile.isEmpty() && !PdfComplete(m_outputFile))) {
            m_printer = Successor(*m_printer);
            RemoveFailedPrintout(m_outputFile);
            if (!m_outputFile.isEmpty())
                throw EFileError(QStringLiteral("Cannot write file \"%1\".").arg(m_outputFile));
            throw Exception(QStringLiteral("Printing on \"%1\" failed.").arg(m_printer->printerName()));
        }
    }
    void Abort() override
    {
        if (m_painter.isActive()) {
            m_painter.end();
            m_printer = Successor(*m_printer);
            RemoveFailedPrintout(m_outputFile);
            m_outputFile.clear();
        }
        m_page = 0;
    }
    int PageNumber() const override { return m_page; }

    void TextOut(int x, int y, const QString& text) override { m_painter.drawText(x, y + m_ascent, text); }
    void DrawCentred(const QRect& band, const QString& text) override
    {
        m_painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    void Line(const QPoint& from, const QPoint& to) override
    {
        m_painter.setPen(QPen(Qt::black, 1));
        m_painter.drawLine(from, to);
        m_painter.setPen(m_colour);
    }

    QString OutputFile() const override { return m_outputFile; }
    void SetOutputFile(const QString& path) override
    {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(path);
        m_fileChosen = true;
    }

    bool RunPrintDialog(QWidget* parent) override
    {
        // The dialog takes its file name from the printer as it is built.
        if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_title.isEmpty())
            m_printer->setOutputFileName(FreshPdfPath(m_folder, SafeFileName(m_title)));
        QPrintDialog dialog(m_printer.get(), parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (ShowModal(&dialog) != QDialog::Accepted)
            return false;
        m_fileChosen = m_printer->outputFormat() == QPrinter::PdfFormat;
        return true;
    }
    bool RunSetupDialog(QWidget* parent) override
    {
        QPageSetupDialog dialog(m_printer.get(), parent);
        return ShowModal(&dialog) == QDialog::Accepted;
    }

private:
    void ApplyFont()
    {
        m_painter.setFont(m_font);
        m_painter.setPen(m_colour);
        m_ascent = m_painter.fontMetrics().ascent();
    }

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QString m_title;
    QFont m_font;
    QColor m_colour = Qt::black;
    int m_ascent = 0;
    int m_page = 0;
    QString m_folder = DefaultPdfFolder();
    QString m_outputFile;
    bool m_fileChosen = false;
};

std::unique_ptr<TQtPrinter> g_system;
TPrinter* g_printer = nullptr;
seams::PrintDialogResponder g_printDialog;
seams::PrintDialogResponder g_setupDialog;

} // namespace

TPrinter& Printer()
{
    if (g_printer)
        return *g_printer;
    if (!g_system) {
        g_system = std::make_unique<TQtPrinter>();
        // A QPrinter must not outlive the application object.
        qAddPostRoutine([] { g_system.reset(); });
    }
    return *g_system;
}

bool ExecPrintDialog(QWidget* parent)
{
    if (g_printDialog)
        return g_printDialog(Printer());
    return Printer().RunPrintDialog(parent);
}

bool ExecPrinterSetupDialog(QWidget* parent)
{
    if (g_setupDialog)
        return g_setupDialog(Printer());
    return Printer().RunSetupDialog(parent);
}

namespace seams {
void setPrinter(TPrinter* printer)
{
    g_printer = printer;
}
void resetSystemPrinter()
{
    g_system.reset();
}
void setPrintDialogResponder(PrintDialogResponder responder)
{
    g_printDialog = std::move(responder);
}
void setPrinterSetupResponder(PrintDialogResponder responder)
{
    g_setupDialog = std::move(responder);
}
} // namespace seams

} // namespace platform
