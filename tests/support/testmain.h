#pragma once
// The main() of every test program. Before anything else it gives the program, and every
// program it starts, a home of its own in a fresh temporary folder (settings store, data and
// runtime folders), so that no test reads or writes the user's settings or the build tree,
// also when a test program is run by hand; and it runs widgets offscreen unless told
// otherwise.

#include <QCoreApplication>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif
#ifdef QT_GUI_LIB
#include <QGuiApplication>
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace rpx::test {

class PrivateHome {
public:
    PrivateHome()
    {
        if (!dir_.isValid())
            qFatal("cannot make a temporary home for the test");
        const QString home = dir_.path();
        for (const char* sub : {"config", "data", "cache", "runtime"})
            QDir(home).mkdir(QString::fromLatin1(sub));
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    [[nodiscard]] QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace rpx::test

#define RPX_TEST_MAIN_WITH(AppType, TestObject)                                                    \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        rpx::test::PrivateHome home;                                                               \
        AppType app(argc, argv);                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// For tests with windows, and for tests of logic alone.
#ifdef QT_WIDGETS_LIB
#define RPX_TEST_MAIN(TestObject) RPX_TEST_MAIN_WITH(QApplication, TestObject)
#endif
#ifdef QT_GUI_LIB
#define RPX_TEST_GUI_MAIN(TestObject) RPX_TEST_MAIN_WITH(QGuiApplication, TestObject)
#endif
#define RPX_TEST_GUILESS_MAIN(TestObject) RPX_TEST_MAIN_WITH(QCoreApplication, TestObject)
