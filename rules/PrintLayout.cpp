#include "PrintLayout.h"

#include "Exceptions.h"
#include "MulDiv.h"

namespace printlayout {

Geometry Geometry::Of(int pointSize, int dpiY, int pageWidth, int pageHeight)
{
    Geometry g;
    g.h = std::abs(platform::MulDiv(pointSize, dpiY, 72));
    // Exact in integers: h × 1.4 in floating point falls just short of the integer when h is a
    // multiple of 5, and would lose a pixel there.
    g.lh = static_cast<int>(static_cast<long long>(g.h) * 7 / 5);
    g.PW = pageWidth;
    g.PH = pageHeight;
    g.L = g.lh > 0 ? pageHeight / g.lh - 4 : 0;
    return g;
}

int PrintPointSize(int editorPointSize, int dpiY, int pageWidth, int pageHeight)
{
    int points = editorPointSize >= 1 ? editorPointSize : kFallbackPointSize;
    // The row count grows as the size shrinks, so the first sound size is the largest.
    for (; points >= 1; --points) {
        if (Geometry::Of(points, dpiY, pageWidth, pageHeight).Sound())
            return points;
    }
    throw platform::Exception(QStringLiteral("The page is too small to print on."));
}

QString ExpandTabs(const QString& line, int width, QChar fill)
{
    if (!line.contains(u'\t'))
        return line;
    QString out;
    out.reserve(line.size() + 4 * width);
    // A column is a code point: both halves of a surrogate pair make one.
    qsizetype column = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\t') {
            const qsizetype fillCount = width - column % width;
            out.append(QString(fillCount, fill));
            column += fillCount;
            continue;
        }
        out.append(c);
        if (!(c.isLowSurrogate() && i > 0 && line[i - 1].isHighSurrogate()))
            ++column;
    }
    return out;
}

void ExpandTabs(QStringList& lines, int width, QChar fill)
{
    for (QString& line : lines)
        line = ExpandTabs(line, width, fill);
}

std::optional<Match> FindFirst(const QString& text, const QString& what)
{
    if (what.isEmpty())
        return std::nullopt;
    // A text without line breaks is found at the same characters whichever breaks the lines have.
    if (!what.contains(u'\r') && !what.contains(u'\n')) {
        const qsizetype at = text.indexOf(what, 0, Qt::CaseSensitive);
        if (at < 0)
            return std::nullopt;
        return Match{at, what.size()};
    }
    QString joined = text;
    joined.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const qsizetype at = joined.indexOf(what, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    // Back to the editor's positions: each LF up to a point has a CR before it that the editor
    // does not count.
    const auto editorPos = [&joined](qsizetype joinedPos) {
        return joinedPos - QStringView(joined).left(joinedPos + 1).count(u'\n');
    };
    const qsizetype start = editorPos(at);
    return Match{start, editorPos(at + what.size()) - start};
}

} // namespace printlayout
