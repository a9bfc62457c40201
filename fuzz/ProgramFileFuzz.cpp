// IsWholeElf on any bytes, against this machine and against the machine the bytes name, so that
// every class and byte order reaches the header tables: no read past the bytes, no overflow, and
// nothing shorter than an ELF header passes.
#include "FuzzSupport.h"
#include "ProgramFile.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzz::bytes(data, size);
    ElfMachine named;
    if (size >= 20) {
        named.elfClass = data[4];
        named.byteOrder = data[5];
        named.machine = data[5] == 2 ? quint16(data[18] << 8 | data[19]) : quint16(data[19] << 8 | data[18]);
    }
    for (const ElfMachine& machine : {named, ThisMachine()}) {
        QBuffer buffer(&bytes);
        fuzz::check(buffer.open(QIODevice::ReadOnly), "the buffer does not open");
        if (IsWholeElf(buffer, machine))
            fuzz::check(size >= 52 && machine.elfClass != 0, "a program shorter than its ELF header");
    }
    return 0;
}
