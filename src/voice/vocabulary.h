#pragma once

#include "base/pickitem.h"

#include <array>
#include <QList>
#include <QString>

namespace rpx {

// One entry of the controller's voice vocabulary: a three-digit code and the word shown.
struct VoiceWord {
    QString Code;
    QString Word;
};

inline constexpr int kVocabularySize = 343;
inline constexpr int kVoiceWordTableSize = 349; // the last six positions stay empty

// The vocabulary in list order (positions 0 to 342), then six empty positions.
const std::array<VoiceWord, kVoiceWordTableSize>& VoiceWordTable();

// The word of a code and the code of a word: exact, whole-text, case-sensitive; the empty
// text when there is none.
QString CodeToWord(const QString& code);
QString WordToCode(const QString& word);

// The three pick lists of the word construction dialog, in vocabulary order; item values are
// the codes' numeric values.
struct VoiceLists {
    QList<PickItem> allWords;    // "All Words": every entry
    QList<PickItem> callLetters; // "Call Letters": A to Z, then 0 to 9
    QList<PickItem> special;     // "Special": the bracketed entries
};
VoiceLists BuildVoiceVocabulary();

// text without the blanks (only blanks) at both ends; message texts separate words by blanks.
QString TrimBlanks(const QString& s);

// The code of an item value: three digits with leading zeros (13 gives "013").
QString CodeOfValue(int value);

} // namespace rpx
