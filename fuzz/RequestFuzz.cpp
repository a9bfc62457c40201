// Request formatting against header injection: whatever the fields hold, a request that is
// formatted has exactly one request line and one line per header, and a target from encodeTarget
// is always accepted.
#include "FuzzSupport.h"
#include "HttpWire.h"

using namespace platform::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fields are separated by 0x01: method, target, version, then header names and values.
    const QList<QByteArray> fields = fuzz::bytes(data, size).split('\x01');
    Request request;
    request.method = fields.value(0);
    request.target = fields.value(1);
    request.version = fields.value(2);
    for (qsizetype i = 3; i + 1 < fields.size(); i += 2)
        request.headers.append(Header(fields[i], fields[i + 1]));
    request.body = "body\r\n\r\nX-Smuggled: 1";

    if (const auto out = formatRequest(request)) {
        const qsizetype end = out->indexOf("\r\n\r\n");
        fuzz::check(end >= 0, "no end of head");
        const QByteArray head = out->left(end + 2);
        fuzz::check(!head.contains('\0'), "NUL in the head");
        fuzz::check(head.count("\r\n") == 1 + request.headers.size(), "a field added a line");
        fuzz::check(head.count('\n') == head.count("\r\n") && head.count('\r') == head.count("\r\n"),
                    "a bare CR or LF in the head");
        fuzz::check(out->mid(end + 4) == request.body, "the body moved");
    }

    const QByteArray target = encodeTarget(fields.value(1));
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        fuzz::check(u > 0x20 && u < 0x7F, "encodeTarget left a blank or control");
    }
    Request plain;
    plain.target = target.isEmpty() ? QByteArray("/") : target;
    fuzz::check(formatRequest(plain).has_value(), "an encoded target is refused");
    return 0;
}
