/*
 * Translates between the controller's three-digit codes and the words shown for them, and sorts
 * the words into the pick lists of the word dialog. The entries are written once as plain constant
 * text; VoiceWordTable() turns them into Qt strings at its first call, and both lookups and the
 * list builder read that one shared table. Lookups go through it from the front and stop at the
 * first match. Message texts are cut into words at blanks, so a word in the table must not contain
 * one: hence "Thank-You" and "[Wind_Speed]".
 */
#include "vocabulary.h"

namespace rpx {

namespace {

// The code is text and not a number because its leading zeros count: "004" is a code, "4" is the
// word shown for it.
struct Entry {
    const char* code;
    const char* word;
};

// The vocabulary in list order: mostly alphabetical, then the special entries, then the
// numbers. The order is the controller's and is kept as it is (e.g. "Calm" after "Calling").
constexpr Entry kVocabulary[] = {
    {"210", "A"},
    {"211", "A.M."},
    {"214", "Above"},
    {"217", "Adjust"},
    {"218", "Advise"},
    {"221", "Again"},
    {"223", "Alert"},
    {"224", "All"},
    {"225", "Alpha"},
    {"228", "Amateur"},
    {"230", "An"},
    {"231", "And"},
    {"235", "Area"},
    {"236", "As"},
    {"237", "Assistance"},
    {"239", "At"},
    {"240", "Attempt"},
    {"241", "Attention"},
    {"250", "B"},
    {"251", "Back"},
    {"252", "Band"},
    {"253", "Base"},
    {"254", "Beacon"},
    {"255", "Below"},
    {"257", "Bravo"},
    {"260", "By"},
    {"270", "C"},
    {"272", "Call"},
    {"273", "Calling"},
    {"271", "Calm"},
    {"274", "Cancel"},
    {"275", "Rpx"},
    {"276", "Caution"},
    {"279", "Change"},
    {"280", "Charlie"},
    {"281", "Check"},
    {"283", "Clear"},
    {"285", "Closed"},
    {"286", "Club"},
    {"287", "Code"},
    {"288", "Come"},
    {"289", "Complete"},
    {"292", "Condition"},
    {"294", "Connect"},
    {"295", "Contact"},
    {"296", "Control"},
    {"310", "D"},
    {"311", "Danger"},
    {"312", "Data"},
    {"313", "Date"},
    {"314", "Day"},
    {"315", "Days"},
    {"317", "Decrease"},
    {"318", "Degree"},
    {"319", "Delay"},
    {"320", "Delta"},
    {"322", "Direction"},
    {"323", "Do"},
    {"324", "Down"},
    {"340", "E"},
    {"341", "East"},
    {"342", "Echo"},
    {"343", "Ed(suffix)"},
    {"344", "Emergency"},
    {"345", "End"},
    {"346", "Enter"},
    {"348", "Error"},
    {"350", "Exit"},
    {"370", "F"},
    {"372", "Failure"},
    {"393", "Fall"},
    {"374", "Fast"},
    {"376", "Feet"},
    {"378", "File"},
    {"386", "Foxtrot"},
    {"387", "Freezing"},
    {"388", "Frequency"},
    {"389", "Friday"},
    {"390", "From"},
    {"392", "Full"},
    {"410", "G"},
    {"412", "Get"},
    {"413", "Go"},
    {"414", "Golf"},
    {"415", "Good"},
    {"440", "H"},
    {"443", "Ham"},
    {"444", "Hamfest"},
    {"445", "Have"},
    {"449", "Hertz"},
    {"450", "High"},
    {"453", "Hotel"},
    {"454", "Hour"},
    {"455", "Hours"},
    {"456", "Hundred"},
    {"470", "I"},
    {"471", "Ice"},
    {"472", "Icing"},
    {"473", "Identify"},
    {"475", "In"},
    {"474", "Inches"},
    {"477", "India"},
    {"478", "Information"},
    {"479", "Ing(suffix)"},
    {"480", "Inputs"},
    {"481", "Intruder"},
    {"482", "Is"},
    {"483", "It"},
    {"500", "J"},
    {"502", "Juliet"},
    {"530", "K"},
    {"531", "Key"},
    {"532", "Keypad"},
    {"533", "Kilo"},
    {"550", "L"},
    {"552", "Last"},
    {"554", "Left"},
    {"556", "Let"},
    {"559", "Lima"},
    {"561", "Link"},
    {"562", "List"},
    {"563", "Load"},
    {"566", "Long"},
    {"568", "Low"},
    {"569", "Lower"},
    {"580", "M"},
    {"581", "Machine"},
    {"583", "Make"},
    {"585", "Manual"},
    {"586", "Many"},
    {"593", "Meeting"},
    {"594", "Mega"},
    {"595", "Message"},
    {"596", "Meter"},
    {"597", "Meters"},
    {"599", "Mike"},
    {"600", "Miles"},
    {"603", "Minus"},
    {"604", "Minute"},
    {"605", "Minutes"},
    {"606", "Mobile"},
    {"608", "Monday"},
    {"609", "Month"},
    {"611", "Move"},
    {"620", "N"},
    {"621", "Near"},
    {"623", "Net"},
    {"624", "New"},
    {"625", "Next"},
    {"626", "Night"},
    {"627", "No"},
    {"628", "Normal"},
    {"629", "North"},
    {"630", "Not"},
    {"631", "November"},
    {"632", "Now"},
    {"633", "Number"},
    {"650", "O"},
    {"653", "Of"},
    {"654", "Off"},
    {"656", "On"},
    {"657", "Open"},
    {"659", "Operator"},
    {"660", "Or"},
    {"662", "Oscar"},
    {"663", "Other"},
    {"664", "Out"},
    {"665", "Over"},
    {"680", "P"},
    {"681", "P.M."},
    {"682", "Papa"},
    {"683", "Per"},
    {"684", "Percent"},
    {"688", "Plan"},
    {"689", "Please"},
    {"690", "Plus"},
    {"691", "Point"},
    {"694", "Pound"},
    {"695", "Power"},
    {"697", "Preset"},
    {"698", "Press"},
    {"699", "Pressure"},
    {"720", "Q"},
    {"721", "Quebec"},
    {"730", "R"},
    {"731", "Radio"},
    {"733", "Rain"},
    {"735", "Range"},
    {"737", "Ready"},
    {"738", "Receive"},
    {"739", "Receiver"},
    {"743", "Remote"},
    {"745", "Repeat"},
    {"746", "Repeater"},
    {"747", "Reset"},
    {"749", "Right"},
    {"750", "Road"},
    {"751", "Roger"},
    {"752", "Romeo"},
    {"770", "S"},
    {"772", "Saturday"},
    {"774", "Seconds"},
    {"777", "Send"},
    {"778", "Sent"},
    {"781", "Service"},
    {"782", "Set"},
    {"783", "Severe"},
    {"784", "Short"},
    {"788", "Sierra"},
    {"790", "Slow"},
    {"791", "Snow"},
    {"792", "South"},
    {"793", "Speed"},
    {"795", "Star"},
    {"796", "Start"},
    {"797", "Stop"},
    {"798", "Storm"},
    {"799", "Sunday"},
    {"801", "System"},
    {"802", "S(plural)"},
    {"820", "T"},
    {"821", "Tango"},
    {"824", "Temperature"},
    {"826", "Test"},
    {"827", "Than"},
    {"828", "Thank-You"},
    {"829", "That"},
    {"830", "The(short_E)"},
    {"831", "The(long_E)"},
    {"832", "Then"},
    {"833", "This"},
    {"834", "This-is"},
    {"836", "Thunderstorm"},
    {"837", "Thursday"},
    {"838", "Time"},
    {"839", "Timer"},
    {"840", "Today"},
    {"852", "Todays"},
    {"841", "Tomorrow"},
    {"854", "Tone"},
    {"842", "Tonight"},
    {"843", "Tornado"},
    {"845", "Traffic"},
    {"846", "Transmit"},
    {"848", "Try"},
    {"849", "Tuesday"},
    {"850", "Turn"},
    {"851", "Type"},
    {"870", "U"},
    {"871", "Uniform"},
    {"872", "Unit"},
    {"874", "Until"},
    {"875", "Up"},
    {"876", "Use(noun)"},
    {"877", "Use(verb)"},
    {"880", "V"},
    {"882", "Verify"},
    {"883", "Version"},
    {"884", "Victor"},
    {"890", "W"},
    {"891", "Wait"},
    {"892", "Warning"},
    {"893", "Watch"},
    {"894", "Watts"},
    {"896", "Weather"},
    {"897", "Wednesday"},
    {"898", "Week"},
    {"899", "Weekday"},
    {"900", "Welcome"},
    {"902", "West"},
    {"903", "What"},
    {"904", "Whiskey"},
    {"905", "Will"},
    {"906", "Wind"},
    {"907", "Windchill"},
    {"908", "With"},
    {"920", "X"},
    {"921", "X-Ray"},
    {"930", "Y"},
    {"931", "Yankee"},
    {"932", "Year"},
    {"934", "Yes"},
    {"936", "You"},
    {"937", "Your"},
    {"950", "Z"},
    {"951", "Zed"},
    {"952", "Zero"},
    {"953", "Zone"},
    {"954", "Zulu"},
    {"960", "[Pause_1]"},
    {"961", "[Pause_2]"},
    {"962", "[Pause_3]"},
    {"963", "[Pause_4]"},
    {"110", "[Indoor_Temp]"},
    {"111", "[Outdoor_Temp]"},
    {"112", "[Wind_Speed]"},
    {"113", "[Rain_Report]"},
    {"114", "[Wind_Peak]"},
    {"115", "[Hi/Lo_Temp]"},
    {"116", "[Wind_Chill]"},
    {"117", "[Baro_Pressure]"},
    {"118", "[Humidity]"},
    {"150", "[500Ms_Delay]"},
    {"151", "[UF#1_OFF]"},
    {"152", "[UF#1_ON]"},
    {"153", "[UF#1_MON]"},
    {"154", "[UF#2_OFF]"},
    {"155", "[UF#2_ON]"},
    {"156", "[UF#2_MON]"},
    {"157", "[UF#3_OFF]"},
    {"158", "[UF#3_ON]"},
    {"159", "[UF#3_MON]"},
    {"160", "[UF#4_OFF]"},
    {"161", "[UF#4_ON]"},
    {"162", "[UF#4_MON]"},
    {"000", "0"},
    {"001", "1"},
    {"002", "2"},
    {"003", "3"},
    {"004", "4"},
    {"005", "5"},
    {"006", "6"},
    {"007", "7"},
    {"008", "8"},
    {"009", "9"},
    {"010", "10"},
    {"011", "11"},
    {"012", "12"},
    {"013", "13"},
    {"014", "14"},
    {"015", "15"},
    {"016", "16"},
    {"017", "17"},
    {"018", "18"},
    {"019", "19"},
    {"020", "20"},
    {"030", "30"},
    {"040", "40"},
    {"050", "50"},
    {"060", "60"},
    {"070", "70"},
    {"080", "80"},
    {"090", "90"},
};

// The loops below run to kVocabularySize, so a row added or removed must change that number too; a
// mismatch stops the build here instead of dropping rows or reading past the end.
static_assert(sizeof(kVocabulary) / sizeof(kVocabulary[0]) == kVocabularySize);

// One capital letter or one digit. "A" and "7" pass; "10" is too long and "S(plural)" is not a
// bare letter, so the vocabulary gives 26 letters and 10 digits.
bool IsCallLetter(const QString& word)
{
    // Tested before at(0), which needs a text that is not empty.
    if (word.size() != 1)
        return false;
    const QChar c = word.at(0);
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The opening bracket alone marks the pauses, the delay, the weather items and the switch items; a
// new entry of that sort needs it to reach the "Special" list.
bool IsSpecial(const QString& word)
{
    return word.startsWith(QLatin1Char('['));
}

} // namespace

// The table is built by the first caller and kept until the program ends, so the reference stays
// valid and later calls cost nothing. The language makes the building of such a static happen once
// even when several threads arrive together.
const std::array<VoiceWord, kVoiceWordTableSize>& VoiceWordTable()
{
    static const std::array<VoiceWord, kVoiceWordTableSize> table = [] {
        std::array<VoiceWord, kVoiceWordTableSize> t;
        // Fills positions 0 to 342 only. Positions 343 to 348 keep their default, empty code and
        // empty word.
        for (int i = 0; i < kVocabularySize; ++i) {
            t[size_t(i)] = VoiceWord{QString::fromLatin1(kVocabulary[i].code),
                                     QString::fromLatin1(kVocabulary[i].word)};
        }
        return t;
    }();
    return table;
}

// "275" gives "Rpx", while "13" gives nothing, since the code is "013". An empty code matches the
// first of the empty positions, whose word is empty too, so it needs no test of its own.
QString CodeToWord(const QString& code)
{
    for (const VoiceWord& w : VoiceWordTable()) {
        if (w.Code == code)
            return w.Word;
    }
    return {};
}

// The reverse of CodeToWord(): "13" gives "013", and "calm" gives nothing because the entry is
// "Calm". Words spelled alike must differ in the table, as "Use(noun)" and "Use(verb)" do, or only
// the first could be found.
QString WordToCode(const QString& word)
{
    for (const VoiceWord& w : VoiceWordTable()) {
        if (w.Word == word)
            return w.Code;
    }
    return {};
}

QString TrimBlanks(const QString& s)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    // Only the space character is removed; a tab or a line break at either end stays.
    while (start < end && s.at(start) == u' ')
        ++start;
    // In a text of blanks alone the first loop has already brought start up to end, so this one
    // does not run and the result is empty.
    while (end > start && s.at(end - 1) == u' ')
        --end;
    // For " Go " start is 1 and end is 3, so the two characters from position 1 are taken.
    return s.mid(start, end - start);
}

// Undoes the toInt() of BuildVoiceVocabulary(): 0 gives "000" and 13 gives "013". Three is the
// least width and not a limit, so 1234 would come out with four digits.
QString CodeOfValue(int value)
{
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

// Makes new lists at each call, in one pass over the table, so the three share its order. An entry
// is in allWords and at most in one of the others, as a single letter or digit cannot begin with a
// bracket and hold a name.
VoiceLists BuildVoiceVocabulary()
{
    VoiceLists lists;
    const auto& table = VoiceWordTable();
    // Stops at kVocabularySize and not at the table's size: the six empty positions would become
    // blank items of value 0, the value that already belongs to code "000".
    for (int i = 0; i < kVocabularySize; ++i) {
        const VoiceWord& w = table[size_t(i)];
        // toInt() reads in base ten whatever the leading zeros, so "013" is 13 and not an octal
        // number. CodeOfValue() gets the code back from the value.
        const PickItem item{w.Word, w.Code.toInt()};
        lists.allWords << item;
        if (IsCallLetter(w.Word))
            lists.callLetters << item;
        if (IsSpecial(w.Word))
            lists.special << item;
    }
    return lists;
}

} // namespace rpx
