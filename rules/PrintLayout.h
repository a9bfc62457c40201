#pragma once
// What printing and find compute without a control: the rows of a printed page, the point size
// a page can hold, tab expansion, and the first occurrence of a text in the editor's text.
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace printlayout {

// The fewest rows from the top of a page through the last body row that still print one line
// on the first page (rows 0..4 are the title's).
constexpr int kFirstBodyRow = 5;
constexpr int kLaterBodyRow = 4;
// The size printed when the editor's font has no point size of its own.
constexpr int kFallbackPointSize = 8;

// All values in device pixels of the printable area.
struct Geometry {
    int h = 0;  // em height of the font
    int lh = 0; // row height
    int L = 0;  // last body row
    int PW = 0;
    int PH = 0;

    static Geometry Of(int pointSize, int dpiY, int pageWidth, int pageHeight);
    QRect TitleBand() const { return QRect(QPoint(20, lh), QPoint(PW - 1, 2 * lh - 1)); }
    QRect FooterBand() const { return QRect(QPoint(20, PH - 2 * lh), QPoint(PW - 1, PH - lh - 1)); }
    int RuleY() const { return PH - 2 * lh - 2; }
    // Every page holds at least one body line, and the last row ends above the footer rule.
    bool Sound() const { return lh >= 2 && L >= kFirstBodyRow; }
};

// The point size to print in: the editor's when its page is sound, else the largest smaller one
// that is (a size below 1 counts as kFallbackPointSize). Throws platform::Exception when not even
// 1 point fits the page.
int PrintPointSize(int editorPointSize, int dpiY, int pageWidth, int pageHeight);

// Tab stops every `width` columns from column 0: each tab becomes 1..width fill characters. A
// column is one code point, whatever its width on the page.
QString ExpandTabs(const QString& line, int width, QChar fill);
void ExpandTabs(QStringList& lines, int width, QChar fill);

struct Match {
    qsizetype start = 0; // in the editor's positions (one per line break)
    qsizetype length = 0;
    bool operator==(const Match&) const = default;
};
// The first exact, case-sensitive occurrence of `what` in the editor's text (lines joined by
// '\n') as it would be found in the same lines joined by CR LF.
std::optional<Match> FindFirst(const QString& text, const QString& what);

} // namespace printlayout
