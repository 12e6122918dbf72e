// The simulated controller's handling of the bytes it receives: probes, the start of an
// upload, and each packet, good or spoilt.
#include "sim/simulator.h"
#include "support/testmain.h"

#include <QList>
#include <QTest>

using namespace rpx::sim;

namespace {

using Bytes = QList<int>;

// Packet n as the upload sends it: STX, n, 32 data bytes, the checksum, ETX.
Bytes Packet(int n, int fill = 0x11)
{
    // The tests spoil and cut packets by position, so this layout matters: STX at 0, the number at
    // 1, data at 2 to 33, the checksum at 34, ETX at 35; 36 bytes in all.
    Bytes p{0x02, n};
    for (int i = 0; i < 32; ++i)
        p << ((fill + i) & 0xFF);
    // The sum takes in STX and the number as well as the data. Packet(1) gives 2 + 1 + 1040 =
    // 1043, of which the low byte, 0x13, is sent.
    int sum = 0;
    for (int b : p)
        sum += b;
    p << (sum & 0xFF) << 0x03;
    return p;
}

// Feeds bytes in chunks (sizes in chunks; the rest in one), a millisecond apart; gives the
// replies in order and the log.
struct Fed {
    Bytes replies;
    std::string log;
};
// The controller keeps its state between calls, so a test can feed one that has already been
// through a transfer.
Fed Feed(Controller& c, const Bytes& bytes, const QList<int>& chunks = {})
{
    Fed fed;
    auto at = Clock::now();
    qsizetype i = 0;
    QList<int> sizes = chunks;
    while (i < bytes.size()) {
        // Each size is used up once; when none is left, the remaining bytes form the last chunk. A
        // size larger than what remains is cut by the inner loop's second condition.
        const qsizetype n = sizes.isEmpty() ? bytes.size() - i : sizes.takeFirst();
        for (qsizetype k = 0; k < n && i < bytes.size(); ++k, ++i) {
            // Only the reply's byte is kept; a delay in its due time does not show in the result.
            if (const auto reply = c.receive(std::uint8_t(bytes[i]), at, fed.log))
                fed.replies << reply->byte;
        }
        // Bytes of one chunk arrive at the same instant; only the next chunk comes later.
        at += std::chrono::milliseconds(20);
    }
    return fed;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows, so the two names must be changed together.
class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    void packets_data()
    {
        QTest::addColumn<Bytes>("afterSoh"); // what follows the SOH
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<Bytes>("replies"); // to the SOH and what follows
        QTest::addColumn<QString>("logged");
        Bytes badSum = Packet(1);
        // Flipping every bit of the checksum makes it certain to differ: 0x13 becomes 0xEC.
        badSum[34] ^= 0xFF;
        Bytes noEtx = Packet(1);
        // The checksum does not cover ETX, so this packet is wrong in its last byte alone.
        noEtx[35] = 0x04;
        Bytes noStx = Packet(1);
        // The checksum was summed with 0x02 in this place and no longer fits either; the row
        // expects the missing STX to be the fault that is logged.
        noStx[0] = 0x07;
        QTest::newRow("good packet") << Packet(1) << QList<int>{} << Bytes{6, 6} << "packet 1 OK";
        QTest::newRow("bad checksum")
            << badSum << QList<int>{} << Bytes{6, 0x15} << "packet 1 NAK (checksum)";
        // Packet 2 is well formed, with a checksum that fits its own number, so only the order is
        // wrong.
        QTest::newRow("wrong number") << Packet(2) << QList<int>{} << Bytes{6, 0x15}
                                      << "packet 2 NAK (packet number out of sequence)";
        QTest::newRow("missing ETX")
            << noEtx << QList<int>{} << Bytes{6, 0x15} << "packet 1 NAK (no ETX)";
        QTest::newRow("no STX") << noStx << QList<int>{} << Bytes{6, 0x15} << "NAK (no STX)";
        // The 36 bytes arrive as 5, 20, 3 and the remaining 8, with one answer for the whole
        // packet.
        QTest::newRow("split across reads")
            << Packet(1) << QList<int>{5, 20, 3} << Bytes{6, 6} << "packet 1 OK";
        QTest::newRow("two packets")
            << Packet(1) + Packet(2) << QList<int>{36, 10} << Bytes{6, 6, 6} << "packet 2 OK";
        // A NAK must leave the expected number at 1, or the resent packet would be out of
        // sequence.
        QTest::newRow("resent after NAK")
            << badSum + Packet(1) << QList<int>{} << Bytes{6, 0x15, 6} << "packet 1 OK";
    }

    void packets()
    {
        QFETCH(Bytes, afterSoh);
        QFETCH(QList<int>, chunks);
        QFETCH(Bytes, replies);
        QFETCH(QString, logged);
        Controller c(Options{});
        // The SOH travels alone, so a row's chunk sizes count from the first byte after it.
        QList<int> allChunks{1};
        allChunks += chunks;
        const Fed fed = Feed(c, Bytes{0x01} + afterSoh, allChunks);
        QCOMPARE(fed.replies, replies);
        QVERIFY2(QString::fromStdString(fed.log).contains(logged), fed.log.c_str());
        QVERIFY(!c.uploadComplete());
    }

    void garbageBeforeTheStart()
    {
        Controller c(Options{});
        const Fed fed = Feed(c, Bytes{0x42, 0xFF, 0x01});
        QCOMPARE(fed.replies, Bytes{6}); // only the SOH is answered
        QVERIFY(fed.log.find("ignored byte 0x42") != std::string::npos);
        QVERIFY(fed.log.find("ignored byte 0xff") != std::string::npos);
    }

    void probe()
    {
        Options slow;
        slow.probeDelayMs = 600;
        Controller c(slow);
        std::string log;
        const auto at = Clock::now();
        // The delay is read from the reply's due time, so the test does not wait for it.
        const auto reply = c.receive(0x55, at, log);
        QVERIFY(reply);
        QCOMPARE(int(reply->byte), 6);
        QCOMPARE(std::chrono::duration_cast<std::chrono::milliseconds>(reply->due - at).count(),
                 600);
        Options quiet;
        quiet.silent = true;
        Controller silent(quiet);
        QVERIFY(!silent.receive(0x55, at, log));
        QVERIFY(!silent.receive(0x01, at, log));
    }

    void wholeUpload()
    {
        Controller c(Options{});
        Bytes all{0x01};
        // Each packet starts from a different fill (7, 14, up to 119), so data stored in the wrong
        // packet's place shows up below.
        for (int n = 1; n <= 17; ++n)
            all += Packet(n, n * 7);
        const Fed fed = Feed(c, all, {1, 36});
        // One ACK for the SOH and one for each of the 17 packets. The parentheses matter: braces
        // would make a list of the two values 18 and 6.
        QCOMPARE(fed.replies, Bytes(18, 6));
        QVERIFY(c.uploadComplete());
        for (int n = 1; n <= 17; ++n) {
            for (int i = 0; i < 32; ++i)
                QCOMPARE(int(c.image()[std::size_t(32 * (n - 1) + i)]), (n * 7 + i) & 0xFF);
        }
        QVERIFY(fed.log.find("upload complete: 544 bytes") != std::string::npos);
    }

    // A transfer that hears nothing for 3 s has ended part way: logged once, with where it
    // ended, and the controller takes a new start. Quiet stretches shorter than that (the
    // editor's status pauses) leave it going.
    void transferThatFallsSilentEnds_data()
    {
        QTest::addColumn<Bytes>("sent"); // after the SOH
        QTest::addColumn<int>("silentMs");
        QTest::addColumn<QString>("logged"); // empty: still in the transfer
        QTest::newRow("at the start, for 1.6 s") << Bytes{} << 1600 << QString();
        // With the next row this pins the limit: 2999 ms keeps the transfer going, 3000 ms ends
        // it.
        QTest::newRow("just under 3 s") << Packet(1) << 2999 << QString();
        QTest::newRow("after packet 1")
            << Packet(1) << 3000
            << "transfer ended at packet 2 of 17: 0 of its bytes, then nothing for 3 s\n";
        QTest::newRow("in the middle of packet 2")
            << (Packet(1) + Packet(2).mid(0, 5)) << 4000
            << "transfer ended at packet 2 of 17: 5 of its bytes, then nothing for 3 s\n";
    }
    void transferThatFallsSilentEnds()
    {
        QFETCH(Bytes, sent);
        QFETCH(int, silentMs);
        QFETCH(QString, logged);
        Controller c(Options{});
        const auto start = Clock::now();
        std::string log;
        QVERIFY(c.receive(0x01, start, log));
        // After the loop this is the time of the last byte sent, or of the SOH if nothing
        // followed, and the silence is counted from it.
        auto at = start;
        for (int b : sent) {
            at += std::chrono::milliseconds(20);
            c.receive(std::uint8_t(b), at, log);
        }
        // Drops what the bytes themselves logged, so the exact comparison sees only what idle
        // adds.
        log.clear();
        c.idle(at + std::chrono::milliseconds(silentMs), log);
        QCOMPARE(QString::fromStdString(log), logged);
        QCOMPARE(c.inTransfer(), logged.isEmpty());
        if (logged.isEmpty())
            return;
        log.clear();
        c.idle(at + std::chrono::milliseconds(2 * silentMs), log);
        QCOMPARE(QString::fromStdString(log), QString()); // said once
        // A byte that is not a start is ignored now; a new start begins at packet 1.
        QVERIFY(!c.receive(0x02, at + std::chrono::seconds(10), log));
        QVERIFY(log.find("ignored byte 0x02") != std::string::npos);
        // Feed starts again from the real clock, which is behind the times passed above, so the
        // new start does not depend on later timestamps.
        const Fed again = Feed(c, Bytes{0x01} + Packet(1), {1, 36});
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(again.replies, (Bytes{6, 6}));
    }

    void faultsOnRequest_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Bytes>("replies"); // to the SOH and packets 1 and 2
        QTest::newRow("no answer to packet 2") << "noAnswer" << Bytes{6, 6};
        QTest::newRow("NAK for packet 2") << "nak" << Bytes{6, 6, 0x15};
        QTest::newRow("garbage for packet 2") << "garbage" << Bytes{6, 6, 0x3F};
        // Number 0 stands for the SOH. Only its answer is garbled: the transfer still starts and
        // both packets get their ACK.
        QTest::newRow("garbage for the SOH") << "garbage0" << Bytes{0x3F, 6, 6};
    }

    void faultsOnRequest()
    {
        QFETCH(QString, fault);
        QFETCH(Bytes, replies);
        Options o;
        if (fault == "noAnswer")
            o.noAnswerPacket = 2;
        else if (fault == "nak")
            o.nakPacket = 2;
        else if (fault == "garbage")
            o.garbagePacket = 2;
        else
            o.garbagePacket = 0;
        Controller c(o);
        // All bytes go in one chunk without waiting for answers, so a missing reply simply
        // shortens the list.
        QCOMPARE(Feed(c, Bytes{0x01} + Packet(1) + Packet(2)).replies, replies);
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included after the
// class.
RPX_TEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
