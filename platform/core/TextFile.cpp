#include "TextFile.h"

#include "AtomicFile.h"
#include "Exceptions.h"
#include "Files.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

namespace platform {

namespace {

// Windows-1252 code points for bytes 0x80..0x9F; the five unassigned bytes keep their value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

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

QString decodeLine(QByteArrayView line, bool& cp1252)
{
    QStringDecoder utf8(QStringDecoder::Utf8, kUtf8Flags);
    QString text = utf8.decode(line);
    cp1252 = utf8.hasError();
    return cp1252 ? decodeCp1252(line) : text;
}

// The old file's BOM is kept: the user never sees it, so no edit of theirs can mean to drop it.
// Text that starts with U+FEFF gets one too, or the next read would take that character for it.
QByteArray withBomOf(const AtomicFile& file, QByteArray bytes)
{
    if (bytes.startsWith(kBom) || file.OldStartsWith(kBom))
        bytes.prepend(kBom);
    return bytes;
}

// Text of the bytes, whether they were valid UTF-8 throughout, and which lines (by the reading
// rules) were Windows-1252.
QString decodeBytes(const QByteArray& bytes, bool& wholeUtf8, QList<qsizetype>* cp1252Lines = nullptr)
{
    // Line by line, so one line written in another code page does not garble the rest.
    QByteArrayView rest(bytes);
    if (rest.startsWith(kBom))
        rest = rest.sliced(kBom.size());
    QStringDecoder whole(QStringDecoder::Utf8, kUtf8Flags);
    QString out = whole.decode(rest);
    wholeUtf8 = !whole.hasError();
    if (wholeUtf8)
        return out;
    out.clear();
    out.reserve(rest.size());
    qsizetype line = 0;
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n')
            ++end;
        bool cp1252 = false;
        out += decodeLine(rest.first(end), cp1252);
        if (cp1252 && cp1252Lines)
            cp1252Lines->append(line);
        qsizetype next = end;
        for (; next < rest.size() && (rest[next] == '\r' || rest[next] == '\n'); ++next, ++line) {
            if (rest[next] == '\r' && next + 1 < rest.size() && rest[next + 1] == '\n')
                ++next;
        }
        out += QLatin1StringView(rest.sliced(end, next - end));
        rest = rest.sliced(next);
    }
    return out;
}

// How long each line of valid UTF-8 bytes is, by the reading rules, and which lines end in CR LF:
// those are their text's encoding and the break a write puts after them. False for a line too long
// to count.
bool layOut(QByteArrayView bytes, TextFileOrigin& origin)
{
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    std::vector<quint32>& sizes = origin.sizes;
    // Counted first: a vector grown by doubling would leave as much again behind in the heap.
    size_t breaks = 0;
    for (qsizetype at = 0; at < size; ++breaks) {
        const void* lf = std::memchr(data + at, '\n', size_t(size - at));
        if (!lf)
            break;
        at = static_cast<const char*>(lf) - data + 1;
    }
    sizes.reserve(breaks + 1);
    bool allExact = true;
    qsizetype at = origin.bom = bytes.startsWith(kBom) ? kBom.size() : 0;
    qsizetype lf = -1;
    while (at < size) {
        if (lf < at) {
            const void* found = std::memchr(data + at, '\n', size_t(size - at));
            lf = found ? static_cast<const char*>(found) - data : size;
        }
        const void* cr = std::memchr(data + at, '\r', size_t(lf - at));
        const qsizetype end = cr ? static_cast<const char*>(cr) - data : lf;
        const bool crLf = end + 1 < size && data[end] == '\r' && data[end + 1] == '\n';
        const qsizetype next = end == size ? size : end + (crLf ? 2 : 1);
        if (next - at > qsizetype(UINT32_MAX))
            return false;
        if (!crLf && allExact) {
            origin.exactFront = qsizetype(sizes.size());
            allExact = false;
        }
        origin.exactBack = crLf ? origin.exactBack + 1 : 0;
        sizes.push_back(quint32(next - at));
        at = next;
    }
    if (allExact)
        origin.exactFront = qsizetype(sizes.size());
    return true;
}

} // namespace

