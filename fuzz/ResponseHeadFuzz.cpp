// The response-head parser on whole inputs and on every prefix of them, as a reply arrives in
// pieces: a prefix never ends a head the whole input does not end at the same place. The same
// for the final head past any interim ones.
#include "FuzzSupport.h"
#include "HttpWire.h"

using namespace platform::http;

namespace {
// Every head reported as done must hold a status from 100 to 999, header names that are non-empty
// with no blank, control below space, ':' or DEL, and values without CR, LF or NUL.
void checkHead(const ResponseHead& head)
{
    fuzz::check(head.status >= 100 && head.status <= 999, "status out of range");
    for (const Header& h : head.headers) {
        fuzz::check(!h.first.isEmpty(), "empty header name");
        for (char c : h.first)
            fuzz::check(c > ' ' && c != ':' && c != 0x7F, "header name not a token");
        for (char c : h.second)
            fuzz::check(c != '\r' && c != '\n' && c != '\0', "CR, LF or NUL in a header value");
    }
}

// The final-head parser passes over interim heads; whatever it ends must start its final head
// inside the heads and carry a status of at least 200.
void checkFinalHead(const QByteArray& input)
{
    ResponseHead whole;
    qsizetype wholeStart = -1, wholeLength = -1;
    const ParseResult result = parseFinalResponseHead(input, whole, wholeStart, wholeLength);
    if (result == ParseResult::Done) {
        fuzz::check(wholeStart >= 0 && wholeStart < wholeLength, "final head outside the heads");
        fuzz::check(wholeLength <= input.size() && wholeLength <= maxHeadSize, "heads past the input or bound");
        fuzz::check(whole.status >= 200, "an interim head taken as final");
        checkHead(whole);
    }
    // Each prefix is parsed afresh, so the loop's cost grows with the square of the input and
    // stops at 2048 bytes; n stays below the size, so the whole input is not parsed again as a
    // prefix.
    const qsizetype limit = std::min<qsizetype>(input.size(), 2048);
    for (qsizetype n = 0; n < limit; ++n) {
        ResponseHead part;
        qsizetype partStart = -1, partLength = -1;
        // An incomplete or refused prefix is skipped; only one that ends a head must agree with
        // the whole input.
        if (parseFinalResponseHead(input.left(n), part, partStart, partLength) != ParseResult::Done)
            continue;
        fuzz::check(result == ParseResult::Done && partStart == wholeStart && partLength == wholeLength,
                    "a prefix ends the final head elsewhere");
        fuzz::check(part.status == whole.status && part.headers == whole.headers, "a prefix parses differently");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    ResponseHead whole;
    qsizetype wholeLength = -1;
    const ParseResult result = parseResponseHead(input, whole, wholeLength);
    if (result == ParseResult::Done) {
        fuzz::check(wholeLength > 0 && wholeLength <= input.size(), "head length outside the input");
        checkHead(whole);
    }
    const qsizetype limit = std::min<qsizetype>(input.size(), 2048);
    for (qsizetype n = 0; n < limit; ++n) {
        ResponseHead part;
        qsizetype partLength = -1;
        const ParseResult r = parseResponseHead(input.left(n), part, partLength);
        if (r != ParseResult::Done)
            continue;
        // If the first 19 bytes, "HTTP/1.1 200 OK\r\n\r\n", already end a head, the whole input
        // must end its head at 19 too, whatever follows.
        fuzz::check(result == ParseResult::Done && partLength == wholeLength, "a prefix ends the head elsewhere");
        fuzz::check(part.status == whole.status && part.headers == whole.headers, "a prefix parses differently");
    }
    checkFinalHead(input);
    return 0;
}
