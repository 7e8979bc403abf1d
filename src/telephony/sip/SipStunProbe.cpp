#include "telephony/sip/SipStunProbe.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <algorithm>
#include <iterator>

namespace {

// A Binding request: its type, no attributes, the magic cookie and a transaction id of its own.
QByteArray BindingRequest()
{
    QByteArray request = QByteArray::fromHex("000100002112a442");
    for (int i = 0; i < 3; ++i) {
        const quint32 word = QRandomGenerator::global()->generate();
        request.append(reinterpret_cast<const char*>(&word), sizeof word);
    }
    return request;
}

}

QString ProbeStun(const QHostAddress& address, quint16 port, int timeoutMs)
{
    QUdpSocket socket;
    socket.connectToHost(address, port);
    if (!socket.waitForConnected(1000))
        return socket.errorString();
    const QByteArray request = BindingRequest();
    const QDeadlineTimer deadline(timeoutMs);
    // Sent again after 0.5 s and 1.5 s, as a STUN client does.
    const qint64 resend[] = {500, 1500};
    qsizetype sent = 0;
    QElapsedTimer clock;
    clock.start();
    socket.write(request);
    while (!deadline.hasExpired()) {
        if (sent < qsizetype(std::size(resend)) && clock.elapsed() >= resend[sent]) {
            socket.write(request);
            ++sent;
        }
        if (!socket.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 50)))) {
            // A port where nobody listens is told at once (ICMP), as a refused connection.
            if (socket.error() == QAbstractSocket::ConnectionRefusedError)
                return socket.errorString();
            continue;
        }
        while (socket.hasPendingDatagrams()) {
            const QByteArray answer = socket.receiveDatagram().data();
            // A success or an error response to our request: either way the server is there.
            if (answer.size() >= 20 && answer.at(0) == 0x01 && (answer.at(1) == 0x01 || answer.at(1) == 0x11) &&
                answer.mid(4, 16) == request.mid(4, 16))
                return {};
        }
        if (socket.error() == QAbstractSocket::ConnectionRefusedError)
            return socket.errorString();
    }
    return QStringLiteral("no answer in %1 s").arg(timeoutMs / 1000);
}
