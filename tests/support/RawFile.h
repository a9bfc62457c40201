#pragma once
// A file made by the bytes of its name, which need not be UTF-8. Qt cannot list such a name, so a
// temporary folder holding one would stay behind; the file goes again with this object.
#include <QByteArray>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// Writes a file by the bytes of its path.
inline void WriteRawFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path.constData();
    if (fd < 0)
        return;
    EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

class RawFile {
public:
    RawFile(QByteArray path, const QByteArray& bytes) : m_path(std::move(path)) { WriteRawFile(m_path, bytes); }
    ~RawFile() { ::unlink(m_path.constData()); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
};

// A folder made by the bytes of its path; it goes again with this object, once emptied (its raw
// files declared after it go first).
class RawFolder {
public:
    explicit RawFolder(QByteArray path) : m_path(std::move(path))
    {
        EXPECT_EQ(::mkdir(m_path.constData(), 0755), 0) << m_path.constData();
    }
    ~RawFolder() { ::rmdir(m_path.constData()); }
    RawFolder(const RawFolder&) = delete;
    RawFolder& operator=(const RawFolder&) = delete;

    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
};

} // namespace testsupport
