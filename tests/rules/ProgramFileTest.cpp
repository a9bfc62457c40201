// Which downloads may take a program's place: this test program itself is the whole program of
// this machine, and every cut or altered copy of it is checked against the same rule.
#include "ProgramFile.h"

#include "WorkDir.h"

#include <QBuffer>
#include <QFile>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include <elf.h>
#include <link.h>

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);

// Reads a T from any byte offset through memcpy, so alignment does not matter; at + sizeof(T) must
// lie within bytes.
template <typename T>
T get(const QByteArray& bytes, size_t at)
{
    T value{};
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// Writes value in native byte order, which matches the headers because the copied program is of
// this machine.
template <typename T>
void put(QByteArray& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Wraps the bytes in a read-only QBuffer so that IsWholeElf reads them as a device. A buffer that
// fails to open counts as no program.
bool isWholeElf(const QByteArray& bytes, const ElfMachine& machine = ThisMachine())
{
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) && IsWholeElf(buffer, machine);
}

// Reads the running executable through /proc/self/exe. An unopenable file gives an empty array,
// which the size assertions in the tests then stop.
QByteArray thisProgram()
{
    QFile self(QStringLiteral("/proc/self/exe"));
    return self.open(QIODevice::ReadOnly) ? self.readAll() : QByteArray();
}

// Where this program's own headers put things, read natively: it is of this machine.
struct Layout {
    // Walks the program header table and keeps the last PT_LOAD entry in table order that has file
    // bytes, so a cut can be placed inside that segment.
    explicit Layout(const QByteArray& elf) : ehdr(get<Ehdr>(elf, 0))
    {
        for (size_t i = 0; i < ehdr.e_phnum; ++i) {
            const Phdr ph = get<Phdr>(elf, ehdr.e_phoff + i * sizeof(Phdr));
            if (ph.p_type == PT_LOAD && ph.p_filesz > 0)
                lastLoad = ph;
        }
    }
    Ehdr ehdr;
    Phdr lastLoad{};
};

} // namespace

// ThisMachine must agree with the running program's own class and byte-order ident bytes and with
// its pointer width, and must name a real machine.
TEST(ProgramFile, ThisMachineIsTheRunningProgramsOwn)
{
    const QByteArray self = thisProgram().left(EI_NIDENT);
    ASSERT_EQ(self.size(), EI_NIDENT);
    EXPECT_EQ(ThisMachine().elfClass, quint8(self[EI_CLASS]));
    EXPECT_EQ(ThisMachine().byteOrder, quint8(self[EI_DATA]));
    EXPECT_EQ(ThisMachine().elfClass, sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32);
    EXPECT_NE(ThisMachine().machine, EM_NONE);
}

