#pragma once

// A small HTTP proxy on the loopback interface for the update tests: it answers the
// CONNECT requests that a client behind a proxy sends for an https address, whatever
// host they name, with a tunnel to one local port (the test's HTTPS server). Pointed at
// by the usual https_proxy variable, it shows that the system's proxy settings are
// still followed, and it keeps every test away from the real network.

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class ConnectTestProxy {
public:
    explicit ConnectTestProxy(quint16 target) : m_target(target) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
        m_ok = m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool ok() const { return m_ok; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // The host:port of each CONNECT received so far, in order.
    QStringList tunnels;

private:
    void accept() {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            auto* head = new QByteArray;
            QObject::connect(client, &QObject::destroyed, [head] { delete head; });
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, head] {
                if (client->property("tunnel").toBool())
                    return;
                head->append(client->readAll());
                if (!head->contains("\r\n\r\n"))
                    return;
                client->setProperty("tunnel", true);
                const QList<QByteArray> words = head->left(head->indexOf("\r\n")).split(' ');
                if (words.value(0) != "CONNECT") {
                    client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
                    client->disconnectFromHost();
                    return;
                }
                tunnels << QString::fromLatin1(words.value(1));
                open(client, head->mid(head->indexOf("\r\n\r\n") + 4));
            });
        }
    }

    void open(QTcpSocket* client, const QByteArray& early) {
        auto* server = new QTcpSocket(client);
        QObject::connect(server, &QTcpSocket::connected, client, [client, server, early] {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            if (!early.isEmpty())
                server->write(early);
            QObject::connect(client, &QTcpSocket::readyRead, server,
                             [client, server] { server->write(client->readAll()); });
            if (client->bytesAvailable() > 0)
                server->write(client->readAll());
        });
        QObject::connect(server, &QTcpSocket::readyRead, client,
                         [client, server] { client->write(server->readAll()); });
        QObject::connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        QObject::connect(server, &QTcpSocket::errorOccurred, client, [client, server](QAbstractSocket::SocketError) {
            if (server->state() != QAbstractSocket::ConnectedState)
                client->disconnectFromHost();
        });
        QObject::connect(client, &QTcpSocket::disconnected, server, [server] { server->disconnectFromHost(); });
        server->connectToHost(QHostAddress::LocalHost, m_target);
    }

    QTcpServer m_server;
    quint16 m_target = 0;
    bool m_ok = false;
};
