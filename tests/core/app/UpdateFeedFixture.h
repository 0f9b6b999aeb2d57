#pragma once

#include <memory>

#include <QTcpServer>
#include <QTcpSocket>

#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/MemorySettingsStore.h"
#include "core/platform/SettingsStore.h"
#include "core/service/APIEnvironment.h"
#include "support/ServerProcess.h"

// The reference service offering `latestVersion`, the client pointed at it, settings in memory,
// and a listener that only counts connections: pointing the client at it shows whether an
// updater asked the feed at all.
class UpdateFeedFixture {
public:
    static constexpr const char *latestVersion = "9.9.0";

    bool start()
    {
        KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
        QObject::connect(&m_counter, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_counter.nextPendingConnection()) {
                ++m_connections;
                socket->close();
                socket->deleteLater();
            }
        });
        return m_counter.listen(QHostAddress::LocalHost) &&
               m_server.start({u"--latest-version"_qs, QString::fromLatin1(latestVersion)});
    }

    // Fresh settings for each test function.
    std::shared_ptr<MemorySettingsStore> freshSettings()
    {
        auto settings = std::make_shared<MemorySettingsStore>();
        SettingsStore::setCurrent(settings);
        return settings;
    }

    void pointAtServer() { setBaseURL(m_server.baseUrl()); }
    void pointAtCounter()
    {
        m_connections = 0;
        setBaseURL(QUrl(u"http://127.0.0.1:%1/"_qs.arg(m_counter.serverPort())));
    }
    // A loopback port that was free a moment ago and that nobody listens on now.
    void pointAtNobody()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        setBaseURL(QUrl(u"http://127.0.0.1:%1/"_qs.arg(port)));
    }

    int connections() const { return m_connections; }
    const ServerProcess &server() const { return m_server; }

private:
    static void setBaseURL(const QUrl &url)
    {
        qputenv(APIEnvironment::overrideVariable, url.toEncoded());
    }

    ServerProcess m_server;
    QTcpServer m_counter;
    int m_connections = 0;
};