QString decodeText(const QByteArray& bytes)
{
    bool wholeUtf8 = false;
    return decodeBytes(bytes, wholeUtf8);
}

QByteArray encodeText(const QString& text)
{
    return text.toUtf8();
}

QByteArray encodeCp1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        const char16_t* high = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
        if (high != std::end(kCp1252High)) {
            out += char(0x80 + (high - kCp1252High));
            continue;
        }
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        out += text.sliced(i, pair ? 2 : 1).toUtf8();
        i += pair ? 1 : 0;
    }
    return out;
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

TextLines readTextFile(const QString& path, TextFileOrigin* origin)
{
    TextFileOrigin found;
    QList<qsizetype> cp1252Lines;
    QFile file;
    QString reason;
    if (origin)
        *origin = TextFileOrigin();
    if (!openRegularFile(file, path, reason))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(readableName(path), reason));
    QString text;
    {
        // A NUL byte is kept as a character like any other: the next write gives it back.
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(readableName(path), file.errorString()));
        bool wholeUtf8 = false;
        text = decodeBytes(bytes, wholeUtf8, &cp1252Lines);
        // Taken after the read, so a change while it read is one made just now.
        if (origin && wholeUtf8) {
            found.file = AtomicFile::SettledIdentity(file.handle());
            if (found.file.size != bytes.size() || !layOut(bytes, found))
                found.file = FileIdentity();
        }
    }
    TextLines result = splitLines(text);
    if (!cp1252Lines.isEmpty()) {
        result.cp1252.resize(result.lines.size());
        for (const qsizetype line : cp1252Lines)
            result.cp1252[line] = true;
    }
    if (origin && found.file.IsSet() && found.sizes.size() == size_t(result.lines.size())) {
        found.lines = result.lines;
        *origin = std::move(found);
    }
    return result;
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

namespace {

// A memo's text into the file in pieces that go out as they fill: a large index is never held whole
// a second time, and no string is built for a line on the way. CR LF, a lone CR and a lone LF each
// become CR LF.
class MemoWriter {
public:
    MemoWriter(AtomicFile& file, OldBom oldBom) : m_file(file), m_keepBom(oldBom == OldBom::Keep)
    {
        m_piece.reserve(kPiece);
    }

    void Put(QStringView text)
    {
        if (!text.contains(u'\r') && !text.contains(u'\n')) {
            Encode(text);
            Flush(false);
            return;
        }
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != u'\r' && c != u'\n')
                continue;
            const bool lfAfterCr = c == u'\n' && start == i && m_afterCr;
            Encode(text.sliced(start, i - start));
            if (lfAfterCr)
                m_afterCr = false;
            else
                BreakLine(c == u'\r');
            start = i + 1;
        }
        Encode(text.sliced(start));
        Flush(false);
    }

    // The break between two lines; a line that ended in a CR has given it already.
    void Break()
    {
        if (m_afterCr)
            m_afterCr = false;
        else
            BreakLine(false);
        Flush(false);
    }

    // The old file's own bytes next, the old BOM with them when they start the file.
    qint64 Old(qint64 from, qint64 size)
    {
        Flush(true);
        m_file.WriteOld(from, size);
        m_first = false;
        m_afterCr = false;
        return size;
    }

    void Finish() { Flush(true); }

    // Whether the text put next goes in Windows-1252 rather than UTF-8.
    void SetCp1252(bool on) { m_cp1252 = on; }

private:
    static constexpr qsizetype kPiece = 1 << 16;

    void Encode(QStringView text)
    {
        if (text.isEmpty())
            return;
        m_afterCr = false;
        if (m_cp1252) {
            m_piece.append(encodeCp1252(text));
            return;
        }
        const qsizetype used = m_piece.size();
        m_piece.resize(used + m_utf8.requiredSpace(text.size()));
        char* end = m_utf8.appendToBuffer(m_piece.data() + used, text);
        m_piece.truncate(end - m_piece.constData());
        // The encoder writes a lone surrogate as U+FFFD where encodeText, whose bytes the file
        // has always had, writes '?'.
        const QByteArrayView out = QByteArrayView(m_piece).sliced(used);
        if (out.contains('\xEF') && out.contains("\xEF\xBF\xBD")) {
            m_piece.truncate(used);
            m_piece.append(encodeText(text.toString()));
        }
    }

    void BreakLine(bool cr)
    {
        m_piece.append("\r\n", 2);
        m_afterCr = cr;
    }

    void Flush(bool all)
    {
        if (m_piece.isEmpty() || (!all && m_piece.size() < kPiece))
            return;
        // Only the first piece can carry the old file's BOM.
        m_file.Write(m_first && m_keepBom ? withBomOf(m_file, m_piece) : m_piece);
        m_first = false;
        // A piece the writer kept must not be written over.
        m_piece.resize(0);
        m_piece.reserve(kPiece);
    }

    AtomicFile& m_file;
    const bool m_keepBom;
    bool m_first = true;
    bool m_afterCr = false;
    bool m_cp1252 = false;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_piece;
};

