/*
 * Runs one command of the command line and returns the exit status of the process. Run picks a
 * function by the first word; that function takes its options out of the remaining words, counts
 * what is left, reads the configuration through LoadFile where it needs one, and prints. Options
 * have to come out before the count, since whatever remains is taken for a file name. Results go
 * to out and problems to err. Nothing is kept between commands except what the settings store and
 * the upload history hold.
 */
#include "cli.h"

#include "base/diskfile.h"
#include "base/errors.h"
#include "base/pacer.h"
#include "base/uiservices.h"
#include "cli/interrupt.h"
#include "config/configfile.h"
#include "config/configuration.h"
#include "config/editorsettings.h"
#include "config/settingsstore.h"
#include "config/values.h"
#include "cw/sound.h"
#include "report/check.h"
#include "report/describe.h"
#include "report/sheet.h"
#include "upload/history.h"
#include "upload/serialport.h"
#include "upload/textscreen.h"
#include "upload/uploadimage.h"
#include "upload/uploadlink.h"
#include "voice/speech.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTextStream>

namespace rpx::cli {

namespace {

// The ranges and counts in this text are written by hand. A change to a constant such as kMinWpm,
// kMaxToneHz or kVoiceMessageCount, which Sound checks against, has to be repeated here.
const char* const kUsage =
    "Usage: rpx410 <command> [arguments]\n"
    "\n"
    "Tools for RPX-410 repeater controller configurations (.410 files).\n"
    "\n"
    "Commands:\n"
    "  image FILE     Print the 544 bytes an upload of FILE sends to the controller:\n"
    "                 17 lines of 32 two-digit hexadecimal bytes.\n"
    "  upload FILE (--device PATH | --port N)\n"
    "                 Upload FILE to the controller through the LK-410 interface module on\n"
    "                 the serial device PATH, or on serial port N (1 to 4) as the editor's\n"
    "                 settings map it. Prints each status and the final message. The\n"
    "                 controller must be in programming mode (dip switch 8 on, power applied).\n"
    "                 The configuration is checked first: an error stops the upload unless\n"
    "                 --force is given; warnings are printed and the upload goes on.\n"
    "  find-port [--device N=PATH ...]\n"
    "                 Look for the interface module on serial ports 4 to 1 and print the\n"
    "                 port number found as the last line. --device maps port N to PATH for\n"
    "                 this run; the stored settings are not changed.\n"
    "  test-cable (--device PATH | --port N)\n"
    "                 With a loopback at the far end of the cable (a loopback plug, or pins 2\n"
    "                 and 3 joined at the controller's end), send 64 bytes at 4800 8N1 and say\n"
    "                 whether they came back: exit status 0 when all came back as sent.\n"
    "  ports          List serial ports 1 to 4 as the editor's Setup shows them (port, device,\n"
    "                 description), then every serial device the system knows.\n"
    "  show FILE [--format text|json]\n"
    "                 Print the configuration as a person reads it: by window, each field by\n"
    "                 its caption, in the unit its window uses (JSON: by the field's key),\n"
    "                 with each voice message's length as the preview says it and the\n"
    "                 identification's (voice ID and CW ID at the preview's speed).\n"
    "  check FILE     Check the configuration: errors (the controller would not get what the\n"
    "                 window shows) and warnings (legal, but probably not meant). Exit status\n"
    "                 1 when there is an error.\n"
    "  diff A B       List the fields in which two configurations differ. Exit status 0 when\n"
    "                 they are the same, 1 when they differ, 2 on trouble.\n"
    "  history [--show N]\n"
    "                 List the uploads, newest first (a failed attempt marked FAILED, one\n"
    "                 stopped in the editor STOPPED, with its step); --show N prints record\n"
    "                 N as show does (for a failed or stopped one, what the link saw).\n"
    "  sheet FILE -o OUT.pdf\n"
    "                 Write the settings sheet of FILE as a PDF, for the site's logbook.\n"
    "  sound FILE --cw OUT.wav [--wpm N] [--tone HZ]\n"
    "  sound FILE --beep K OUT.wav [--ms N]\n"
    "                 Write the CW identification (5 to 40 WPM, default 20; 400 to 1000 Hz,\n"
    "                 default 800), or courtesy beep K (1 to 4; each tone N ms, default 150),\n"
    "                 as a WAV file (mono, 16-bit, 8000 Hz). An approximation of the\n"
    "                 controller's own sound.\n"
    "  sound FILE --voice N OUT.wav [--rate WPM]\n"
    "                 Write voice message N (1 to 12) as the system's speech engine (eSpeak\n"
    "                 NG; on Windows, its own voices) says it, word by word, as a WAV file\n"
    "                 (mono, 16-bit, 22050 Hz); weather and switch items with sample values.\n"
    "                 The rate (80 to 300 words per minute) and the voice are the editor's\n"
    "                 settings unless --rate is given. An approximation of the controller's\n"
    "                 own recorded voice.\n"
    "  --version      Show the program's version.\n"
    "  --help         Show this help.\n"
    "\n"
    "Exit status: 0 on success, 1 on a failure (reported on standard error),\n"
    "2 on a usage error.\n";

// JSON text with the control characters that JSON lets through raw (DEL and C1) escaped as
// JSON escapes the others, so that printing it cannot steer a terminal.
QString JsonSafe(const QString& json)
{
    // The pass runs over finished JSON, where these characters can stand only inside strings.
    // Writing them as escapes therefore leaves the structure alone, and a JSON reader gets the
    // same values back.
    QString out;
    out.reserve(json.size());
    for (const QChar c : json) {
        if (c.unicode() >= 0x7F && c.unicode() <= 0x9F)
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Reads a configuration file as the editor does. Prints the problem and returns false.
// lines: the lines the file had.
bool LoadFile(const QString& path, Entries& data, QTextStream& err, int* lines = nullptr)
{
    // A pipe, socket, device or folder is refused before it is opened: a pipe would block.
    if (const QString kind = NotARegularFile(path); !kind.isEmpty()) {
        // mid(3) drops the leading "it " of the reason, so that "it is a folder, not a file" reads
        // "is a folder, not a file" after the name. A reason worded to begin otherwise would lose
        // its first three characters.
        err << "rpx410: " << TerminalName(path) << ": " << kind.mid(3) << '\n';
        return false;
    }
    // The name is judged before the content, so a file with another ending is refused without
    // being read.
    if (!HasConfigExtension(path)) {
        err << "rpx410: " << TerminalName(path) << ": the file name must end in .410\n";
        return false;
    }
    // On Windows a path where nothing exists passes the first check with an empty reason, so a
    // missing file is left for this read to report.
    const FileResult result = ReadConfigFile(path, data);
    if (!result.ok) {
        // The number is printed only when there is one: 53 gives "error 53 (file not found): " and
        // then the reason, while 0 leaves just the reason.
        err << "rpx410: " << TerminalName(path) << ": ";
        if (result.errorNumber != 0)
            err << "error " << result.errorNumber << " (" << ErrorDescription(result.errorNumber)
                << "): ";
        err << result.reason << '\n';
        return false;
    }
    // Set only after a good read: on failure the caller's variable keeps what it had. Callers with
    // no use for the count leave the pointer null.
    if (lines)
        *lines = result.lines;
    return true;
}

// The editor's settings as the editor would read them.
EditorSettings ReadSettings()
{
    SettingsStore store;
    EditorSettings settings;
    LoadEditorSettings(store, settings);
    return settings;
}

// How long the messages take to say, with the previews' settings.
SpokenLengths Lengths(const Entries& data, const EditorSettings& settings)
{
    // The lambda holds a reference to settings, which must therefore outlive speech. Since speech
    // ends with this function, a caller may even pass a temporary, as Show does with
    // ReadSettings().
    MessageSpeech speech(SystemSpeechEngine(), [&settings] { return SpeechSettingsOf(settings); });
    return MeasureSpokenLengths(data, speech, settings.CwSpeedWpm);
}

// The checks with the editor's settings (the identification limit, the previews' lengths).
QList<Finding> Check(const Entries& data, int lines)
{
    // Read once, so that the identification limit and the spoken lengths come from the same
    // settings.
    const EditorSettings settings = ReadSettings();
    CheckOptions options;
    options.idTimerLimitSeconds = settings.IdTimerLimitSeconds;
    options.fileLines = lines;
    // Kept in a variable of its own because options stores only its address, which has to stay
    // valid until CheckConfiguration returns.
    const SpokenLengths lengths = Lengths(data, settings);
    options.lengths = &lengths;
    return CheckConfiguration(data, options);
}

// One line per finding: "FILE: error: Caption: sentence".
void PrintFindings(const QString& path, const QList<Finding>& findings, QTextStream& to)
{
    // The caller chooses the stream: check prints findings as its result on standard output, while
    // upload sends them to standard error beside its other problems.
    for (const Finding& f : findings)
        to << TerminalName(path) << ": " << f.levelText() << ": " << f.fieldCaption() << ": "
           << TerminalSafe(f.text) << '\n';
}

// Prints an image conversion failure: its error number and the entry.
void ReportImageError(const ImageResult& result, QTextStream& err)
{
    err << "rpx410: error " << result.errorNumber << " (" << ErrorDescription(result.errorNumber)
        << ") in entry " << result.entry << " (line " << result.entry + 1 << ")\n";
}

// Takes "--name VALUE" options out of args; returns false on a malformed option.
bool TakeOptions(QStringList& args, const QString& name, QStringList& values)
{
    // Only a word equal to name matches, and the word after it is the value whatever it looks
    // like. From "a.410 --port 2" the values get "2" and args keeps "a.410". An option given twice
    // yields two values, and the caller decides whether that is allowed.
    for (qsizetype i = 0; i < args.size();) {
        if (args[i] != name) {
            ++i;
            continue;
        }
        // The name stands last, with no value after it. Options found earlier have already left
        // args by now, so the caller should give up rather than go on with the list.
        if (i + 1 >= args.size())
            return false;
        values << args[i + 1];
        // The index stays where it is, because the word after the removed pair has moved into its
        // place.
        args.remove(i, 2);
    }
    return true;
}

// The port number of a "--port N" given (1 to 4); portNumber stays when none was given. False
// for anything else.
bool PortOption(const QStringList& ports, int& portNumber)
{
    // Only the first value is looked at: both callers have already refused more than one.
    if (ports.isEmpty())
        return true;
    // toInt takes the whole text or nothing, so "2x" is refused like "5". portNumber is written
    // only once the number has passed, and keeps the caller's value otherwise.
    bool ok = false;
    const int n = ports[0].toInt(&ok);
    if (!ok || n < 1 || n > 4)
        return false;
    portNumber = n;
    return true;
}

// Returns 2, so that a command can report the problem and leave in one statement. NumberOption and
// Diff drop the result: the first has to return false, the second names its status itself.
int Usage(QTextStream& err, const QString& problem)
{
    // The reason and where the help is, as GNU programs do: not the whole help.
    err << "rpx410: " << problem << "\nTry 'rpx410 --help'.\n";
    return 2;
}

// Prints nothing on standard output unless the file loads, its header is the expected one and the
// whole image can be built, so a script never receives part of an image.
int Image(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1)
        return Usage(err, QStringLiteral("image takes exactly one FILE"));
    Entries data;
    UploadImage image{};
    if (!LoadFile(args[0], data, err))
        return 1;
    // What the upload refuses is refused here too, with the upload's own message.
    if (ValueOf(data, FieldKind::Header) != QLatin1String(kConfigHeader)) {
        err << "rpx410: " << TerminalName(args[0]) << ": " << kHeaderRejectedText.trimmed() << '\n';
        return 1;
    }
    // A conversion failure carries the number and the entry that ReportImageError prints. It ends
    // with status 1, since the command line was right and the file was not.
    if (const ImageResult result = BuildUploadImage(data, image); !result.ok) {
        ReportImageError(result, err);
        return 1;
    }
    out << QString::fromLatin1(FormatImageHex(image));
    return 0;
}

// Goes from the options to the file, the check, the link and the outcome, and no port is involved
// until the check has passed or --force was given. The arguments come by value because TakeOptions
// removes words from them.
int Upload(QStringList args, QTextStream& out, QTextStream& err)
{
    QStringList devices;
    QStringList ports;
    if (!TakeOptions(args, QStringLiteral("--device"), devices) ||
        !TakeOptions(args, QStringLiteral("--port"), ports))
        return Usage(err, QStringLiteral("--device and --port need a value"));
    // A switch without a value, so TakeOptions cannot be used; removeAll returns how often it
    // stood there. It must go before the words are counted, or it would pass for a second FILE.
    const qsizetype forced = args.removeAll(QStringLiteral("--force"));
    if (forced > 1)
        return Usage(err, QStringLiteral("--force is given twice"));
    const bool force = forced > 0;
    // The sum refuses three mistakes at once: neither option, both of them, or one given twice
    // ("--port 1 --port 2" makes 0 + 2).
    if (args.size() != 1 || devices.size() + ports.size() != 1)
        return Usage(err, QStringLiteral("upload takes one FILE and one of --device or --port"));
    // Further down an empty device means that --port was used. Without this test an empty --device
    // would quietly upload through the device stored for port 1.
    if (!devices.isEmpty() && devices[0].trimmed().isEmpty())
        return Usage(err, QStringLiteral("--device needs a device path"));
    // With --device the number stays 1, and SameDeviceForEveryPort supplies the device for it.
    int portNumber = 1;
    if (!PortOption(ports, portNumber))
        return Usage(err, QStringLiteral("--port takes a number from 1 to 4"));

    Configuration config;
    int lines = 0;
    if (!LoadFile(args[0], config.ControllerData, err, &lines))
        return 1;
    // Every finding is printed, warnings too, before the decision to go on, so an upload forced
    // with --force still shows what was wrong.
    const QList<Finding> findings = Check(config.ControllerData, lines);
    PrintFindings(args[0], findings, err);
    // --force gets past this check only. A rejected header or an image that cannot be built still
    // ends the upload, as outcomes of the link below.
    if (HasError(findings) && !force) {
        err << "rpx410: " << TerminalName(args[0])
            << ": not uploaded: the check found an error (--force uploads all the same)\n";
        return 1;
    }
    SettingsStore settings;
    // value(0) gives an empty string when the list is empty, which is the case when --port was
    // used; the devices then come from the stored settings.
    const QString device = devices.value(0);
    const PortDevices portDevices =
        device.isEmpty() ? SerialDevicesNow(&settings) : SameDeviceForEveryPort(device);
    // port, pacer and screen are declared before link, which is built on them, so that they are
    // destroyed after it.
    SystemSerialPortControl port;
    SystemPacer pacer;
    TextScreen screen(&out, &err); // a failure's details go to standard error
    UploadLink link(port, pacer, screen, portNumber);
    // What the link saw, kept in the upload history the moment it is known.
    HistoryWrite kept;
    // Counts as kept until the keeper reports otherwise. An upload that ends without a record then
    // brings no complaint about the history.
    kept.ok = true;
    // Absolute, so that the record still names the file when the history is read from another
    // folder.
    const QString file = QFileInfo(args[0]).absoluteFilePath();
    // The link is given the entries and the devices but not the file's name, so the name is added
    // to a copy of the record here. The result of writing goes to kept, for the switch below to
    // report.
    link.setRecordKeeper([&](const UploadRecord& seen) {
        UploadRecord record = seen;
        record.file = file;
        kept = WriteUploadRecord(record);
    });
    // Declared outside the block so that it outlasts the interrupt handler. The handler calls into
    // link, and the block ends it as soon as the upload returns, before any reporting starts. Busy
    // is only a starting value.
    UploadOutcome outcome = UploadOutcome::Busy;
    {
        // Ctrl+C stops the upload as the editor's Stop does: the port closed, the record kept.
        StopOnInterrupt interrupt([&link] { link.StopUpload(); });
        outcome = link.UploadConfiguration(config.ControllerData, portDevices);
    }
    // The link's own message comes first; the switch then adds the command-line wording and picks
    // the exit status.
    TellOwner(screen, link.OutcomeMessage());
    // The device is filled in by the last arg, so a "%1" within its name is printed as it is and
    // not taken for a place to fill.
    const QString where = QStringLiteral("serial port %1 (%2)")
                              .arg(portNumber)
                              .arg(port.device().isEmpty() ? QStringLiteral("no device")
                                                           : TerminalName(port.device()));
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when an outcome is added.
    switch (outcome) {
    // The controller has the configuration whether or not the history could be written, so a lost
    // record is reported but the status stays 0.
    case UploadOutcome::Completed:
        if (!kept.ok)
            err << "rpx410: the upload completed, but its record could not be kept in the upload "
                   "history: "
                << kept.error << '\n';
        return 0;
    case UploadOutcome::HeaderRejected:
        err << "rpx410: " << TerminalName(args[0]) << ": " << kHeaderRejectedText.trimmed() << '\n';
        return 1;
    // The image could not be built from the entries; the link keeps the result, with its error
    // number and entry, for this report.
    case UploadOutcome::InternalError:
        ReportImageError(link.LastImageResult(), err);
        return 1;
    case UploadOutcome::PortNotOpened:
        err << "rpx410: " << where << " could not be opened";
        if (!port.lastError().isEmpty())
            err << ": " << TerminalSafe(port.lastError());
        err << '\n';
        return 1;
    // The controller never acknowledged the start, in contrast to the next case, where a numbered
    // packet failed.
    case UploadOutcome::NoAck:
        err << "rpx410: upload failed: the controller did not answer the start (SOH) on " << where
            << '\n';
        return 1;
    // Three replies are told apart: NAK by its value, silence by the flag, and any other byte in
    // two hexadecimal digits, so that 5 is shown as "answer 0x05". The flag is needed because the
    // value of a reply cannot say that none came.
    case UploadOutcome::PacketRejected:
        err << "rpx410: upload failed: packet " << link.FailedPacket() << " of " << kPacketCount
            << " was not acknowledged on " << where << " ("
            << (link.FailedPacketReply() == wire::NAK ? QStringLiteral("NAK")
                : !link.FailedPacketAnswered()
                    ? QStringLiteral("no answer")
                    : QStringLiteral("answer 0x%1")
                          .arg(link.FailedPacketReply(), 2, 16, QLatin1Char('0')))
            << ")";
        if (!port.lastError().isEmpty())
            err << ": " << TerminalSafe(port.lastError());
        err << '\n';
        return 1;
    // Ends with kInterruptedStatus. A record that could not be kept is mentioned here too, since a
    // stopped upload also belongs in the history.
    case UploadOutcome::Stopped: // Ctrl+C, SIGTERM or SIGHUP
        err << "rpx410: upload stopped on " << where << '\n';
        if (!kept.ok)
            err << "rpx410: its record could not be kept in the upload history: " << kept.error
                << '\n';
        return kInterruptedStatus;
    // Leaves the switch for the general failure line below.
    case UploadOutcome::Busy:
        break;
    }
    err << "rpx410: upload failed\n";
    return 1;
}

// Sends its test through the same UploadLink as an upload, but reads no configuration and keeps no
// record.
int TestCableCommand(QStringList args, QTextStream& out, QTextStream& err)
{
    QStringList devices;
    QStringList ports;
    // The order of the tests matters: both TakeOptions calls must have run before args is looked
    // at, since only then does a word left over mean something unexpected.
    if (!TakeOptions(args, QStringLiteral("--device"), devices) ||
        !TakeOptions(args, QStringLiteral("--port"), ports) || !args.isEmpty() ||
        devices.size() + ports.size() != 1 || (!devices.isEmpty() && devices[0].isEmpty()))
        return Usage(err, QStringLiteral("test-cable takes one of --device PATH or --port N"));
    int portNumber = 1;
    if (!PortOption(ports, portNumber))
        return Usage(err, QStringLiteral("--port takes a number from 1 to 4"));
    SettingsStore settings;
    const QString device = devices.value(0);
    SystemSerialPortControl port;
    SystemPacer pacer;
    TextScreen screen(&out, &err);
    UploadLink link(port, pacer, screen, portNumber);
    // An empty device means --port was given, so the stored mapping is used; otherwise the named
    // device stands for whichever port is asked for.
    const CableTest result =
        link.TestCable(portNumber, device.isEmpty() ? SerialDevicesNow(&settings)
                                                    : SameDeviceForEveryPort(device));
    // The verdict goes to standard output whether the cable passed or not. The details follow on
    // standard error only when it did not pass.
    out << result.text() << '\n';
    if (result.outcome == CableTest::Outcome::Passed)
        return 0;
    err << result.details() << '\n';
    return 1;
}

// Here --device may be repeated, once for each port, and its value is N=PATH rather than a bare
// path.
int FindPort(QStringList args, QTextStream& out, QTextStream& err)
{
    QStringList mappings;
    if (!TakeOptions(args, QStringLiteral("--device"), mappings))
        return Usage(err, QStringLiteral("--device needs N=PATH"));
    if (!args.isEmpty())
        return Usage(err, QStringLiteral("find-port takes only --device N=PATH options"));
    QMap<int, QString> overrides;
    for (const QString& m : mappings) {
        // The text is cut at the first "=", so a path may contain more of them: "2=/dev/a=b" maps
        // port 2 to "/dev/a=b". Without any "=" the index is -1 and left(-1) returns the whole
        // text, so "2" alone would pass as a number; the test for eq below 0 refuses it.
        const qsizetype eq = m.indexOf(QLatin1Char('='));
        bool ok = false;
        const int n = m.left(eq).toInt(&ok);
        if (eq < 0 || !ok || n < 1 || n > 4 || eq + 1 >= m.size())
            return Usage(err, QStringLiteral("--device takes N=PATH with N from 1 to 4"));
        // The map would silently keep the last of two paths for one port, so a repeated port is
        // refused.
        if (overrides.contains(n))
            return Usage(err, QStringLiteral("--device %1= is given twice").arg(n));
        overrides[n] = m.mid(eq + 1);
    }
    SettingsStore settings;
    PortDevices portDevices = SerialDevicesNow(&settings);
    // Ports that were not named keep their stored device. Port n sits at index n - 1, so port 4 is
    // changed at index 3. Only this copy changes, not the settings.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        portDevices[size_t(it.key() - 1)] = it.value();
    SystemSerialPortControl port;
    SystemPacer pacer;
    TextScreen screen(&out, &err); // a failure's details go to standard error
    int portNumber = 1;
    UploadLink link(port, pacer, screen, portNumber);
    // The callback announces a port by number while the search goes on.
    const int found = link.FindSerialPort(portDevices, [&](int n) {
        const QString device = portDevices[size_t(n - 1)];
        out << "Trying Serial Port " << n << " ("
            << (device.isEmpty() ? QStringLiteral("no device") : TerminalName(device)) << ")\n";
        // Without the flush the line could stay in the stream's buffer until the search is over.
        out.flush();
    });
    // Told before the number is printed, which leaves the number alone on the last line for
    // scripts.
    TellOwner(screen, link.OutcomeMessage());
    // A result below 1 means that no port was found; the message above has already said so.
    if (found < 1)
        return 1;
    out << found << '\n';
    return 0;
}

// Prints two separate lists: the four numbered ports with the devices the settings give them, then
// the devices the system reports, whether or not a port uses them.
int Ports(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (!args.isEmpty())
        return Usage(err, QStringLiteral("ports takes no arguments"));
    SettingsStore settings;
    for (int n = 1; n <= 4; ++n) {
        const QString device = SerialDeviceForPort(n, &settings);
        out << "Serial Port " << n << "  "
            << (device.isEmpty() ? QStringLiteral("(no device)") : TerminalName(device));
        // The label is left out when it is empty or merely repeats the device's path.
        const QString label = device.isEmpty() ? QString() : ChosenDeviceLabel(device);
        if (!label.isEmpty() && label != device)
            out << "  " << TerminalName(label);
        out << '\n';
    }
    const QList<PortDescription> all = DefaultSerialPorts();
    out << "\nSerial devices:" << (all.isEmpty() ? " none" : "") << '\n';
    for (const PortDescription& p : all) {
        out << "  " << TerminalName(p.device) << "  " << TerminalName(PortLabel(p));
        if (!p.stableName.isEmpty())
            out << "  " << TerminalName(p.stableName);
        out << '\n';
    }
    return 0;
}

// Both formats are built from the same entries and the same measured lengths, and differ only in
// how they are written.
int Show(QStringList args, QTextStream& out, QTextStream& err)
{
    QStringList formats;
    // A missing --format is accepted and ends in the text branch below; a repeated one is refused.
    if (!TakeOptions(args, QStringLiteral("--format"), formats) || formats.size() > 1 ||
        (!formats.isEmpty() && formats[0] != QLatin1String("text") &&
         formats[0] != QLatin1String("json")))
        return Usage(err, QStringLiteral("--format takes text or json"));
    if (args.size() != 1)
        return Usage(err, QStringLiteral("show takes exactly one FILE"));
    Entries data;
    if (!LoadFile(args[0], data, err))
        return 1;
    const SpokenLengths lengths = Lengths(data, ReadSettings());
    if (formats.value(0) == QLatin1String("json")) {
        QJsonObject root = DescribeJson(data, &lengths);
        // The path is added to the object here because DescribeJson receives only the entries and
        // the lengths.
        root.insert(QStringLiteral("file"), QFileInfo(args[0]).absoluteFilePath());
        // JsonSafe rather than TerminalSafe: the output must remain JSON that reads back to the
        // same values.
        out << JsonSafe(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
    } else {
        out << "RPX-410 configuration " << TerminalName(args[0]) << "\n\n"
            << TerminalSafe(DescribeText(data, &lengths));
    }
    return 0;
}

// Prints the same findings as an upload does, on standard output, since here they are the result.
int CheckCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1)
        return Usage(err, QStringLiteral("check takes exactly one FILE"));
    Entries data;
    int lines = 0;
    if (!LoadFile(args[0], data, err, &lines))
        return 1;
    const QList<Finding> findings = Check(data, lines);
    PrintFindings(args[0], findings, out);
    // Notes do not count as problems, so a file with nothing but notes gets its notes and then
    // this line. An empty list passes as well.
    if (std::none_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.level != Finding::Level::Note; }))
        out << TerminalName(args[0]) << ": no problems found\n";
    // Warnings alone leave the status at 0; it takes an error to make it 1.
    return HasError(findings) ? 1 : 0;
}

