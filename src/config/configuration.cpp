#include "configuration.h"

namespace rpx {

const std::array<const char*, kConfigEntries>& DefaultEntries()
{
    static const std::array<const char*, kConfigEntries> defaults = {
        "RPX-410",             // 0  header
        "10011101",            // 1  zone 1 channel enables
        "10010001",            // 2  zone 2
        "11110000",            // 3  zone 3
        "10101010",            // 4  zone 4
        "00000000",            // 5  spare zone pattern 5
        "00000000",            // 6  spare zone pattern 6
        "00000000",            // 7  spare zone pattern 7
        "00000000",            // 8  spare zone pattern 8
        kFactoryUnlockNumber,  // 9  unlock number
        "362",                 // 10 Control Operator Prefix
        "383",                 // 11 Voice Message Demo Code
        "547",                 // 12 Pad Test Code
        "729",                 // 13 Weather Report Code
        "6347",                // 14 Link Down Code
        "6356",                // 15 Link Up Code
        "6362",                // 16 Link Receive Only Code
        "964",                 // 17 Link Port Control Code
        "",                    // 18 control code 9 (spare)
        "",                    // 19 control code 10 (spare)
        "180",                 // 20 Repeater Time-Out Timer
        "180",                 // 21 Remote Base Time-Out Timer
        "480",                 // 22 Repeater I.D. Timer
        "600",                 // 23 Link Auto Disconnect Timer
        "60",                  // 24 Beacon Timer
        "600",                 // 25 User Input Message Timer
        "",                    // 26 long timer 7 (spare)
        "10",                  // 27 COR Drop To Courtesy Beep Timer
        "40",                  // 28 Courtesy Beep To PTT Drop Timer
        "",                    // 29 short timer 3 (spare)
        "",                    // 30 short timer 4 (spare)
        "5",                   // 31 courtesy beep: repeater when not linked
        "1",                   // 32 courtesy beep: repeater when linked
        "2",                   // 33 courtesy beep: link with transmit active
        "4",                   // 34 courtesy beep: link with receive only
        "RPX410/R",            // 35 CW identification
        "275,004,456,010,746", // 36 voice 1: Repeater ID Message
        "111,112,113,114",     // 37 voice 2: Weather Report Message
        "344,695,153",         // 38 voice 3: Logic Input #1 Message
        "896,223,156",         // 39 voice 4: Logic Input #2 Message
        "481,223,159",         // 40 voice 5: Logic Input #3 Message
        "450,824,162",         // 41 voice 6: Logic Input #4 Message
        "275,004,456,010,254", // 42 voice 7: Beacon Message
        "561,656",             // 43 voice 8: Link Connect Message
        "561,654",             // 44 voice 9: Link Disconnect Message
        "561,838,664",         // 45 voice 10: Link Auto Time Out Message
        "595,011",             // 46 voice 11
        "595,012",             // 47 voice 12
    };
    return defaults;
}

void Configuration::LoadDefaults()
{
    const auto& defaults = DefaultEntries();
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        ControllerData[i] = QString::fromLatin1(defaults[i]);
    ControllerData[9] = FactoryUnlockNumber;
}

void Configuration::MarkSaved()
{
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        SavedData[i] = ControllerData[i];
}

bool Configuration::DataUnchanged() const
{
    for (std::size_t i = 0; i < kConfigEntries; ++i) {
        if (ControllerData[i] != SavedData[i])
            return false;
    }
    return true;
}

} // namespace rpx
