#include "ProgramFile.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <cstddef>
#include <cstring>
#include <elf.h>

namespace {

struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Phdr = Elf32_Phdr;
    using Shdr = Elf32_Shdr;
};
struct Elf64 {
    using Ehdr = Elf64_Ehdr;
    using Phdr = Elf64_Phdr;
    using Shdr = Elf64_Shdr;
};

// Fields of a header read in the file's byte order, never past the bytes read.
class Fields {
public:
    Fields(const QByteArray& bytes, bool bigEndian) : m_bytes(bytes), m_big(bigEndian) {}
    template <typename T>
    T at(quint64 offset) const
    {
        T value{};
        if (offset > quint64(m_bytes.size()) || sizeof(T) > quint64(m_bytes.size()) - offset)
            return value;
        std::memcpy(&value, m_bytes.constData() + offset, sizeof(T));
        return m_big ? qFromBigEndian(value) : qFromLittleEndian(value);
    }

private:
    const QByteArray& m_bytes;
    bool m_big;
};

// Whether [offset, offset + length) lies within size, without overflowing.
bool within(quint64 offset, quint64 length, quint64 size)
{
    return offset <= size && length <= size - offset;
}

// Exactly length bytes at offset, or an empty array. Callers have checked the range lies within
// the device, so length is bounded by the device's size.
QByteArray readAt(QIODevice& device, quint64 offset, quint64 length)
{
    if (!device.seek(qint64(offset)))
        return {};
    QByteArray bytes = device.read(qint64(length));
    return quint64(bytes.size()) == length ? bytes : QByteArray();
}

template <typename E>
bool wholeElf(QIODevice& device, quint64 size, bool big)
{
    using Ehdr = typename E::Ehdr;
    using Phdr = typename E::Phdr;
    using Shdr = typename E::Shdr;
    const QByteArray header = readAt(device, 0, sizeof(Ehdr));
    if (header.isEmpty())
        return false;
    const Fields eh(header, big);
    const auto type = eh.at<decltype(Ehdr::e_type)>(offsetof(Ehdr, e_type));
    if ((type != ET_EXEC && type != ET_DYN)
        || eh.at<decltype(Ehdr::e_version)>(offsetof(Ehdr, e_version)) != EV_CURRENT)
        return false;
    if (eh.at<decltype(Ehdr::e_ehsize)>(offsetof(Ehdr, e_ehsize)) < sizeof(Ehdr))
        return false;

    // The segments: a program has at least one to load. PN_XNUM (a count kept elsewhere) is for
    // core files, not programs.
    const quint64 phoff = eh.at<decltype(Ehdr::e_phoff)>(offsetof(Ehdr, e_phoff));
    const quint64 phnum = eh.at<decltype(Ehdr::e_phnum)>(offsetof(Ehdr, e_phnum));
    if (phnum == 0 || phnum == PN_XNUM
        || eh.at<decltype(Ehdr::e_phentsize)>(offsetof(Ehdr, e_phentsize)) != sizeof(Phdr))
        return false;
    if (!within(phoff, phnum * sizeof(Phdr), size)) // at most 65534 entries: no overflow
        return false;
    const QByteArray table = readAt(device, phoff, phnum * sizeof(Phdr));
    if (table.isEmpty())
        return false;
    const Fields ph(table, big);
    bool loads = false;
    for (quint64 i = 0; i < phnum; ++i) {
        const quint64 entry = i * sizeof(Phdr);
        const quint64 offset = ph.at<decltype(Phdr::p_offset)>(entry + offsetof(Phdr, p_offset));
        const quint64 filesz = ph.at<decltype(Phdr::p_filesz)>(entry + offsetof(Phdr, p_filesz));
        if (!within(offset, filesz, size))
            return false;
        loads = loads || ph.at<decltype(Phdr::p_type)>(entry + offsetof(Phdr, p_type)) == PT_LOAD;
    }
    if (!loads)
        return false;

    // The section header table, when there is one; past SHN_LORESERVE sections the count is the
    // first entry's size.
    const quint64 shoff = eh.at<decltype(Ehdr::e_shoff)>(offsetof(Ehdr, e_shoff));
    quint64 shnum = eh.at<decltype(Ehdr::e_shnum)>(offsetof(Ehdr, e_shnum));
    if (shoff == 0)
        return shnum == 0;
    if (eh.at<decltype(Ehdr::e_shentsize)>(offsetof(Ehdr, e_shentsize)) != sizeof(Shdr)
        || !within(shoff, sizeof(Shdr), size))
        return false;
    if (shnum == 0) {
        const QByteArray first = readAt(device, shoff, sizeof(Shdr));
        if (first.isEmpty())
            return false;
        shnum = Fields(first, big).at<decltype(Shdr::sh_size)>(offsetof(Shdr, sh_size));
    }
    return shnum <= (size - shoff) / sizeof(Shdr); // a division: the count may be any 64-bit value
}

} // namespace

const ElfMachine& ThisMachine()
{
    static const ElfMachine machine = [] {
        ElfMachine m;
        QFile self(QStringLiteral("/proc/self/exe"));
        if (!self.open(QIODevice::ReadOnly))
            return m;
        const QByteArray ident = self.read(EI_NIDENT + 4);
        if (ident.size() < EI_NIDENT + 4 || std::memcmp(ident.constData(), ELFMAG, SELFMAG) != 0)
            return m;
        m.elfClass = quint8(ident[EI_CLASS]);
        m.byteOrder = quint8(ident[EI_DATA]);
        // e_machine sits at the same place in both classes.
        m.machine = Fields(ident, m.byteOrder == ELFDATA2MSB).at<quint16>(offsetof(Elf64_Ehdr, e_machine));
        return m;
    }();
    return machine;
}

bool IsWholeElf(QIODevice& device, const ElfMachine& machine)
{
    if (!device.isReadable() || device.isSequential() || device.size() < 0)
        return false;
    const quint64 size = quint64(device.size());
    const QByteArray ident = readAt(device, 0, EI_NIDENT + 4);
    if (ident.isEmpty() || std::memcmp(ident.constData(), ELFMAG, SELFMAG) != 0)
        return false;
    const bool big = machine.byteOrder == ELFDATA2MSB;
    if (quint8(ident[EI_CLASS]) != machine.elfClass || quint8(ident[EI_DATA]) != machine.byteOrder
        || ident[EI_VERSION] != EV_CURRENT
        || Fields(ident, big).at<quint16>(offsetof(Elf64_Ehdr, e_machine)) != machine.machine)
        return false;
    if (machine.byteOrder != ELFDATA2LSB && machine.byteOrder != ELFDATA2MSB)
        return false;
    if (machine.elfClass == ELFCLASS64)
        return wholeElf<Elf64>(device, size, big);
    if (machine.elfClass == ELFCLASS32)
        return wholeElf<Elf32>(device, size, big);
    return false;
}

bool IsWholeProgramForThisMachine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.peek(2) == "#!")
        return true;
    return IsWholeElf(file, ThisMachine());
}
