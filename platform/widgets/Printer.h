#pragma once
// The printer the programs draw on: one for the whole run, so a choice made in the print or
// printer setup dialog lasts until exit. Coordinates are device pixels of the printable area,
// origin top left. With no printer queue the printer writes a PDF file (see OutputFile).
#include "MulDiv.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace platform {

class TPrinter {
public:
    virtual ~TPrinter() = default;

    // The job's name, as the spooler (or the PDF's title) shows it.
    virtual void SetTitle(const QString& title) = 0;
    // Text is drawn in this font, its point size turned into MulDiv(points, ResolutionY, 72)
    // device pixels of em height.
    virtual void SetFont(const QFont& font, const QColor& colour) = 0;

    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual int ResolutionY() const = 0;

    // Start and end the document; page 1 begins with it. Failures throw Exception, and a PDF file
    // that EndDoc finds cut short is removed.
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Ends a document that failed part-way; a PDF file of it is removed. Harmless when none is open.
    virtual void Abort() = 0;
    virtual int PageNumber() const = 0;

    // The text's top left at (x, y).
    virtual void TextOut(int x, int y, const QString& text) = 0;
    // One line of text centred across the band, its top at the band's top.
    virtual void DrawCentred(const QRect& band, const QString& text) = 0;
    // A line in the default pen: black, one device pixel.
    virtual void Line(const QPoint& from, const QPoint& to) = 0;

    // The file the last document went to when the printer writes files, else empty.
    virtual QString OutputFile() const = 0;
    // What "print to file" in the print dialog does: the next document goes to this file.
    virtual void SetOutputFile(const QString& path) = 0;

    // The platform's dialogs on this printer; true when the user confirmed.
    virtual bool RunPrintDialog(QWidget* parent) = 0;
    virtual bool RunSetupDialog(QWidget* parent) = 0;
};

// The current printer.
TPrinter& Printer();

// The print dialog (printer choice and settings) and the printer setup dialog, both modal.
bool ExecPrintDialog(QWidget* parent);
bool ExecPrinterSetupDialog(QWidget* parent);

namespace seams {
// Replaces the printer (nullptr: the real one again). The caller keeps ownership.
void setPrinter(TPrinter* printer);
// Drops the real printer so the next use starts with a fresh one, as at start-up.
void resetSystemPrinter();
using PrintDialogResponder = std::function<bool(TPrinter&)>;
void setPrintDialogResponder(PrintDialogResponder responder);
void setPrinterSetupResponder(PrintDialogResponder responder);
} // namespace seams

} // namespace platform
