#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace rpx {

class PortLister;

// What the serial link saw when the controller did not answer as it should, told to a person
// at the site: the device and its adapter, what was sent and what came back, and the likely
// causes in order.

// One port tried: opened or not (and why), the byte sent and what came back.
struct PortTrial {
    int port = 0;   // 1 to 4
    QString device; // its path
    bool opened = false;
    QString openError; // why it could not be opened
    QByteArray sent;   // what the step sent (the probe, SOH, or the last packet's bytes)
    QByteArray back;   // what came back instead of ACK; empty: nothing
    QString lineError; // the port failed after it was opened (the adapter unplugged): the
                       // system's words, naming the device; empty when it did not
};

struct LinkFailure {
    QString step;            // "the start of the upload (SOH)", "packet 5 of 17", "the port search"
    QList<PortTrial> trials; // one for an upload, one per port for the search
    bool stopped = false;    // the owner stopped the upload at step: nothing went wrong
    bool answeredStart = false; // the controller acknowledged the start of the upload: it is
                                // there and in programming mode
};

// What a line can do instead of answering ACK.
enum class LineBehaviour {
    NotOpened, // the port could not be opened
    Failed,    // the port failed while in use: the adapter was unplugged or failed
    Silent,    // nothing came back
    Echo,      // the bytes sent came back: a loopback, or TX joined to RX
    Other,     // other bytes: another device, or the wrong speed
};
LineBehaviour BehaviourOf(const PortTrial& trial);

// The details: device, adapter (description, maker, USB identifiers) and line settings; per
// port what happened; the step; and the likely causes, most likely first (for an upload its
// owner stopped, that it was stopped instead).
QString DescribeLinkFailure(const LinkFailure& failure, const PortLister& ports);
// The likely causes for what the trials saw, most likely first.
// answeredStart: the controller acknowledged the start of the upload before the line failed.
QStringList LikelyCauses(const QList<PortTrial>& trials, bool answeredStart = false);

} // namespace rpx
