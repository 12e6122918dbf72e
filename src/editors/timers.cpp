/*
 * Shows eight timer values in clickable cells and edits them one at a time on the keypad. The
 * constructor builds the cells empty of stored values; showEvent fills them from the configuration
 * through ShowTimers. A click sends the cell's text through EditOnKeypad, puts the result back in
 * the cell and calls SaveTimers, which passes all the cells to the change object. Between showing
 * and saving, the cells' own text is the working copy.
 */
#include "timers.h"

#include "config/changes.h"
#include "config/configuration.h"
#include "editors/keypadrules.h"
#include "widgets/clickablelabel.h"
#include "widgets/parts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>

namespace rpx {

namespace {
// The timers of the window's long row i (0 to 5) and short row i (0 to 1).
const Field& LongField(int i)
{
    // Rows count from 0 but the catalogue numbers its timers from 1, so row 0 is timer 1.
    return FieldOf(FieldKind::LongTimer, i + 1);
}
const Field& ShortField(int i)
{
    return FieldOf(FieldKind::ShortTimer, i + 1);
}
} // namespace

Timers::Timers(const Configuration& config, ConfigurationChanges& changes, KeypadService& keypad,
               QWidget* parent)
    : EditorWindow(WindowKind::Timers, parent), config_(config), changes_(changes), keypad_(keypad)
{
    auto* longFrame = new QGroupBox(QStringLiteral(" Long Timers (Seconds) "));
    // The grid is installed on the frame, so the captions and cells added to it become the frame's
    // children and are deleted with it.
    auto* longGrid = new QGridLayout(longFrame);
    for (int i = 0; i < 6; ++i) {
        longCaptions[size_t(i)] = new QLabel(QString::fromLatin1(LongField(i).caption));
        longCells[size_t(i)] = new ClickableLabel;
        longCells[size_t(i)]->setAccessibleName(FieldCaption(LongField(i)) +
                                                QStringLiteral(", seconds"));
        // The row is captured by value, so each cell keeps its own index after the loop has moved
        // on.
        connect(longCells[size_t(i)], &ClickableLabel::clicked, this,
                [this, i] { onLongTimerClicked(i); });
        longGrid->addWidget(longCaptions[size_t(i)], i, 0);
        longGrid->addWidget(longCells[size_t(i)], i, 1);
    }
    auto* shortFrame = new QGroupBox(QStringLiteral(" Short Timers (Tenths Of Second) "));
    auto* shortGrid = new QGridLayout(shortFrame);
    for (int i = 0; i < 2; ++i) {
        shortCaptions[size_t(i)] = new QLabel(QString::fromLatin1(ShortField(i).caption));
        shortCells[size_t(i)] = new ClickableLabel;
        shortCells[size_t(i)]->setAccessibleName(FieldCaption(ShortField(i)) +
                                                 QStringLiteral(", tenths of a second"));
        connect(shortCells[size_t(i)], &ClickableLabel::clicked, this,
                [this, i] { onShortTimerClicked(i); });
        shortGrid->addWidget(shortCaptions[size_t(i)], i, 0);
        shortGrid->addWidget(shortCells[size_t(i)], i, 1);
    }
    contents()->addWidget(longFrame);
    contents()->addWidget(shortFrame);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts(longCaptions, "longCaptions");
    NameParts(longCells, "longCells");
    NameParts(shortCaptions, "shortCaptions");
    NameParts(shortCells, "shortCells");
}

// Heading 11, for example, is ShortField(1), the second short timer. The gap from 6 to 9, like any
// other number, gives an empty text.
QString Timers::TimersHeading(int sel)
{
    // 0 to 5: the long timers; 10 and 11: the short ones.
    if (sel >= 0 && sel <= 5)
        return QString::fromLatin1(LongField(sel).keypad.heading);
    if (sel == 10 || sel == 11)
        return QString::fromLatin1(ShortField(sel - 10).keypad.heading);
    return {};
}

void Timers::ShowTimers()
{
    for (int i = 0; i < 6; ++i)
        longCells[size_t(i)]->setValue(config_.value(FieldKind::LongTimer, i + 1));
    for (int i = 0; i < 2; ++i)
        shortCells[size_t(i)]->setValue(config_.value(FieldKind::ShortTimer, i + 1));
}

// Reads the cells, not the configuration, so ShowTimers must have filled them first. All eight
// values go in one change call, even when a single cell was edited.
void Timers::SaveTimers()
{
    QList<EntryValue> values;
    for (int i = 0; i < 6; ++i)
        values << ValueFor(FieldKind::LongTimer, i + 1, longCells[size_t(i)]->text());
    for (int i = 0; i < 2; ++i)
        values << ValueFor(FieldKind::ShortTimer, i + 1, shortCells[size_t(i)]->text());
    changes_.change(values);
}

// After Cancel the keypad returns the text it was given, so the cell is rewritten unchanged and
// SaveTimers still runs. The index check comes first because the index goes straight into the
// array.
void Timers::onLongTimerClicked(int index)
{
    if (index < 0 || index > 5)
        return;
    ClickableLabel* cell = longCells[size_t(index)];
    cell->setValue(EditOnKeypad(keypad_, LongField(index), cell->text()));
    SaveTimers();
}

void Timers::onShortTimerClicked(int index)
{
    if (index < 0 || index > 1)
        return;
    ClickableLabel* cell = shortCells[size_t(index)];
    cell->setValue(EditOnKeypad(keypad_, ShortField(index), cell->text()));
    SaveTimers();
}

void Timers::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: show what is stored.
    if (!event->spontaneous())
        ShowTimers();
    EditorWindow::showEvent(event);
}

} // namespace rpx
