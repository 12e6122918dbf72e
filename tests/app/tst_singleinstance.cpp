// One editor per user: the lock, and files handed over by a second start.
#include "support/editor.h"

using namespace rpx;
using namespace rpx::test;

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void handOverAnsweredAfterTheSecondStartHasGone_data()
    {
        QTest::addColumn<int>("answer");    // to "Do you want to save any changes?"
        QTest::addColumn<bool>("opened");   // the handed file is the current one afterwards
        QTest::addColumn<QString>("saved"); // the timer in the first file afterwards
        QTest::newRow("Yes") << int(MsgAnswer::Yes) << true << "240";
        QTest::newRow("No") << int(MsgAnswer::No) << true << "180";
        QTest::newRow("Cancel") << int(MsgAnswer::Cancel) << false << "180";
    }

    void handOverAnsweredAfterTheSecondStartHasGone()
    {
        // The running copy acknowledges a handed file before it asks anything, and opens it
        // from its event loop: the question may be answered long after the second start has
        // gone, and the editor then does what the answer says.
        QFETCH(int, answer);
        QFETCH(bool, opened);
        QFETCH(QString, saved);
        Editor e;
        e.app->tip()->hide(); // the start-up tip is modal: handed files wait for it
        const QString first = e.writeDefaults("first.410");
        const QString handed = WriteConfig(e.dir.filePath("handed.410"), Defaults({{20, "300"}}));
        e.main().OpenConfigFile(first);
        e.main().document().change({{int(20), QStringLiteral("240")}}); // an unsaved edit
        const QString folder = e.dir.filePath("run");
        QVERIFY(QDir().mkdir(folder));
        SingleInstance instance(folder);
        QCOMPARE(instance.claim(), SingleInstance::Claim::First);
        QVERIFY(instance.listen());
        connect(&instance, &SingleInstance::fileHandedOver, &e.main(), &MainWindow::OpenHandedFile);

        auto* second = new QLocalSocket;
        second->connectToServer(folder + "/rpx410-editor.socket");
        QVERIFY(second->waitForConnected(5000));
        second->write(SingleInstance::Request(handed));
        second->flush();
        // The second start has its answer before anything is asked...
        QTRY_VERIFY(second->bytesAvailable() >= 3);
        QCOMPARE(second->readAll(), QByteArray("ok\n"));
        const bool acknowledgedFirst = e.messageTexts().isEmpty();
        const QString handedQuestion =
            QStringLiteral("Open handed.410?\r\n\r\nThe changes to first.410 are not saved yet.");
        second->write("go\n");
        second->flush();
        e.ui.onMessage = [&](const RecordingUi::Message& m) {
            if (m.text != handedQuestion || !second)
                return;
            // ... and is gone while the question is up, as a modal question's loop runs.
            delete second;
            second = nullptr;
            QTest::qWait(200);
        };
        e.ui.answers << MsgAnswer(answer);
        QTRY_COMPARE(e.messageTexts().count(handedQuestion), 1);
        QVERIFY(acknowledgedFirst);
        QTest::qWait(50);
        QCOMPARE(e.main().CurrentFileName() == handed, opened);
        Entries disk;
        QVERIFY(ReadConfigFile(first, disk).ok);
        QCOMPARE(disk[20], saved);
        if (!opened)
            QCOMPARE(e.app->config.ControllerData[20], QStringLiteral("240")); // kept
    }

    void handOverRequests_data()
    {
        // What a peer sends on the hand-over socket, and what the running copy opens. A path
        // arrives whole whatever it holds; a peer that has given up has nothing opened.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("peer"); // "confirms", "gives up", "never confirms"
        QTest::addColumn<bool>("opened");
        QTest::newRow("a path") << "/srv/site.410"
                                << "confirms" << true;
        QTest::newRow("a newline in the name") << "/tmp/evil\n/tmp/b.410"
                                               << "confirms" << true;
        QTest::newRow("control characters and markup") << "/tmp/<b>\x1b]0;x\x07</b>\t.410"
                                                       << "confirms" << true;
        QTest::newRow("non-ASCII") << "/home/j\u00fcrgen/Relais S\u00fcd.410"
                                   << "confirms" << true;
        QTest::newRow("sent, then gone before it is read") << "/srv/site.410"
                                                           << "gives up" << false;
        QTest::newRow("acknowledged, but gone before it confirms") << "/srv/site.410"
                                                                   << "never confirms" << false;
        QTest::newRow("the request and its confirmation in one send") << "/srv/site.410"
                                                                      << "all at once" << true;
        QTest::newRow("the path's last byte after a pause") << "/srv/site.410"
                                                            << "last byte late" << true;
        QTest::newRow("a name that is not UTF-8")
            << PathFromNative("/srv/caf\xe9.410") << "confirms" << true;
    }

    void handOverRequests()
    {
        QFETCH(QString, path);
        QFETCH(QString, peer);
        QFETCH(bool, opened);
        RunningCopy running;
        QVERIFY(running.listening());
        const QTemporaryDir& dir = running.dir;
        QStringList& handed = running.handed;
        QLocalSocket socket;
        socket.connectToServer(dir.filePath("rpx410-editor.socket"));
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray request = SingleInstance::Request(path);
        if (peer == "all at once") {
            socket.write(request + "go\n");
            QVERIFY(socket.waitForBytesWritten(5000));
            QTRY_COMPARE(handed, QStringList{path});
            QTRY_VERIFY(socket.bytesAvailable() >= 3);
            QCOMPARE(socket.readAll(), QByteArray("ok\n"));
            return;
        }
        if (peer == "last byte late") {
            // Everything but the path's last byte: no answer yet, nothing opened.
            socket.write(request.chopped(1));
            QVERIFY(socket.waitForBytesWritten(5000));
            QTest::qWait(200);
            QCOMPARE(socket.bytesAvailable(), 0);
            socket.write(request.right(1));
            peer = "confirms";
        } else {
            socket.write(request);
        }
        QVERIFY(socket.waitForBytesWritten(5000));
        if (peer == "gives up") {
            socket.abort(); // before the running copy has read a byte of it
        } else {
            QTRY_VERIFY(socket.bytesAvailable() >= 3);
            QCOMPARE(socket.readAll(), QByteArray("ok\n"));
            if (peer == "confirms") {
                socket.write("go\n");
                QVERIFY(socket.waitForBytesWritten(5000));
            } else {
                socket.abort();
            }
        }
        QTest::qWait(200);
        QCOMPARE(handed, opened ? QStringList{path} : QStringList{});
    }

    void handOverFromAPeerThatSaysNothing()
    {
        // A connection that never sends a request, or one too long to be a path, is closed;
        // the running copy goes on taking hand-overs.
        RunningCopy running;
        QVERIFY(running.listening());
        const QTemporaryDir& dir = running.dir;
        QStringList& handed = running.handed;
        QLocalSocket silent;
        silent.connectToServer(dir.filePath("rpx410-editor.socket"));
        QVERIFY(silent.waitForConnected(5000));
        QLocalSocket flooding;
        flooding.connectToServer(dir.filePath("rpx410-editor.socket"));
        QVERIFY(flooding.waitForConnected(5000));
        flooding.write(QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(100 * 1024, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(flooding.state(), QLocalSocket::UnconnectedState, 5000);
        // The second start's own way (a request, the answer, the confirmation), from a thread
        // of its own while this one's event loop serves.
        const SingleInstance second(dir.path());
        QString why;
        std::atomic<int> result{-1};
        std::thread start([&] { result = second.handOver("/tmp/a.410", &why) ? 1 : 0; });
        QTRY_VERIFY(result != -1);
        start.join();
        QVERIFY2(result == 1, qPrintable(why));
        QTRY_COMPARE(handed, QStringList{"/tmp/a.410"});
    }

    void handOverFloodedWithConnections()
    {
        // Forty connections that say nothing: sixteen wait, the rest are closed at once, and
        // the running copy still takes hand-overs once the flood has gone.
        RunningCopy running;
        QVERIFY(running.listening());
        std::vector<std::unique_ptr<QLocalSocket>> flood;
        for (int n = 0; n < 40; ++n) {
            flood.push_back(std::make_unique<QLocalSocket>());
            flood.back()->connectToServer(running.dir.filePath("rpx410-editor.socket"));
            QVERIFY(flood.back()->waitForConnected(5000));
            QTest::qWait(5); // accepted one by one
        }
        auto open = [&] {
            return std::count_if(flood.begin(), flood.end(), [](const auto& socket) {
                return socket->state() == QLocalSocket::ConnectedState;
            });
        };
        QTRY_COMPARE(open(), 16);
        flood.clear();
        // The running copy has seen the flood go (else the next start is one too many).
        QTRY_COMPARE(running.instance
                         .findChildren<QObject*>(QStringLiteral("handOverConnection"),
                                                 Qt::FindDirectChildrenOnly)
                         .size(),
                     0);
        const SingleInstance second(running.dir.path());
        QString why;
        std::atomic<int> result{-1};
        std::thread start([&] { result = second.handOver("/tmp/a.410", &why) ? 1 : 0; });
        QTRY_VERIFY(result != -1);
        start.join();
        QVERIFY2(result == 1, qPrintable(why));
        QTRY_COMPARE(running.handed, QStringList{"/tmp/a.410"});
    }

    void handOverOutOfFileDescriptors()
    {
        // Connections wait while the editor has no file descriptor left: accepting pauses
        // instead of being tried again at once (it kept a core busy), and resumes afterwards.
        RunningCopy running;
        QVERIFY(running.listening());
        const QByteArray name = QFile::encodeName(running.dir.filePath("rpx410-editor.socket"));
        std::vector<int> peers;
        for (int n = 0; n < 4; ++n) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
            QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            peers.push_back(fd);
        }
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
        const int lowest = ::dup(0); // the lowest free descriptor: none at or above it
        ::close(lowest);
        rlimit tight = before;
        tight.rlim_cur = rlim_t(lowest);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        rusage start{};
        ::getrusage(RUSAGE_SELF, &start);
        QTest::qWait(1000); // the event loop, as the editor's: asleep while nothing happens
        rusage end{};
        ::getrusage(RUSAGE_SELF, &end);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &before), 0);
        auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
        const qint64 busy =
            ms(end.ru_utime) - ms(start.ru_utime) + ms(end.ru_stime) - ms(start.ru_stime);
        QVERIFY2(busy < 400, qPrintable(QString("%1 ms of processor time in 1 s").arg(busy)));
        // Descriptors again: the waiting peers are served.
        const QByteArray request = SingleInstance::Request("/tmp/late.410") + "go\n";
        QCOMPARE(::send(peers[0], request.constData(), std::size_t(request.size()), 0),
                 ssize_t(request.size()));
        QTRY_COMPARE(running.handed, QStringList{"/tmp/late.410"});
        for (int fd : peers)
            ::close(fd);
    }

    void handOverToACopyThatDoesNotAnswer()
    {
        // A running copy that is stopped (Ctrl+Z) takes no connection: a second start waits
        // no longer than its time limit in all, then says why.
        RunningCopy running;
        QVERIFY(running.listening());
        const QTemporaryDir& dir = running.dir;
        QStringList& handed = running.handed;
        // This thread does not run its event loop while the starts wait: as a stopped copy.
        // More starts than the socket's queue holds, so that later ones cannot even connect.
        QElapsedTimer timer;
        for (int n = 0; n < 12; ++n) {
            const SingleInstance second(dir.path());
            QString why;
            timer.start();
            QVERIFY(!second.handOver(QStringLiteral("/tmp/%1.410").arg(n), &why, 300));
            QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
            QVERIFY2(why.contains("did not answer within 0.3 s"), qPrintable(why));
        }
        // Resumed: what the starts gave up on is never opened.
        QTest::qWait(500);
        QCOMPARE(handed, QStringList{});
    }

    void lockFolderIsTheUsersOwn_data()
    {
        QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: "(unset)", "private", ...
        QTest::addColumn<QString>("cache");    // the cache folder for the lock: "fresh", "other"
        QTest::addColumn<QString>("expected"); // "runtime", "cache" or "" (none)
        QTest::addColumn<bool>("needsRoot");
        QTest::newRow("a private runtime folder") << "private"
                                                  << "fresh"
                                                  << "runtime" << false;
        QTest::newRow("unset: the cache, never /tmp") << "(unset)"
                                                      << "fresh"
                                                      << "cache" << false;
        QTest::newRow("relative") << "relative"
                                  << "fresh"
                                  << "cache" << false;
        QTest::newRow("a link to a folder") << "link"
                                            << "fresh"
                                            << "cache" << false;
        QTest::newRow("a file") << "file"
                                << "fresh"
                                << "cache" << false;
        QTest::newRow("open to others: the cache, left as it was") << "open"
                                                                   << "fresh"
                                                                   << "cache" << false;
        QTest::newRow("open to its group only") << "group"
                                                << "fresh"
                                                << "cache" << false;
        QTest::newRow("shared, as /tmp: left as it was") << "shared"
                                                         << "fresh"
                                                         << "cache" << false;
        QTest::newRow("another user's") << "other"
                                        << "fresh"
                                        << "cache" << true;
        QTest::newRow("another user's cache folder too") << "other"
                                                         << "other"
                                                         << "" << true;
    }

    void lockFolderIsTheUsersOwn()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, cache);
        QFETCH(QString, expected);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir dir;
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            qputenv("XDG_CACHE_HOME", oldCache);
        });
        const QString run = dir.filePath("run");
        const QByteArray runName = QFile::encodeName(run);
        const QMap<QString, mode_t> modes{
            {"private", 0700}, {"open", 0755}, {"group", 0770}, {"shared", 01777}, {"other", 0700}};
        if (modes.contains(runtime)) {
            QVERIFY(QDir().mkdir(run));
            QCOMPARE(::chmod(runName.constData(), modes[runtime]), 0);
        }
        if (runtime == "other")
            QCOMPARE(::chown(runName.constData(), 65534, 65534), 0);
        if (runtime == "link") {
            QVERIFY(QDir().mkdir(dir.filePath("real")));
            QVERIFY(QFile::link(dir.filePath("real"), run));
        }
        if (runtime == "file")
            WriteConfig(run);
        if (runtime == "(unset)")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime == "relative" ? QByteArray("run") : runName);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
        const QString cacheFolder = dir.filePath("cache/rpx410-editor");
        if (cache == "other") {
            QVERIFY(QDir().mkpath(cacheFolder));
            QCOMPARE(::chown(QFile::encodeName(cacheFolder).constData(), 65534, 65534), 0);
        }
        QString why;
        const QString folder = SingleInstance::DefaultFolder(&why);
        QCOMPARE(folder, expected == "runtime" ? run
                         : expected == "cache" ? cacheFolder
                                               : QString());
        QVERIFY(!folder.startsWith(QDir::tempPath() + "/rpx410"));
        if (folder.isEmpty()) {
            QVERIFY2(why.contains("another user"), qPrintable(why));
            // No usable folder: the editor runs without the hand-over, and says why.
            SingleInstance instance(folder);
            QCOMPARE(instance.claim(), SingleInstance::Claim::Unavailable);
            QVERIFY(!instance.problem().isEmpty());
            return;
        }
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(st.st_uid, ::geteuid());
        // A runtime folder not used is left exactly as it was.
        if (modes.contains(runtime) && runtime != "other") {
            QCOMPARE(::lstat(runName.constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, modes[runtime]);
        }
    }

    void lockThatCannotBeUsed()
    {
        // Something else where the lock belongs: the editor is not kept from starting.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("rpx410-editor.lock"));
        SingleInstance instance(dir.path());
        QCOMPARE(instance.claim(), SingleInstance::Claim::Unavailable);
        QVERIFY2(instance.problem().contains("rpx410-editor.lock"), qPrintable(instance.problem()));
        // A copy that holds the lock makes the next one hand over.
        QTemporaryDir other;
        SingleInstance holder(other.path());
        QCOMPARE(holder.claim(), SingleInstance::Claim::First);
        SingleInstance early(other.path());
        QCOMPARE(early.claim(), SingleInstance::Claim::Unavailable); // not listening yet
        QVERIFY(holder.listen());
        SingleInstance next(other.path());
        QCOMPARE(next.claim(), SingleInstance::Claim::Running);
    }
};

RPX_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
