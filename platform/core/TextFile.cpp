#include "TextFile.h"

#include "AtomicFile.h"
#include "Exceptions.h"
#include "Files.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

// Windows-1252 code points for bytes 0x80..0x9F; the five unassigned bytes keep their value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

const QByteArray kBom("\xEF\xBB\xBF");

// A BOM after the file's own is a character of the text, so it must come back on the next save.
constexpr auto kUtf8Flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

QString decodeLine(QByteArrayView line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, kUtf8Flags);
    QString text = utf8.decode(line);
    if (!utf8.hasError())
        return text;
    return decodeCp1252(line);
}

// The old file's BOM is kept: the user never sees it, so no edit of theirs can mean to drop it.
// Text that starts with U+FEFF gets one too, or the next read would take that character for it.
QByteArray withBomOf(const AtomicFile& file, QByteArray bytes)
{
    if (bytes.startsWith(kBom) || file.OldStartsWith(kBom))
        bytes.prepend(kBom);
    return bytes;
}

} // namespace

QString decodeText(const QByteArray& bytes)
{
    // Line by line, so one line written in another code page does not garble the rest.
    QByteArrayView rest(bytes);
    if (rest.startsWith(kBom))
        rest = rest.sliced(kBom.size());
    QStringDecoder whole(QStringDecoder::Utf8, kUtf8Flags);
    QString out = whole.decode(rest);
    if (!whole.hasError())
        return out;
    out.clear();
    out.reserve(rest.size());
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n')
            ++end;
        out += decodeLine(rest.first(end));
        qsizetype next = end;
        while (next < rest.size() && (rest[next] == '\r' || rest[next] == '\n'))
            ++next;
        out += QLatin1StringView(rest.sliced(end, next - end));
        rest = rest.sliced(next);
    }
    return out;
}

QByteArray encodeText(const QString& text)
{
    return text.toUtf8();
}

QString TextLines::memoText() const
{
    QString text = lines.join(QLatin1Char('\n'));
    if (endsWithBreak && !lines.isEmpty())
        text.append(QLatin1Char('\n'));
    return text;
}

TextLines TextLines::fromMemoText(const QString& text)
{
    return splitLines(text);
}

TextLines splitLines(const QString& text)
{
    TextLines result;
    const qsizetype end = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            result.lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < end && text.at(i + 1) == u'\n')
                ++i;
            ++i;
            start = i;
            result.endsWithBreak = true;
            continue;
        }
        result.endsWithBreak = false;
        ++i;
    }
    if (start < end) {
        result.lines.append(text.mid(start, end - start));
        result.endsWithBreak = false;
    }
    return result;
}

TextLines readTextFile(const QString& path)
{
    QFile file;
    QString reason;
    if (!openRegularFile(file, path, reason))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(readableName(path), reason));
    QString text;
    {
        // A NUL byte is kept as a character like any other: the next write gives it back.
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(readableName(path), file.errorString()));
        text = decodeText(bytes);
    }
    return splitLines(text);
}

QStringList loadStrings(const QString& path)
{
    return readTextFile(path).lines;
}

void saveStrings(const QString& path, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text.append(line);
        text.append(QLatin1String("\r\n"));
    }
    AtomicFile file(path);
    file.Write(withBomOf(file, encodeText(text)));
    file.Commit();
}

void saveMemoText(const QString& path, const QString& text, OldBom oldBom)
{
    saveMemoText(path, QStringList(text), false, oldBom);
}

void saveMemoText(const QString& path, const QStringList& lines, bool endsWithBreak, OldBom oldBom)
{
    AtomicFile file(path);
    {
        // Only the first piece can carry the old file's BOM.
        bool first = true;
        const auto write = [&](const QByteArray& bytes) {
            file.Write(first && oldBom == OldBom::Keep ? withBomOf(file, bytes) : bytes);
            first = false;
        };
        // CR LF, a lone CR and a lone LF each become CR LF. The text is encoded straight into
        // pieces that go out as they fill: a large index is never held whole a second time, and
        // no string is built for a line on the way.
        constexpr qsizetype kPiece = 1 << 16;
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        QByteArray piece;
        piece.reserve(kPiece);
        bool afterCr = false;
        const auto encode = [&](QStringView text) {
            if (text.isEmpty())
                return;
            afterCr = false;
            const qsizetype used = piece.size();
            piece.resize(used + utf8.requiredSpace(text.size()));
            char* end = utf8.appendToBuffer(piece.data() + used, text);
            piece.truncate(end - piece.constData());
            // The encoder writes a lone surrogate as U+FFFD where encodeText, whose bytes the file
            // has always had, writes '?'.
            const QByteArrayView out = QByteArrayView(piece).sliced(used);
            if (out.contains('\xEF') && out.contains("\xEF\xBF\xBD")) {
                piece.truncate(used);
                piece.append(encodeText(text.toString()));
            }
        };
        const auto breakLine = [&](bool cr) {
            piece.append("\r\n", 2);
            afterCr = cr;
        };
        const auto flush = [&] {
            if (piece.size() < kPiece)
                return;
            write(piece);
            // A piece the writer kept must not be written over.
            piece.resize(0);
            piece.reserve(kPiece);
        };
        const auto put = [&](QStringView text) {
            if (!text.contains(u'\r') && !text.contains(u'\n')) {
                encode(text);
                flush();
                return;
            }
            qsizetype start = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                if (c != u'\r' && c != u'\n')
                    continue;
                const bool lfAfterCr = c == u'\n' && start == i && afterCr;
                encode(text.sliced(start, i - start));
                if (lfAfterCr)
                    afterCr = false;
                else
                    breakLine(c == u'\r');
                start = i + 1;
            }
            encode(text.sliced(start));
            flush();
        };
        const auto putBreak = [&] {
            if (afterCr)
                afterCr = false;
            else
                breakLine(false);
            flush();
        };
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                putBreak();
            put(lines.at(i));
        }
        if (endsWithBreak && !lines.isEmpty())
            putBreak();
        if (!piece.isEmpty())
            write(piece);
    }
    file.Commit();
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

} // namespace platform