// Status 1 is taken by "they differ", so a file that cannot be read gives 2 here, unlike the other
// commands, which return 1 for it.
int Diff(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 2) {
        Usage(err, QStringLiteral("diff takes two FILEs"));
        return 2;
    }
    Entries a;
    Entries b;
    // The second file is not read when the first fails, so only one problem is printed.
    if (!LoadFile(args[0], a, err) || !LoadFile(args[1], b, err))
        return 2;
    const QStringList lines = CompareConfigurations(a, b);
    for (const QString& line : lines)
        out << TerminalSafe(line) << '\n';
    return lines.isEmpty() ? 0 : 1;
}

// Without --show it lists the records, and with it prints a single one. Both read the history
// afresh and use the same numbering.
int History(QStringList args, QTextStream& out, QTextStream& err)
{
    QStringList shows;
    if (!TakeOptions(args, QStringLiteral("--show"), shows) || shows.size() > 1 || !args.isEmpty())
        return Usage(err, QStringLiteral("history takes only --show N"));
    const UploadHistory history = ReadUploadHistory();
    const QList<UploadRecord>& records = history.records;
    auto fileOf = [](const UploadRecord& r) { return TerminalName(SourceText(r.file, r.unsaved)); };
    if (shows.isEmpty()) {
        for (qsizetype i = 0; i < records.size(); ++i) {
            const UploadRecord& r = records[i];
            // The number shown is the index plus one, which is what --show takes. It is a position
            // in the list and not a lasting name: a newer upload moves the older ones down.
            out << (i + 1) << "  "
                << r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "  "
                << TerminalName(r.device) << " (port " << r.port << ")  " << fileOf(r);
            // stopped matters only in a record that is also marked failed; it merely changes the
            // word.
            if (r.failed)
                out << (r.stopped ? "  STOPPED at " : "  FAILED at ") << TerminalSafe(r.step);
            out << '\n';
        }
        // The folder is called empty only when it holds no unreadable record either; those are
        // listed next by file name.
        if (records.isEmpty() && history.unreadable.isEmpty())
            out << "No uploads recorded in " << TerminalName(UploadHistoryFolder()) << '\n';
        for (const QString& name : history.unreadable)
            out << "unreadable  " << TerminalName(name) << "  (a record in "
                << TerminalName(UploadHistoryFolder()) << " that cannot be read)\n";
        return 0;
    }
    bool ok = false;
    const int n = shows[0].toInt(&ok);
    if (!ok || n < 1) // not a record's number at all: a usage error
        return Usage(err,
                     QStringLiteral("history --show takes the number of an upload (1, 2, ...)"));
    // A proper number with no record behind it is a failure, status 1, while "0" or "x" was
    // refused above as a usage error, status 2.
    if (n > records.size()) {
        err << "rpx410: there is no upload " << TerminalName(shows[0]) << " in the history ("
            << records.size() << " recorded)\n";
        return 1;
    }
    // n lies between 1 and the number of records here, so the index is within the list.
    const UploadRecord& r = records[n - 1];
    if (r.failed) {
        // Nothing reached the controller: what the link saw.
        out << "Failed upload of "
            << r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << " through "
            << TerminalName(r.device) << " (port " << r.port << ") of " << fileOf(r)
            << "\nThe controller holds nothing of it.\n\n"
            << TerminalSafe(r.seen) << '\n';
        // Showing a failed upload is itself a success, hence 0.
        return 0;
    }
    // What the controller received; where that differs from the file, the file's value too.
    out << "Upload of " << r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        << " through " << TerminalName(r.device) << " (port " << r.port << ") of " << fileOf(r)
        << "\n\n"
        << TerminalSafe(DescribeReceivedText(r.entries, r.image));
    return 0;
}

