#pragma once
// One replacement of a file: the new bytes go to a temporary file beside it, which is flushed to
// the disk and checked before it is renamed over the old one, so a failure at any step leaves the
// old file whole and throws EFileError naming the path and the system's reason. Bytes the file
// already holds leave it untouched. A folder that refuses new files (EACCES, EPERM) gets the bytes
// written into the file itself; a failure after that has begun says the file may now be incomplete.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace platform {

// Which file a name held, and in which state: a program that changes the file's bytes changes one
// of these, the time stamps included once the file system's clock has moved on.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1; // -1: unset, the identity of no file
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool IsSet() const { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
};

class AtomicFile {
public:
    // Opens the old file (a regular file only, never waiting on it) and clears a temporary file
    // that an interrupted write of it left. Throws when the name is not valid, the file is
    // read-only or the name holds something other than a regular file.
    explicit AtomicFile(const QString& path);
    // Whatever was not committed is dropped: the temporary file goes, the old file stays.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Whether the old file begins with these bytes (a byte-order mark).
    bool OldStartsWith(const QByteArray& bytes) const;
    // The next piece of the new contents.
    void Write(const QByteArray& bytes);
    // Whether the old file is still in the state this identity was taken in (an unset one: never).
    bool OldIs(const FileIdentity& identity) const;
    // The next piece of the new contents is the old file's bytes [from, from + size): where they
    // stay in place they are neither read nor compared, elsewhere they are copied within the system.
    void WriteOld(qint64 from, qint64 size);
    // Makes the new contents the file's.
    void Commit();
    // Whether the commit gave the file new contents (false: it already held them).
    bool Replaced() const { return m_replaced; }

    // The identity of an open file, when its time stamps can tell any later change: it was last
    // changed longer ago than the settling time, so a change now cannot fall within the same tick
    // of the file system's clock and keep them. Unset otherwise.
    static FileIdentity SettledIdentity(int fd);
    // Two seconds, the coarsest clock of a file system in use (FAT); tests shorten it. Returns the
    // time it replaces.
    static qint64 SetSettlingTime(qint64 milliseconds);

    // The name of the temporary file beside the file at this path.
    static QString TemporaryName(const QString& path);

    // Steps a test can make fail with an errno, as a failing disk would.
    enum class Step { CreateTemporary, Write, Flush, Close, Name, Rename };
    // The errno the step fails with, or 0 to run it. Null (the default) runs every step.
    using FaultHook = int (*)(Step);
    static void SetFaultHook(FaultHook hook);

private:
    enum class Mode { Comparing, Temporary, InPlace };
    [[noreturn]] void Fail(const QString& why) const;
    void StartReplacing();
    void CopyOld(qint64 from, qint64 size);
    void Put(const char* data, qsizetype size);
    void CommitInPlace();
    void CloseAll();

    QString m_path;    // as the caller named it, for messages
    QByteArray m_name; // on the disk, encoded once
    QByteArray m_temp; // the temporary file's name
    QByteArray m_folder;
    int m_old = -1; // the old file, read-only; -1 when there is none or it is unreadable
    bool m_oldExists = false;
    qint64 m_oldSize = 0;
    unsigned m_oldMode = 0;
    int m_out = -1;         // the temporary file, or the old file opened for writing in place
    bool m_unnamed = false; // the temporary file has no name yet
    bool m_named = false;   // the temporary file has its name and must go unless renamed
    Mode m_mode = Mode::Comparing;
    qint64 m_compared = 0;    // bytes found equal to the old file's
    QByteArray m_onDisk;      // scratch for comparing: what the old file holds at m_compared
    QByteArray m_moved;       // and what it holds where bytes move from
    QByteArrayList m_inPlace; // new bytes after m_compared, held until the write in place
    qint64 m_inPlaceSize = 0;
    bool m_touched = false;  // the write in place has changed the file
    bool m_replaced = false; // the commit gave the file new contents
};

} // namespace platform
