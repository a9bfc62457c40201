#pragma once
// Whether a downloaded file may take a program's place: a script, or an ELF program that this
// machine can load and that arrived whole. A download cut short still starts with an ELF header,
// so the header alone proves nothing.
#include <QString>
#include <QtGlobal>

class QIODevice;

// What an ELF header says a file runs on.
struct ElfMachine {
    quint8 elfClass = 0;  // ELFCLASS32 or ELFCLASS64
    quint8 byteOrder = 0; // ELFDATA2LSB or ELFDATA2MSB
    quint16 machine = 0;  // e_machine, read in the file's byte order
    bool operator==(const ElfMachine&) const = default;
};

// The class, byte order and machine of the running program, read once from its own file; all
// zero (which matches no file) when that cannot be read.
const ElfMachine& ThisMachine();

// Whether the device holds an ELF executable or shared object of machine whose program header
// table, section header table and every segment's bytes lie within the device's size. Reads only
// the headers, each with bounds checked before it is read.
bool IsWholeElf(QIODevice& device, const ElfMachine& machine);

// Whether the file starts with "#!", or is a whole ELF program of this machine.
bool IsWholeProgramForThisMachine(const QString& path);
