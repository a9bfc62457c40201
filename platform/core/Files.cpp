/*
 * Converts file names between the system's bytes and QString, escaping each byte that is not valid
 * UTF-8 as U+DC00 plus the byte, and answers questions about paths through stat, lstat, readlink,
 * realpath and open on those bytes. Every call that reaches the system goes through nativePath, so
 * escaped bytes come back exactly as they were read. statPath refuses an empty name or one holding
 * a NUL before asking the system. Deleting, renaming and folder changes go through Qt, and the
 * last helpers only split strings on '/' or '\'.
 */
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr char16_t kEscapeBase = 0xDC00;

bool isEscape(char16_t c)
{
    // Only 0x80 to 0xFF are ever escaped, because a byte below 0x80 is always a valid sequence of
    // length 1, so escapes run from U+DC80 to U+DCFF.
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

// Length of the valid UTF-8 sequence at p (at most `left` bytes), or 0.
int validSequence(const unsigned char* p, qsizetype left)
{
    const unsigned char lead = p[0];
    int length = 0;
    char32_t min = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    // The lead keeps only its payload bits: 0x3F >> 1 = 0x1F for a 2-byte lead, 0x0F for 3 bytes,
    // 0x07 for 4.
    char32_t code = lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms, such as E0 80 80 decoding to 0, which is below 0x800. It also
    // rejects encoded surrogates, so no decoded character can look like an escape.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool statPath(const QString& path, struct stat& st)
{
    const QByteArray native = nativePath(path);
    // A NUL would silently cut the name the file system sees.
    return !native.isEmpty() && !native.contains('\0') && ::stat(native.constData(), &st) == 0;
}
} // namespace

QString pathFromNative(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    // For example, the bytes 'a', 0xFF, 'b' give 'a' from the first run, then U+DCFF for 0xFF,
    // then 'b' from the next run.
    while (i < n) {
        qsizetype run = i;
        // Runs of valid UTF-8 are decoded whole; each byte outside them is escaped on its own.
        while (run < n) {
            const int length = validSequence(p + run, n - run);
            if (length == 0)
                break;
            run += length;
        }
        if (run > i)
            out += QString::fromUtf8(bytes.constData() + i, run - i);
        if (run < n)
            out += QChar(char16_t(kEscapeBase + p[run++]));
        i = run;
    }
    return out;
}

QByteArray nativePath(const QString& path)
{
    // With no escape in the name, Qt's usual encoding is used unchanged.
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return isEscape(c.unicode()); }))
        return QFile::encodeName(path);
    QByteArray out;
    out.reserve(path.size() * 3);
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        // The low half of a surrogate pair is a character, not an escaped byte.
        if (!isEscape(c) || (i > 0 && QChar::isHighSurrogate(path[i - 1].unicode())))
            continue;
        out += QStringView(path).mid(start, i - start).toUtf8();
        // Subtracting the base gives back the byte: U+DCFF becomes 0xFF.
        out += char(c - kEscapeBase);
        start = i + 1;
    }
    out += QStringView(path).mid(start).toUtf8();
    return out;
}

QString readableName(const QString& name)
{
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isEscape(out[i].unicode()) && !(i > 0 && out[i - 1].isHighSurrogate()))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

bool fileExists(const QString& path)
{
    struct stat st {};
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool directoryExists(const QString& path)
{
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool pathExists(const QString& path)
{
    struct stat st {};
    return statPath(path, st);
}

bool isSymLink(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    return !native.isEmpty() && !native.contains('\0') && ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString symLinkTarget(const QString& path)
{
    if (!isSymLink(path))
        return QString();
    QByteArray target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(nativePath(path).constData(), target.data(), size_t(target.size()));
    // readlink adds no terminating NUL and cuts a long target silently, so a result that fills the
    // whole buffer is refused as possibly cut.
    if (size <= 0 || size >= target.size())
        return QString();
    target.truncate(size);
    const QString named = pathFromNative(target);
    // A relative target is taken from the link's own folder, not from the working folder.
    return QDir::cleanPath(QDir::isAbsolutePath(named) ? named : QFileInfo(path).absolutePath() + u'/' + named);
}

QString canonicalPath(const QString& path)
{
    const QByteArray native = nativePath(path);
    if (native.isEmpty() || native.contains('\0'))
        return QString();
    // With a null buffer, realpath allocates the result with malloc, hence the std::free below.
    char* resolved = ::realpath(native.constData(), nullptr);
    if (!resolved)
        return QString();
    const QString canonical = pathFromNative(QByteArray(resolved));
    std::free(resolved);
    return canonical;
}

bool deleteFile(const QString& path)
{
    // A file marked read-only stays, as on the original platform; root would remove it anyway.
    return fileExists(path) && (QFile::permissions(path) & QFileDevice::WriteOwner) && QFile::remove(path);
}

bool renameFile(const QString& from, const QString& to)
{
    // Like the original platform, a rename never replaces an existing file.
    if (QFileInfo::exists(to))
        return false;
    return QFile::rename(from, to);
}

bool createDir(const QString& path)
{
    if (QFileInfo::exists(path))
        return false;
    return QDir().mkdir(path);
}

bool removeDir(const QString& path)
{
    return QDir().rmdir(path);
}

bool openRegularFile(QFile& file, const QString& path, QString& reason)
{
    // A NUL would silently cut the name the file system sees, and open another file.
    if (path.contains(QChar(u'\0'))) {
        reason = QStringLiteral("The file name is not valid.");
        return false;
    }
    // Without O_NONBLOCK, opening a pipe with no writer waits for one.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    // fstat checks the descriptor actually opened, not the name, which could now lead to another
    // file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = QStringLiteral("It is not a regular file.");
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // O_NONBLOCK was cleared just above, so reads of this regular file wait as usual.
    // AutoCloseHandle hands the descriptor to the QFile only when the open succeeds; otherwise it
    // is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return statPath(path, st) && S_ISREG(st.st_mode);
}

qint64 regularFileSize(const QString& path)
{
    struct stat st {};
    return statPath(path, st) && S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
}

QStringList listFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

namespace {
qsizetype extensionDot(const QString& path)
{
    // Both '/' and '\' count as separators, and lastIndexOf gives -1 when neither is present.
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder: "dir.x/file" has no extension, so
    // changeFileExt only appends.
    return dot > sep ? dot : -1;
}
} // namespace

QString changeFileExt(const QString& path, const QString& ext)
{
    const qsizetype dot = extensionDot(path);
    return (dot < 0 ? path : path.left(dot)) + ext;
}

QString extractFileName(const QString& path)
{
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // With no separator, sep is -1 and the whole path is the name.
    return path.mid(sep + 1);
}

QString extractFileExt(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

} // namespace platform
