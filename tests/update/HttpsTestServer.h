#pragma once

// A small HTTPS server on the loopback interface for the update tests. Its certificate
// is issued by a certificate authority made for the run with the openssl command; the
// checker trusts that authority through its test seam, so every connection is
// verified as in the field. It speaks just enough HTTP/1.1 for one GET per connection.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostInfo>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

class HttpsTestServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Send no Content-Length and end the body by closing the connection.
        bool noLength = false;
        // Answer nothing and keep the connection open.
        bool hang = false;
    };

    // Makes the authority and the server's certificate (for 127.0.0.1, localhost, this
    // machine's name and the host of the build's feed address, which a test proxy leads
    // here) and listens on a free port of address. ok() says whether all of it worked.
    explicit HttpsTestServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
        if (address.isNull())
            return;
        if (!m_dir.isValid() || !makeCertificates())
            return;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(load(QStringLiteral("server.pem")).value(0));
        QFile keyFile(m_dir.filePath(QStringLiteral("server.key")));
        if (!keyFile.open(QIODevice::ReadOnly))
            return;
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificate is asked for
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, [this] { accept(); });
        m_ok = m_server.listen(address, 0);
    }

    // A server at the address this machine's own name has (an IPv4 one where there is
    // one), for urlByName; not ok() where the name is not found.
    static QHostAddress ownNameAddress() {
        const QList<QHostAddress> addresses = QHostInfo::fromName(QHostInfo::localHostName()).addresses();
        for (const QHostAddress& address : addresses)
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return address;
        return addresses.value(0);
    }

    bool ok() const { return m_ok; }
    // The authority the checker must trust, and a second one it must not.
    QList<QSslCertificate> authority() const { return load(QStringLiteral("ca.pem")); }
    QList<QSslCertificate> otherAuthority() const { return load(QStringLiteral("other.pem")); }

    quint16 port() const { return m_server.serverPort(); }
    // The address for path at this machine's own name, which no proxy rule exempts.
    QString urlByName(const QString& path) const {
        return QStringLiteral("https://%1:%2%3").arg(QHostInfo::localHostName()).arg(port()).arg(path);
    }

    QString url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // What the next request for path gets; the last one queued for a path is repeated.
    void queue(const QString& path, const Response& response) { m_routes[path].append(response); }
    void serve(const QString& path, const Response& response) { m_routes[path] = {response}; }

    // Paths requested so far, in order.
    QStringList requests;
    // Connections the client closed while the server still held them open.
    int droppedByClient = 0;

    void stop() { m_server.close(); }

private:
    QList<QSslCertificate> load(const QString& name) const { return QSslCertificate::fromPath(m_dir.filePath(name)); }

    bool run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool makeCertificates() {
        const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        const auto authority = [&](const QString& name, const QString& cn) {
            return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                       QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                   name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                   QStringLiteral("-subj"), QStringLiteral("/CN=") + cn, QStringLiteral("-addext"),
                                   QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                   QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
        };
        QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write(
            "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
            "subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:" +
            QUrl(QStringLiteral(CORVANE_UPDATE_FEED_URL)).host().toLatin1() +
            (QHostInfo::localHostName().isEmpty() ? QByteArray() : ",DNS:" + QHostInfo::localHostName().toLatin1()) +
            "\n");
        ext.close();
        return authority(QStringLiteral("ca"), QStringLiteral("Update Test CA")) &&
               authority(QStringLiteral("other"), QStringLiteral("Unrelated CA")) &&
               run(QStringList{QStringLiteral("req")} + ecKey +
                   QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                               QStringLiteral("server.csr"), QStringLiteral("-subj"),
                               QStringLiteral("/CN=127.0.0.1")}) &&
               run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                    QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    QStringLiteral("server.ext")});
    }

    void accept() {
        while (QTcpSocket* raw = m_server.nextPendingConnection()) {
            auto* socket = qobject_cast<QSslSocket*>(raw);
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                answer(socket, buffer->left(buffer->indexOf("\r\n")));
            });
            QObject::connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
                if (socket->property("stalled").toBool())
                    ++droppedByClient;
                socket->deleteLater();
            });
        }
    }

    void answer(QSslSocket* socket, const QByteArray& requestLine) {
        const QString path = QString::fromLatin1(requestLine.split(' ').value(1));
        requests << path;
        QList<Response>& queued = m_routes[path];
        Response r = queued.isEmpty() ? Response{404, "not found", {}, false, false} : queued.first();
        if (queued.size() > 1)
            queued.removeFirst();
        if (r.hang) {
            socket->setProperty("stalled", true);
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Status\r\nConnection: close\r\n";
        if (!r.noLength)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        for (const auto& [name, value] : r.headers)
            head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n");
        socket->write(r.body);
        socket->disconnectFromHost();
    }

    QTemporaryDir m_dir;
    QSslServer m_server;
    QHash<QString, QList<Response>> m_routes;
    bool m_ok = false;
};
