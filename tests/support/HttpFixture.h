#pragma once
// A loopback server that the download component reaches as port 80, and no proxy from outside.
#include "RecordingServer.h"

#include "WinInet.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

class HttpFixture : public testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
        platform::wininet::seams::setDefaultHttpPort(server.port());
        server.answer(testsupport::RecordingServer::response(404, "<h1>Not Found</h1>"));
    }
    void TearDown() override
    {
        platform::wininet::seams::setDefaultHttpPort(0);
        // Workers free themselves through deferred deletes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString url(const char* path) { return QStringLiteral("http://127.0.0.1") + QLatin1String(path); }

    testsupport::RecordingServer server;
};
