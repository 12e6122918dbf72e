/*
 * Turns the raw results of port trials into text for the person at the site. BehaviourOf sorts a
 * trial into one of five behaviours, and both the wording of a single port (WhatHappened) and the
 * advice for the whole failure (LikelyCauses) build on that, so the two cannot disagree about a
 * trial. DescribeLinkFailure puts the parts together: the step, two lines per port, then either a
 * note that the owner stopped it or the numbered causes. Nothing here touches a port; the lister
 * is asked for the adapter's details alone.
 */
#include "linkdiagnosis.h"

#include "upload/serialport.h"

#include <QStringList>

namespace rpx {

namespace {

// Shows at most 32 bytes as spaced hex pairs, such as "01 06". A full packet of 36 bytes is
// therefore cut and ends in " ...".
QString Hex(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("nothing"); // an upload stopped between packets
    return QString::fromLatin1(bytes.left(32).toHex(' ')) +
           (bytes.size() > 32 ? QStringLiteral(" ...") : QString());
}

// The lister is asked when the text is made, not when the port was tried, so an adapter that the
// lister no longer reports gets the same words as one with no details.
QString AdapterOf(const QString& device, const PortLister& ports)
{
    const auto port = FindPort(device, ports);
    if (!port)
        return QStringLiteral("an adapter the system does not describe");
    QStringList parts;
    if (!port->description.isEmpty())
        parts << port->description;
    if (!port->manufacturer.isEmpty())
        parts << port->manufacturer;
    // Negative identifiers count as unknown. The others are padded to four hex digits: 1027
    // becomes "0403".
    if (port->vendorId >= 0 && port->productId >= 0)
        parts << QStringLiteral("USB %1:%2")
                     .arg(port->vendorId, 4, 16, QLatin1Char('0'))
                     .arg(port->productId, 4, 16, QLatin1Char('0'));
    if (!port->serialNumber.isEmpty())
        parts << QStringLiteral("serial number %1").arg(port->serialNumber);
    return parts.isEmpty() ? QStringLiteral("an adapter the system does not describe")
                           : parts.join(QStringLiteral(", "));
}

QString WhatHappened(const PortTrial& t)
{
    // There is no default, so that a compiler can warn when a new behaviour is not handled. Other
    // leaves the switch for the return below it.
    switch (BehaviourOf(t)) {
    case LineBehaviour::NotOpened:
        return QStringLiteral("could not be opened: %1").arg(t.openError);
    case LineBehaviour::Failed:
        // The three texts go into a single arg call, which replaces the markers in one pass; with
        // chained calls, a "%2" inside the system's words would be taken for a marker.
        return QStringLiteral("opened; sent %1; then the port failed: %2%3")
            .arg(Hex(t.sent), t.lineError,
                 t.back.isEmpty()
                     ? QString()
                     : QStringLiteral(" (before that, came back: %1)").arg(Hex(t.back)));
    case LineBehaviour::Silent:
        return QStringLiteral("opened; sent %1; nothing came back").arg(Hex(t.sent));
    case LineBehaviour::Echo:
        return QStringLiteral("opened; sent %1; the same bytes came back: %2")
            .arg(Hex(t.sent), Hex(t.back));
    case LineBehaviour::Other:
        break;
    }
    return QStringLiteral("opened; sent %1; came back instead of ACK (06): %2")
        .arg(Hex(t.sent), Hex(t.back));
}

} // namespace

// The order of the tests decides: a port that failed after some bytes came back is Failed, not
// Echo or Other. For an echo the shorter of the two byte strings counts: 01 02 back for 01 02 03
// sent is an echo, and so is 55 06 back for 55 sent. An empty sent is excluded because any answer
// starts with nothing.
LineBehaviour BehaviourOf(const PortTrial& trial)
{
    if (!trial.opened)
        return LineBehaviour::NotOpened;
    if (!trial.lineError.isEmpty())
        return LineBehaviour::Failed;
    if (trial.back.isEmpty())
        return LineBehaviour::Silent;
    // The first bytes sent coming back as they went: the line echoes.
    if (!trial.sent.isEmpty() && trial.back.startsWith(trial.sent.left(trial.back.size())))
        return LineBehaviour::Echo;
    // At least one byte has come back by now; LikelyCauses relies on this when it reads the first
    // one.
    return LineBehaviour::Other;
}

// Reduces the trials to flags and returns the list for the first flag set, in the order failed,
// echo, refused, other, silent. One telling port thus outweighs the rest: three silent ports and
// one echo give the echo's causes, not advice on programming mode.
QStringList LikelyCauses(const QList<PortTrial>& trials, bool answeredStart)
{
    bool echo = false;
    bool other = false;
    bool silent = false;
    bool refused = false; // the controller answered NAK: it is there, the bytes arrived damaged
    bool failed = false;
    for (const PortTrial& t : trials) {
        switch (BehaviourOf(t)) {
        case LineBehaviour::Failed:
            failed = true;
            break;
        case LineBehaviour::Echo:
            echo = true;
            break;
        case LineBehaviour::Other:
            other = true;
            // 0x15 is the protocol's NAK, and only the first byte returned is looked at. The "or"
            // keeps a refusal seen on an earlier port.
            refused = refused || t.back.at(0) == char(0x15);
            break;
        case LineBehaviour::Silent:
            silent = true;
            break;
        // Sets no flag: a port that did not open says nothing about the line, and matters only
        // when no other port did better.
        case LineBehaviour::NotOpened:
            break;
        }
    }
    if (failed)
        return {QStringLiteral("The adapter was unplugged or failed while the port was in use "
                               "(the system's words are above): plug it in again, firmly, and "
                               "try again."),
                QStringLiteral("A loose USB plug, or a USB hub that lost power: connect the "
                               "adapter straight to the computer."),
                QStringLiteral("The adapter's driver: look in the system's log for what it says "
                               "of the device.")};
    if (echo)
        return {QStringLiteral("The line echoes what is sent: a loopback plug is still fitted, or "
                               "TX is joined to RX (pins 2 and 3) in the cable or the adapter."),
                QStringLiteral("The interface module is not connected at the far end of the "
                               "cable.")};
    // Has to come before the test of other, which a NAK sets as well; the other way round, a
    // controller that refused would be reported as a different device.
    if (refused)
        return {QStringLiteral("The controller is there, but the bytes arrived damaged: a noisy "
                               "or faulty cable, or a loose connection."),
                QStringLiteral("The wrong speed: the adapter or the controller is not at 4800 "
                               "bit/s, 8 data bits, no parity, 1 stop bit.")};
    if (other)
        return {QStringLiteral("Another device answers on this port, not the LK-410 interface "
                               "module."),
                QStringLiteral("The wrong speed: the adapter or the controller is not at 4800 "
                               "bit/s, 8 data bits, no parity, 1 stop bit."),
                QStringLiteral("A noisy or faulty cable.")};
    // The controller answered the start, so it was there and in programming mode: it, or the
    // line to it, went quiet during the upload.
    if (silent && answeredStart)
        return {QStringLiteral("The controller answered the start of the upload and then went "
                               "quiet: it lost power or was reset during the upload."),
                QStringLiteral("The cable came loose or was pulled at either end during the "
                               "upload, or the interface module lost power."),
                QStringLiteral("Noise on the line (a long or unshielded cable, a transmitter "
                               "keyed nearby) lost an answer: upload again.")};
    // Silence without an acknowledged start; the case with one has returned above.
    if (silent)
        return {QStringLiteral("The controller is not in programming mode: set DIP switch 8 on, "
                               "then recycle the controller's power."),
                QStringLiteral("The wrong serial port: use Find Serial Port, or try another port "
                               "number."),
                QStringLiteral("The interface module has no power."),
                QStringLiteral("The cable or the USB adapter: test them with a loopback (pins 2 "
                               "and 3 joined at the controller's end) and the cable test "
                               "(Setup's Test Cable, or rpx410 test-cable).")};
    // Reached when no flag is set: the trials were all NotOpened, or there were none.
    return {QStringLiteral("No serial port could be opened: see why beside each port (another "
                           "program holding it, or this account not allowed to use it).")};
}

// The same trials feed both the lines per port and the causes, so the advice can point to "the
// system's words above" and "beside each port". Keep the ports ahead of the causes.
QString DescribeLinkFailure(const LinkFailure& failure, const PortLister& ports)
{
    QStringList lines;
    lines << QStringLiteral("Step: %1.").arg(failure.step);
    for (const PortTrial& t : failure.trials) {
        // The port number fills %1 first; the device and adapter then fill %2 and %3 together, so
        // a percent sign in a device's name does no harm.
        lines << QStringLiteral("Serial port %1: %2 (%3), 4800 bit/s, 8 data bits, no parity, 1 "
                                "stop bit.")
                     .arg(t.port)
                     .arg(t.device.isEmpty() ? QStringLiteral("no device") : t.device,
                          t.device.isEmpty() ? QStringLiteral("no adapter")
                                             : AdapterOf(t.device, ports));
        lines << QStringLiteral("  %1").arg(WhatHappened(t));
    }
    // Returns before the causes: an upload stopped while nothing had come back counts as Silent,
    // and would otherwise be blamed on programming mode or the cable.
    if (failure.stopped) {
        lines << QString()
              << QStringLiteral("Stopped by its owner: nothing went wrong on the line.");
        return lines.join(QLatin1Char('\n'));
    }
    lines << QString() << QStringLiteral("Likely causes, most likely first:");
    const QStringList causes = LikelyCauses(failure.trials, failure.answeredStart);
    for (qsizetype i = 0; i < causes.size(); ++i)
        lines << QStringLiteral("%1. %2").arg(i + 1).arg(causes[i]);
    return lines.join(QLatin1Char('\n'));
}

} // namespace rpx