// Each case alters a fresh copy of this program and states whether the result still counts as a
// whole program for this machine.
TEST(ProgramFile, OnlyAWholeElfOfThisMachineIsAProgram)
{
    const QByteArray whole = thisProgram();
    ASSERT_GT(whole.size(), qsizetype(sizeof(Ehdr)));
    const Layout at(whole);
    // The section-table cases need a section header table, and the segment cut needs a loaded
    // segment of at least two bytes.
    ASSERT_GT(at.ehdr.e_shoff, 0u) << "the test program needs its section header table";
    ASSERT_GT(at.lastLoad.p_filesz, 1u);
    const quint64 huge = std::numeric_limits<quint64>::max();
    // Returns a change that truncates the copy to size bytes.
    const auto cut = [](qsizetype size) { return [size](QByteArray& b) { b.truncate(size); }; };
    // Without its section header table, so that a cut inside a segment is caught by the segment.
    const auto noSections = [](QByteArray& b) {
        // Zeroing the offset, count and name index removes every reference to the section header
        // table.
        put<decltype(Ehdr::e_shoff)>(b, offsetof(Ehdr, e_shoff), 0);
        put<decltype(Ehdr::e_shnum)>(b, offsetof(Ehdr, e_shnum), 0);
        put<decltype(Ehdr::e_shstrndx)>(b, offsetof(Ehdr, e_shstrndx), 0);
    };
    const size_t firstSection = at.ehdr.e_shoff;
    const size_t firstSegment = at.ehdr.e_phoff;
    const struct {
        const char* name;
        std::function<void(QByteArray&)> change;
        bool program;
    } cases[] = {
        {"whole", [](QByteArray&) {}, true},
        {"whole without section headers", noSections, true},
        {"sections counted in the first entry",
         [&](QByteArray& b) {
             // With e_shnum zero, the ELF extended numbering rule reads the section count from
             // sh_size of entry 0, so moving the count there must still be accepted.
             put<decltype(Ehdr::e_shnum)>(b, offsetof(Ehdr, e_shnum), 0);
             put<decltype(Shdr::sh_size)>(b, firstSection + offsetof(Shdr, sh_size), at.ehdr.e_shnum);
         },
         true},
        {"first 8000 bytes", cut(8000), false},
        {"cut inside the ELF header", cut(sizeof(Ehdr) - 6), false},
        {"cut inside the program header table", cut(qsizetype(at.ehdr.e_phoff + sizeof(Phdr) + 5)), false},
        {"cut inside the last loaded segment",
         [&](QByteArray& b) {
             // The section header table is removed first so that only the truncated segment can
             // make the copy incomplete.
             noSections(b);
             b.truncate(qsizetype(at.lastLoad.p_offset + at.lastLoad.p_filesz - 1));
         },
         false},
        {"cut inside the section header table", cut(qsizetype(at.ehdr.e_shoff + 2 * sizeof(Shdr) + 3)), false},
        {"wrong class", [](QByteArray& b) { b[EI_CLASS] = char(sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64); }, false},
        {"wrong byte order",
         [](QByteArray& b) { b[EI_DATA] = char(b[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB); }, false},
        {"wrong machine",
         [](QByteArray& b) {
             // Swaps to a different machine value, whichever of the two the program has.
             const auto machine = get<decltype(Ehdr::e_machine)>(b, offsetof(Ehdr, e_machine));
             put<decltype(Ehdr::e_machine)>(b, offsetof(Ehdr, e_machine),
                                            machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64);
         },
         false},
        {"an object file", [](QByteArray& b) { put<decltype(Ehdr::e_type)>(b, offsetof(Ehdr, e_type), ET_REL); },
         false},
        {"program header table offset that wraps",
         [&](QByteArray& b) { put<decltype(Ehdr::e_phoff)>(b, offsetof(Ehdr, e_phoff), huge - 8); }, false},
        {"segment whose end wraps",
         [&](QByteArray& b) {
             // An offset of 16 plus a file size of the maximum minus 8 wraps past 2^64.
             put<decltype(Phdr::p_offset)>(b, firstSegment + offsetof(Phdr, p_offset), 16);
             put<decltype(Phdr::p_filesz)>(b, firstSegment + offsetof(Phdr, p_filesz), huge - 8);
         },
         false},
        {"section count that overflows",
         [&](QByteArray& b) {
             put<decltype(Ehdr::e_shnum)>(b, offsetof(Ehdr, e_shnum), 0);
             // About 2^63 entries times the entry size overflows 64 bits.
             put<decltype(Shdr::sh_size)>(b, firstSection + offsetof(Shdr, sh_size), huge / 2 + 2);
         },
         false},
        {"no segments", [](QByteArray& b) { put<decltype(Ehdr::e_phnum)>(b, offsetof(Ehdr, e_phnum), 0); }, false},
    };
    for (const auto& c : cases) {
        // Copying per case keeps each change from leaking into the next.
        QByteArray bytes = whole;
        c.change(bytes);
        EXPECT_EQ(isWholeElf(bytes), c.program) << c.name;
    }
}

// Empty input, the magic one byte short, an ident followed by zeros, a web page, all-0xff bytes
// and the magic followed by 0xff must all be rejected.
TEST(ProgramFile, GarbageIsNoElf)
{
    const QByteArray cases[] = {
        {},
        QByteArray(ELFMAG, SELFMAG - 1),
        QByteArray(ELFMAG "\x02\x01\x01", 7) + QByteArray(200, '\0'),
        "<!DOCTYPE html><html><body>Please log in</body></html>",
        QByteArray(4096, '\xff'),
        QByteArray(ELFMAG, SELFMAG) + QByteArray(4096, '\xff'),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_FALSE(isWholeElf(bytes)) << bytes.left(16).toHex().constData();
}

// A shebang script counts as a program, as does the running executable. A cut copy, a lone '#', an
// empty file and a missing path do not.
TEST(ProgramFile, FilesThatAreProgramsForThisMachine)
{
    testsupport::TempWorkDir dir;
    dir.write(QStringLiteral("script"), "#!/bin/sh\necho new\n");
    dir.write(QStringLiteral("cut"), thisProgram().left(8000));
    dir.write(QStringLiteral("hash"), "#");
    dir.write(QStringLiteral("empty"), "");
    EXPECT_TRUE(IsWholeProgramForThisMachine(dir.file(QStringLiteral("script"))));
    EXPECT_TRUE(IsWholeProgramForThisMachine(QStringLiteral("/proc/self/exe")));
    EXPECT_FALSE(IsWholeProgramForThisMachine(dir.file(QStringLiteral("cut"))));
    EXPECT_FALSE(IsWholeProgramForThisMachine(dir.file(QStringLiteral("hash"))));
    EXPECT_FALSE(IsWholeProgramForThisMachine(dir.file(QStringLiteral("empty"))));
    EXPECT_FALSE(IsWholeProgramForThisMachine(dir.file(QStringLiteral("missing"))));
}