// The lines' text, but for the first `front` and the last `back` lines, which are the origin's and
// taken from the old file with their breaks. Lines marked in cp1252 go in Windows-1252.
qint64 writeMemoLines(AtomicFile& file, const QStringList& lines, bool endsWithBreak, OldBom oldBom,
                      const TextFileOrigin* origin, qsizetype front, qsizetype back, const QList<bool>& cp1252 = {})
{
    MemoWriter out(file, oldBom);
    qint64 fromOld = 0;
    if (front > 0) {
        const auto& sizes = origin->sizes;
        fromOld += out.Old(0, std::accumulate(sizes.begin(), sizes.begin() + front, origin->bom));
    }
    const qsizetype middleEnd = lines.size() - back;
    for (qsizetype i = front; i < middleEnd; ++i) {
        if (i > front)
            out.Break();
        out.SetCp1252(i < cp1252.size() && cp1252.at(i));
        out.Put(lines.at(i));
    }
    if (back > 0) {
        if (middleEnd > front)
            out.Break();
        const auto& sizes = origin->sizes;
        const qint64 size = std::accumulate(sizes.end() - back, sizes.end(), qint64(0));
        fromOld += out.Old(origin->file.size - size, size);
    } else if (endsWithBreak && middleEnd > front) {
        out.Break();
    }
    out.Finish();
    return fromOld;
}

} // namespace

void saveMemoText(const QString& path, const QStringList& lines, bool endsWithBreak, OldBom oldBom)
{
    AtomicFile file(path);
    writeMemoLines(file, lines, endsWithBreak, oldBom, nullptr, 0, 0);
    file.Commit();
}

qint64 saveMemoText(const QString& path, const QStringList& lines, bool endsWithBreak, TextFileOrigin& origin)
{
    return saveMemoText(path, TextLines{lines, endsWithBreak, {}}, origin);
}

qint64 saveMemoText(const QString& path, const TextLines& text, TextFileOrigin& origin)
{
    AtomicFile file(path);
    const QStringList& lines = text.lines;
    const bool endsWithBreak = text.endsWithBreak;
    qsizetype front = 0;
    qsizetype back = 0;
    const qsizetype count = lines.size();
    if (count > 0 && !text.cp1252.contains(true) && file.OldIs(origin.file)) {
        const QStringList& read = origin.lines;
        const auto same = [](const QString& a, const QString& b) {
            return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
        };
        const qsizetype most = std::min(count, read.size());
        const qsizetype frontMost = std::min(most, origin.exactFront);
        while (front < frontMost && same(lines.at(front), read.at(front)))
            ++front;
        const qsizetype backMost = std::min(most - front, origin.exactBack);
        while (back < backMost && same(lines.at(count - 1 - back), read.at(read.size() - 1 - back)))
            ++back;
        // The file's last line has its break; the text's has one only when it ends with one.
        if (!endsWithBreak) {
            front = std::min(front, count - 1);
            back = 0;
        }
        // The first line written decides on the BOM as in any write, so one is always encoded or
        // taken from the start of the file.
        if (front == 0)
            back = std::min(back, count - 1);
    }
    const qint64 fromOld = writeMemoLines(file, lines, endsWithBreak, OldBom::Keep, &origin, front, back, text.cp1252);
    file.Commit();
    if (file.Replaced())
        origin = TextFileOrigin();
    return fromOld;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

} // namespace platform
