// libFuzzer target: the settings store's reader against QSettings, the reader of the format
// (and of the files earlier versions wrote). The same bytes go to both; for every key the
// program could use (a section and a name of letters, digits and "_"), both must find the same
// keys, and the same text for each value QSettings reads as text (but values of Qt's own
// types, "@Variant(...)", which are none of the program's). Then what the store writes
// into those bytes must read back, in QSettings, as written.
#include "config/settingsstore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

using namespace rpx;

namespace {

[[noreturn]] void Broken(const char* property, const QString& key, const QString& a,
                         const QString& b)
{
    std::fprintf(stderr, "property broken: %s\n  key %s\n  store:     %s\n  QSettings: %s\n",
                 property, qPrintable(key), qPrintable(a.toUtf8().toPercentEncoding(" ")),
                 qPrintable(b.toUtf8().toPercentEncoding(" ")));
    std::abort();
}

// A key as the program's keys are: "SECTION/Name" or "Name", of letters, digits and "_".
bool PlainKey(const QString& key)
{
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z0-9_]+/)?[A-Za-z0-9_]+$"));
    return plain.match(key).hasMatch();
}

// The keys QSettings finds in path, and the text of those it reads as text.
QMap<QString, QString> QtValues(const QString& path, QSet<QString>* keys)
{
    QSettings qt(path, QSettings::IniFormat);
    QMap<QString, QString> values;
    for (const QString& key : qt.allKeys()) {
        if (!PlainKey(key))
            continue;
        keys->insert(key);
        const QVariant v = qt.value(key);
        // A value of Qt's own types ("@Variant(...)", "@Rect(...)"; given back as its text
        // when it cannot be decoded) is none of the program's: the store reads it as nothing.
        if (v.typeId() == QMetaType::QString && v.toString().startsWith(QLatin1Char('@')))
            continue;
        if (v.typeId() == QMetaType::QString)
            values.insert(key, v.toString());
        else if (v.typeId() == QMetaType::QByteArray)
            values.insert(key, QString::fromLatin1(v.toByteArray()));
    }
    return values;
}

// A file of a new name for each input: QSettings keeps the files it read, and would take a
// file of the same name, size and time for the one it read before.
QString Path(bool next = false)
{
    static int n = 0;
    if (next)
        ++n;
    return QDir::temp().filePath(
        QStringLiteral("fuzz_settings-%1-%2.ini").arg(QCoreApplication::applicationPid()).arg(n));
}

void Write(const QByteArray& bytes)
{
    QFile::remove(Path());
    QFile f(Path(true));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Write(bytes);
    QSet<QString> qtKeys;
    const QMap<QString, QString> qt = QtValues(Path(), &qtKeys);
    const QMap<QString, QString> store = ReadIniValues(bytes);
    for (auto it = store.cbegin(); it != store.cend(); ++it) {
        if (PlainKey(it.key()) && !qtKeys.contains(it.key()))
            Broken("a key the store finds and QSettings does not", it.key(), it.value(), {});
    }
    for (const QString& key : std::as_const(qtKeys)) {
        if (!store.contains(key))
            Broken("a key QSettings finds and the store does not", key, {}, qt.value(key));
        if (qt.contains(key) && qt.value(key) != store.value(key))
            Broken("a value read otherwise", key, store.value(key), qt.value(key));
    }
    // What the store writes reads back as written.
    const QMap<QString, QString> changes{
        {QStringLiteral("EDITOR/SerialPort"), QStringLiteral("2")},
        {QStringLiteral("EDITOR/HoldFile1"), QStringLiteral("/srv/a \"b\", c;d\\e.410")}};
    const QByteArray written = WithIniValues(bytes, changes);
    const QMap<QString, QString> back = ReadIniValues(written);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (back.value(it.key()) != it.value()) {
            // The store then writes the file anew from its values (SettingsStore::update):
            // that must read back in QSettings.
            QMap<QString, QString> all = store;
            for (auto c = changes.cbegin(); c != changes.cend(); ++c)
                all.insert(c.key(), c.value());
            Write(WithIniValues({}, all));
            QSet<QString> keys;
            const QMap<QString, QString> fresh = QtValues(Path(), &keys);
            for (auto c = changes.cbegin(); c != changes.cend(); ++c) {
                if (fresh.value(c.key()) != c.value())
                    Broken("a value written anew that does not read back", c.key(), c.value(),
                           fresh.value(c.key()));
            }
            break;
        }
    }
    QFile::remove(Path());
    return 0;
}
