// SplitURL on any text: the host never holds a '/', the pieces come from the text, and a host
// always comes with a resource that starts at a '/'.
#include "FuzzSupport.h"
#include "Httpget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString url = QString::fromUtf8(fuzz::bytes(data, size));
    QString host = QStringLiteral("stale");
    QString resource = QStringLiteral("stale");
    THTTPGetThread::SplitURL(url, host, resource);
    fuzz::check(!host.contains(u'/'), "a '/' in the host");
    fuzz::check(host.size() + resource.size() <= url.size(), "pieces longer than the text");
    fuzz::check(url.contains(resource), "the resource is not from the text");
    if (!host.isEmpty())
        fuzz::check(resource.startsWith(u'/') && url.contains(host + resource), "host without its resource");
    return 0;
}