// Checks the output name before reading the input, and prints that name on standard output only
// once the sheet has been written.
int Sheet(QStringList args, QTextStream& out, QTextStream& err)
{
    QStringList outputs;
    if (!TakeOptions(args, QStringLiteral("-o"), outputs) || outputs.size() != 1 ||
        args.size() != 1)
        return Usage(err, QStringLiteral("sheet takes FILE -o OUT.pdf"));
    // The input's name goes along so that the output can be judged against it. A refusal is a
    // usage error, 2; a write that fails later gives 1.
    if (const QString refused = RefusedOutput(outputs[0], {args[0]}); !refused.isEmpty())
        return Usage(err,
                     QStringLiteral("the output %1 %2").arg(TerminalName(outputs[0]), refused));
    Entries data;
    if (!LoadFile(args[0], data, err))
        return 1;
    QString problem;
    const SpokenLengths lengths = Lengths(data, ReadSettings());
    // Made absolute as text: Qt's file classes would turn a byte of a name that is not UTF-8
    // into a replacement character.
    const QString input = QDir::isAbsolutePath(args[0])
                              ? args[0]
                              : QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + args[0]);
    if (!WriteSettingsSheetPdf(outputs[0], data, SourceText(input, false), &problem, &lengths)) {
        err << "rpx410: " << TerminalName(outputs[0]) << ": " << problem << '\n';
        return 1;
    }
    out << TerminalName(outputs[0]) << '\n';
    return 0;
}

