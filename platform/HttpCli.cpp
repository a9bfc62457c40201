/*
 * Post throws an EHttpException with code 404 on every call, and Abort and the request handlers do
 * nothing, so each post a caller makes fails; the destructor clears the flag m_alive points to.
 */
#include "HttpCli.h"

namespace platform {

struct THttpCli::Request {};

THttpCli::THttpCli(QObject* parent) : QObject(parent) {}

THttpCli::~THttpCli()
{
    *m_alive = false;
}

void THttpCli::Post()
{
    throw EHttpException(QStringLiteral("Not implemented"), 404);
}

void THttpCli::Abort() {}

void THttpCli::start(THttpRequest) {}
void THttpCli::onConnected() {}
void THttpCli::onReadyRead() {}
void THttpCli::onClosed() {}
void THttpCli::onError() {}
void THttpCli::onTimeout() {}
void THttpCli::deliver(const QByteArray&) {}
void THttpCli::finish() {}
void THttpCli::fail(quint16, const QString&) {}
void THttpCli::done(quint16) {}

} // namespace platform
