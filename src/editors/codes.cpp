#include "codes.h"

#include "config/changes.h"
#include "config/configuration.h"
#include "editors/keypadrules.h"
#include "widgets/clickablelabel.h"
#include "widgets/parts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace rpx {

namespace {
// The code the window's row i (0 to 7) shows.
const Field& CodeField(int i)
{
    // Rows count from 0 and field numbers from 1: row 0 shows control code 1, row 7 control code
    // 8.
    return FieldOf(FieldKind::ControlCode, i + 1);
}

} // namespace

Codes::Codes(const Configuration& config, ConfigurationChanges& changes, KeypadService& keypad,
             QWidget* parent)
    : EditorWindow(WindowKind::Codes, parent), config_(config), changes_(changes), keypad_(keypad)
{
    auto* codesFrame = new QGroupBox(QStringLiteral(" Control Codes "));
    auto* grid = new QGridLayout(codesFrame);
    for (int i = 0; i < 8; ++i) {
        codeCaptions[size_t(i)] =
            new QLabel(QString::fromLatin1(CodeField(i).caption) + QLatin1Char(' '));
        codeCells[size_t(i)] = new ClickableLabel;
        codeCells[size_t(i)]->setObjectName(QStringLiteral("codeCells%1").arg(i));
        codeCells[size_t(i)]->setAccessibleName(FieldCaption(CodeField(i)));
        connect(codeCells[size_t(i)], &ClickableLabel::clicked, this,
                [this, i] { onCodeClicked(i); });
        grid->addWidget(codeCaptions[size_t(i)], i, 0);
        grid->addWidget(codeCells[size_t(i)], i, 1);
    }
    auto* unlockFrame = new QGroupBox(
        QStringLiteral(" %1 ").arg(QLatin1String(FieldOf(FieldKind::UnlockNumber).caption)));
    unlockCell = new ClickableLabel;
    unlockCell->setObjectName(QStringLiteral("unlockCell"));
    unlockCell->setAccessibleName(FieldCaption(FieldOf(FieldKind::UnlockNumber)));
    connect(unlockCell, &ClickableLabel::clicked, this, &Codes::onUnlockClicked);
    (new QVBoxLayout(unlockFrame))->addWidget(unlockCell);
    contents()->addWidget(codesFrame);
    contents()->addWidget(unlockFrame);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{unlockCell, "unlockCell"}});
    NameParts(codeCaptions, "codeCaptions");
    NameParts(codeCells, "codeCells");
}

QString Codes::CodeHeading(int index)
{
    // The bound is the number of control code fields, not the eight rows shown here; an index
    // outside it gives an empty heading.
    if (index < 0 || index >= FieldCount(FieldKind::ControlCode))
        return {};
    return QString::fromLatin1(FieldOf(FieldKind::ControlCode, index + 1).keypad.heading);
}

void Codes::GetCodes()
{
    // Every cell shows what is stored, even a value the editor would not produce itself (from
    // a hand-edited file), so nothing from an earlier configuration can remain on screen.
    unlockCell->setValue(config_.value(FieldKind::UnlockNumber));
    for (int i = 0; i < 8; ++i)
        codeCells[size_t(i)]->setValue(config_.value(FieldKind::ControlCode, i + 1));
}

void Codes::SaveCodes()
{
    QList<EntryValue> values;
    // The unlock number needs exactly high characters, while a code below may be shorter or empty.
    // A cell that fails its test is left out of the list: its stored value stays and the other
    // cells still go in.
    if (unlockCell->text().size() == FieldOf(FieldKind::UnlockNumber).high)
        values << ValueFor(FieldKind::UnlockNumber, 1, unlockCell->text());
    for (int i = 0; i < 8; ++i) {
        if (codeCells[size_t(i)]->text().size() <= CodeField(i).high)
            values << ValueFor(FieldKind::ControlCode, i + 1, codeCells[size_t(i)]->text());
    }
    changes_.change(values);
}

void Codes::onCodeClicked(int index)
{
    if (index < 0 || index > 7)
        return;
    ClickableLabel* cell = codeCells[size_t(index)];
    // Cancel in DialogKeypad returns the opening text, so a cancelled edit also passes through
    // here and saves what the cell already showed.
    cell->setValue(EditOnKeypad(keypad_, CodeField(index), cell->text()));
    SaveCodes();
}

void Codes::onUnlockClicked()
{
    unlockCell->setValue(
        EditOnKeypad(keypad_, FieldOf(FieldKind::UnlockNumber), unlockCell->text()));
    SaveCodes();
}

void Codes::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: show what is stored.
    if (!event->spontaneous())
        GetCodes();
    EditorWindow::showEvent(event);
}

} // namespace rpx