// A whole number option within a range; false (with a usage message) when malformed.
bool NumberOption(QStringList& args, const QString& name, int low, int high, int& value,
                  QTextStream& err)
{
    // value must hold the default on entry: it is kept when the option is absent and changed only
    // by a number that passed. Both limits are allowed, so --ms takes 20 as well as 2000. The
    // usage message is printed here, and the caller just returns 2.
    QStringList values;
    if (!TakeOptions(args, name, values) || values.size() > 1) {
        Usage(err, QStringLiteral("%1 takes one number").arg(name));
        return false;
    }
    if (values.isEmpty())
        return true;
    bool ok = false;
    const int v = values[0].toInt(&ok);
    if (!ok || v < low || v > high) {
        Usage(err, QStringLiteral("%1 takes a number from %2 to %3").arg(name).arg(low).arg(high));
        return false;
    }
    value = v;
    return true;
}

int Sound(QStringList args, QTextStream& out, QTextStream& err)
{
    // Read first because the stored speech rate is the default for --rate.
    const EditorSettings settings = ReadSettings();
    int wpm = kDefaultWpm;
    int tone = kDefaultToneHz;
    int ms = kDefaultBeepToneMs;
    int rate = settings.SpeechRate;
    // The chain ends at the first malformed option, so just one message appears. All four options
    // are taken out whatever sound is asked for; one that does not belong to it is checked for its
    // range and then has no effect.
    if (!NumberOption(args, QStringLiteral("--wpm"), kMinWpm, kMaxWpm, wpm, err) ||
        !NumberOption(args, QStringLiteral("--tone"), kMinToneHz, kMaxToneHz, tone, err) ||
        !NumberOption(args, QStringLiteral("--ms"), 20, 2000, ms, err) ||
        !NumberOption(args, QStringLiteral("--rate"), kMinSpeechRate, kMaxSpeechRate, rate, err))
        return 2;
    QStringList cw;
    QStringList beep;
    // --cw has a single value and can be taken from anywhere in the line. --beep and --voice are
    // followed by two words, a number and the output, so they are matched by position instead.
    if (!TakeOptions(args, QStringLiteral("--cw"), cw))
        return Usage(err, QStringLiteral("--cw needs OUT.wav"));
    // At most one of these is set, to a number from 1 up. Zero in both means CW, and the code
    // below tells the three sounds apart by that.
    int k = 0;
    int voice = 0;
    QString output;
    if (cw.size() == 1 && args.size() == 1) {
        output = cw[0];
    } else if (cw.isEmpty() && args.size() == 4 &&
               (args[1] == QLatin1String("--beep") || args[1] == QLatin1String("--voice"))) {
        // For "a.410 --beep 2 b.wav" args[1] is the option, args[2] the number and args[3] the
        // output: k becomes 2, voice stays 0.
        const bool isBeep = args[1] == QLatin1String("--beep");
        bool ok = false;
        const int n = args[2].toInt(&ok);
        if (isBeep && (!ok || n < 1 || n > 4))
            return Usage(err, QStringLiteral("--beep takes a courtesy beep from 1 to 4"));
        if (!isBeep && (!ok || n < 1 || n > kVoiceMessageCount))
            return Usage(err, QStringLiteral("--voice takes a voice message from 1 to 12"));
        (isBeep ? k : voice) = n;
        output = args[3];
        // Cut down to FILE, as in the --cw form, so that what follows can use args[0] for either.
        args = args.mid(0, 1);
    } else {
        return Usage(err, QStringLiteral("sound takes FILE and --cw OUT.wav, --beep K OUT.wav or "
                                         "--voice N OUT.wav"));
    }
    if (const QString refused = RefusedOutput(output, {args[0]}); !refused.isEmpty())
        return Usage(err, QStringLiteral("the output %1 %2").arg(TerminalName(output), refused));
    Entries data;
    if (!LoadFile(args[0], data, err))
        return 1;
    if (voice > 0) {
        // A copy of the editor's settings with the rate replaced, so that --rate holds for this
        // run only. It is declared before speech, whose lambda refers to it.
        SpeechSettings speaking = SpeechSettingsOf(settings);
        speaking.rate = rate;
        MessageSpeech speech(SystemSpeechEngine(), [&speaking] { return speaking; });
        const QString& codes = ValueOf(data, FieldKind::VoiceMessage, voice);
        // A message the controller cannot hold is not a message to hear: the check's words.
        if (const QString tooMany = MessageSpeech::TooManyWords(codes); !tooMany.isEmpty()) {
            err << "rpx410: " << TerminalName(args[0]) << ": voice message " << voice << ": "
                << tooMany << '\n';
            return 1;
        }
        // The length is asked for before any samples: without one the engine's reason is printed
        // and no file is written.
        if (!speech.seconds(codes)) {
            err << "rpx410: " << speech.reason() << '\n';
            return 1;
        }
        QString problem;
        if (!WriteWholeFile(output, WavFile(speech.samples(codes), speech.sampleRate()),
                            &problem)) {
            err << "rpx410: " << TerminalName(output) << ": " << problem << '\n';
            return 1;
        }
        out << TerminalName(output) << '\n';
        return 0;
    }
    // One shape both makes the samples and gives the WAV file its rate, so the two cannot
    // disagree.
    const ToneShape shape{8000, 5};
    std::vector<std::int16_t> samples;
    // The voice branch has already returned, so k at 0 can only mean the CW identification.
    if (k == 0) {
        samples = MorseSamples(ValueOf(data, FieldKind::CwMessage), wpm, tone, shape);
    } else {
        int choice = 0;
        const QString& value = ValueOf(data, FieldKind::CourtesyBeep, k);
        // choice is compared only after the text has been read as a number, and counts from 0. The
        // err before :: is the namespace with the error numbers and not the stream parameter,
        // because a name in front of :: is looked up only among namespaces and types.
        if (ParseDecimal16(value, choice, DecimalForm::Lenient) != err::None || choice < 0 ||
            choice >= kCourtesyBeepChoices) {
            err << "rpx410: " << TerminalName(args[0]) << ": courtesy beep " << k << " is \""
                << TerminalSafe(value) << "\", not one of the seven choices\n";
            return 1;
        }
        samples = BeepSamples(choice, ms, shape);
    }
    QString problem;
    if (!WriteWholeFile(output, WavFile(samples, shape.sampleRate), &problem)) {
        err << "rpx410: " << TerminalName(output) << ": " << problem << '\n';
        return 1;
    }
    out << TerminalName(output) << '\n';
    return 0;
}

} // namespace

