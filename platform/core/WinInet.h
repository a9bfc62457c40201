#pragma once
// Our stand-in for the WinInet calls the download component makes: a blocking HTTP/1.0 client
// over QTcpSocket, for use on a worker thread. Every handle owns its socket; nothing is shared
// between requests. The system proxy is the http_proxy / no_proxy environment. GET redirects are
// followed (http only, a few hops).
#include <QtGlobal>
#include <atomic>

namespace platform::wininet {

using DWORD = quint32;
struct InternetHandle;
using HINTERNET = InternetHandle*;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr quint16 INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass, DWORD flags);
HINTERNET InternetConnectA(HINTERNET session, const char* serverName, quint16 port, const char* userName,
                           const char* password, DWORD service, DWORD flags, quintptr context);
// acceptTypes: a null-terminated list of media ranges, or null.
HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* objectName, const char* version,
                           const char* referrer, const char* const* acceptTypes, DWORD flags, quintptr context);
// headers: extra header lines separated by CR LF; headersLength -1 (as DWORD) means NUL-terminated.
bool HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, const void* optional,
                      DWORD optionalLength);
// Copies the header's text with a NUL; false when the reply lacks it or the buffer is too small
// (then *bufferLength is the size needed).
bool HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength, DWORD* index);
// True with 0 bytes at the end of the body; false on a lost, stalled or cancelled connection.
bool InternetReadFile(HINTERNET request, void* buffer, DWORD numberOfBytesToRead, DWORD* numberOfBytesRead);
bool InternetCloseHandle(HINTERNET handle);

// Lets another thread end the blocking waits of every handle made from this session: while the
// flag is true, connecting, sending and reading give up within a fraction of a second.
void InternetSetCancelFlag(HINTERNET session, const std::atomic<bool>* cancel);

// How long a connection may stay silent before a call fails, in milliseconds.
constexpr int ConnectTimeoutMs = 30000;
constexpr int ReceiveTimeoutMs = 30000;

namespace seams {
// While non-zero, connections made to port 80 go to this port instead (tests run unprivileged
// servers on loopback).
void setDefaultHttpPort(quint16 port);
} // namespace seams

} // namespace platform::wininet
