#include "TextFile.h"

#include "Exceptions.h"
#include "Files.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <functional>
#include <utility>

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
QByteArray withBomOf(const QString& path, QByteArray bytes)
{
    QFile old(path);
    if (bytes.startsWith(kBom) || (old.open(QIODevice::ReadOnly) && old.read(kBom.size()) == kBom))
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
    qsizetype end = text.indexOf(QChar(u'\0'));
    if (end < 0)
        end = text.size();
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
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    QString text;
    {
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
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
    writeFileAtomically(path, withBomOf(path, encodeText(text)));
}

void saveMemoText(const QString& path, const QString& text, OldBom oldBom)
{
    saveMemoText(path, QStringList(text), false, oldBom);
}

void saveMemoText(const QString& path, const QStringList& lines, bool endsWithBreak, OldBom oldBom)
{
    writeFileAtomically(path, [&](const std::function<bool(const QByteArray&)>& writeOut) {
        // Only the first piece can carry the old file's BOM.
        bool first = true;
        const auto write = [&](const QByteArray& bytes) {
            if (!first)
                return writeOut(bytes);
            first = false;
            return writeOut(oldBom == OldBom::Keep ? withBomOf(path, bytes) : bytes);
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
                return true;
            const bool ok = write(piece);
            // A piece the writer kept must not be written over.
            piece.resize(0);
            piece.reserve(kPiece);
            return ok;
        };
        const auto put = [&](QStringView text) {
            if (!text.contains(u'\r') && !text.contains(u'\n')) {
                encode(text);
                return flush();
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
            return flush();
        };
        const auto putBreak = [&] {
            if (afterCr)
                afterCr = false;
            else
                breakLine(false);
            return flush();
        };
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if ((i > 0 && !putBreak()) || !put(lines.at(i)))
                return false;
        }
        if (endsWithBreak && !lines.isEmpty() && !putBreak())
            return false;
        return piece.isEmpty() || write(piece);
    });
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(path, [&](const std::function<bool(const QByteArray&)>& write) { return write(bytes); });
}

void writeFileAtomically(const QString& path,
                         const std::function<bool(const std::function<bool(const QByteArray&)>&)>& produce)
{
    const QString& onDisk = path;
    const auto fail = [&](const QString& why) {
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, why));
    };
    // A NUL would silently cut the name the file system sees.
    if (onDisk.contains(QChar(u'\0')))
        fail(QStringLiteral("The file name is not valid."));
    // A file marked read-only stays as it is, as it would on the original platform.
    if (QFile::exists(onDisk) && !(QFile::permissions(onDisk) & QFileDevice::WriteOwner))
        fail(QStringLiteral("The file is read-only."));
    QSaveFile file(onDisk);
    // QSaveFile::commit() alone may report success after a short write, so every step is checked.
    // A short write carries no reason; writing the rest again makes the system give it.
    QString why;
    const auto put = [&](const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0) {
                why = file.errorString();
                return false;
            }
            done += n;
        }
        return true;
    };
    // Bytes the file already holds leave it untouched, time stamps included. They are compared
    // with the file as it is now, not as it was loaded, and held until the first piece that differs.
    QFile old;
    QString unreadable;
    bool same = openRegularFile(old, path, unreadable);
    QByteArrayList held;
    const auto replace = [&] {
        same = false;
        old.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            why = file.errorString();
            return false;
        }
        for (const QByteArray& piece : std::exchange(held, {}))
            if (!put(piece))
                return false;
        return true;
    };
    if (!same && !replace())
        fail(why);
    QByteArray onDiskPiece;
    const auto write = [&](const QByteArray& bytes) {
        if (same) {
            onDiskPiece.resize(bytes.size());
            if (old.read(onDiskPiece.data(), bytes.size()) == bytes.size() && onDiskPiece == bytes) {
                held.append(bytes);
                return true;
            }
            if (!replace())
                return false;
        }
        return put(bytes);
    };
    bool ok = produce(write);
    if (ok && same) {
        char more = 0;
        if (old.read(&more, 1) == 0)
            return;
        ok = replace();
    }
    if (!ok || !file.flush()) {
        if (why.isEmpty())
            why = file.errorString();
        if (file.isOpen())
            file.cancelWriting();
        fail(why);
    }
    if (!file.commit())
        fail(file.errorString());
}

} // namespace platform