// arguments must not contain the program's own name: its first word is taken as the command. The
// streams belong to the caller, and the value returned is meant as the exit status.
int Run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    // Has to come before first(), which needs a list that is not empty.
    if (arguments.isEmpty())
        return Usage(err, QStringLiteral("no command given"));
    const QString& command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        if (!rest.isEmpty())
            return Usage(err, QStringLiteral("%1 takes nothing after it").arg(command));
        out << kUsage;
        return 0;
    }
    if (command == QLatin1String("--version")) {
        if (!rest.isEmpty())
            return Usage(err, QStringLiteral("--version takes nothing after it"));
        out << "rpx410 " << kEditorVersion << '\n';
        return 0;
    }
    // Command names are compared exactly, capitals included, and each function receives only the
    // words after its name.
    if (command == QLatin1String("image"))
        return Image(rest, out, err);
    if (command == QLatin1String("upload"))
        return Upload(rest, out, err);
    if (command == QLatin1String("find-port"))
        return FindPort(rest, out, err);
    if (command == QLatin1String("test-cable"))
        return TestCableCommand(rest, out, err);
    if (command == QLatin1String("ports"))
        return Ports(rest, out, err);
    if (command == QLatin1String("show"))
        return Show(rest, out, err);
    if (command == QLatin1String("check"))
        return CheckCommand(rest, out, err);
    if (command == QLatin1String("diff"))
        return Diff(rest, out, err);
    if (command == QLatin1String("history"))
        return History(rest, out, err);
    if (command == QLatin1String("sheet"))
        return Sheet(rest, out, err);
    if (command == QLatin1String("sound"))
        return Sound(rest, out, err);
    // Reached when no name matched; a usage error like the others, with status 2.
    return Usage(err, QStringLiteral("unknown command \"%1\"").arg(command));
}

} // namespace rpx::cli
