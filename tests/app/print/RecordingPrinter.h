/*
 * Records a print job through the platform::TPrinter interface. The constructor registers the
 * object with platform::seams::setPrinter and the destructor clears it, so the object has to live
 * across the print command under test. BeginDoc sets the current page to 1, NewPage raises it,
 * EndDoc stores it in `pages` and resets it, and Abort counts only while a document is open. Every
 * drawing call appends a Drawn tagged with the current page, which Lines and Of filter afterwards.
 * failAtBegin and failAtPage make BeginDoc or NewPage throw platform::Exception.
 */
#pragma once
// A printer that records what is drawn on it, page by page, in place of the real one.
#include "Exceptions.h"
#include "Printer.h"

#include <QStringList>
#include <vector>

namespace printtest {

struct Drawn {
    enum Kind { Text, Centred, Line } kind;
    int page;
    QRect rect; // Text: its top left; Centred: the band; Line: from top left to bottom right
    QString text;
};

class RecordingPrinter : public platform::TPrinter {
public:
    RecordingPrinter(int pageWidth, int pageHeight, int dpiY) : m_pw(pageWidth), m_ph(pageHeight), m_dpi(dpiY)
    {
        platform::seams::setPrinter(this);
    }
    ~RecordingPrinter() override { platform::seams::setPrinter(nullptr); }

    void SetTitle(const QString& title) override { title_ = title; }
    void SetFont(const QFont& font, const QColor& colour) override
    {
        font_ = font;
        colour_ = colour;
    }
    int PageWidth() const override { return m_pw; }
    int PageHeight() const override { return m_ph; }
    int ResolutionY() const override { return m_dpi; }
    void BeginDoc() override
    {
        if (failAtBegin)
            throw platform::Exception(QStringLiteral("The printer is out of paper."));
        // A second BeginDoc with no EndDoc or Abort since the last one fails the test.
        EXPECT_EQ(page_, 0) << "document begun twice";
        page_ = 1;
        ++documents;
    }
    void NewPage() override
    {
        // With the default of 0, this never throws during a document, because page_ is then at
        // least 1.
        if (page_ == failAtPage)
            throw platform::Exception(QStringLiteral("The printer jammed."));
        ++page_;
    }
    void EndDoc() override
    {
        pages = page_;
        page_ = 0;
    }
    void Abort() override
    {
        if (page_ != 0)
            ++aborted;
        page_ = 0;
    }
    int PageNumber() const override { return page_; }
    void TextOut(int x, int y, const QString& text) override
    {
        // Only the top left is kept; the width and height are 0.
        drawn.push_back({Drawn::Text, page_, QRect(x, y, 0, 0), text});
    }
    void DrawCentred(const QRect& band, const QString& text) override
    {
        drawn.push_back({Drawn::Centred, page_, band, text});
    }
    void Line(const QPoint& from, const QPoint& to) override
    {
        drawn.push_back({Drawn::Line, page_, QRect(from, to), QString()});
    }
    QString OutputFile() const override { return outputFile; }
    void SetOutputFile(const QString& path) override { outputFile = path; }
    // Both dialogs return false, which reports them as declined.
    bool RunPrintDialog(QWidget*) override { return false; }
    bool RunSetupDialog(QWidget*) override { return false; }

    // Body lines as "page:y:text".
    QStringList Lines() const
    {
        QStringList out;
        for (const Drawn& d : drawn)
            if (d.kind == Drawn::Text)
                out << QStringLiteral("%1:%2:%3").arg(d.page).arg(d.rect.top()).arg(d.text);
        return out;
    }
    std::vector<Drawn> Of(Drawn::Kind kind) const
    {
        std::vector<Drawn> out;
        for (const Drawn& d : drawn)
            if (d.kind == kind)
                out.push_back(d);
        return out;
    }

    QString title_;
    QFont font_;
    QColor colour_;
    std::vector<Drawn> drawn;
    int documents = 0;
    int pages = 0;
    int aborted = 0;
    bool failAtBegin = false;
    int failAtPage = 0;
    QString outputFile;

private:
    int m_pw, m_ph, m_dpi;
    int page_ = 0;
};

} // namespace printtest
