#include "editorwindow.h"

#include "widgets/announce.h"
#include "widgets/fitting.h"
#include "widgets/parts.h"
#include "widgets/pictures.h"
#include "widgets/windowtitle.h"

#include <algorithm>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace rpx {

EditorWindow::EditorWindow(WindowKind kind, QWidget* parent) : QDialog(parent)
{
    TakeWindowEntry(this, kind);
    setModal(true);
    helpText = new QTextEdit;
    helpText->setReadOnly(true);
    helpText->setFont(QFont(QStringLiteral("Arial")));
    helpText->setAccessibleName(QStringLiteral("Help"));
    // Read as the window's description; Tab goes straight to the window's own controls.
    helpText->setFocusPolicy(Qt::NoFocus);
    // Three lines of the font in use at least, whatever its size (it scrolls, and the guide
    // holds it too), so that every window fits the screen at large text sizes; the window
    // gives it more when there is room.
    helpText->setMinimumHeight(helpText->fontMetrics().lineSpacing() * 3 +
                               2 * helpText->frameWidth() + 8);
    picture = new QLabel;
    picture->setPixmap(Picture(WindowOf(kind).picture).pixmap(40, 40));
    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] { onOkClicked(); });
    // Shift+F1 (the platform's key for help on what is in front of the owner) reads the help.
    auto* helpKey = new QShortcut(QKeySequence::WhatsThis, this);
    connect(helpKey, &QShortcut::activated, this, &EditorWindow::readHelp);
    // Another window (a dialog of its own, the keypad) took the keyboard: the help is not said
    // again when the keyboard comes back.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (!focused || !isVisible())
            return;
        if (focused == windowHandle())
            hadKeyboard_ = true;
        else if (hadKeyboard_ && !accessibleDescription().isEmpty())
            setAccessibleDescription(QString());
    });

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(picture);
    bottom->addStretch();
    bottom->addWidget(okButton);

    // The help and the window's own contents scroll when the screen is too small for them (large
    // text on a small screen); OK stays in view below them.
    scrolled_ = new QWidget;
    auto* scrolledLayout = new QVBoxLayout(scrolled_);
    scrolledLayout->setContentsMargins(0, 0, 0, 0);
    contents_ = new QVBoxLayout;
    scrolledLayout->addWidget(helpText);
    scrolledLayout->addLayout(contents_, 1);
    auto* layout = new QVBoxLayout(this);
    scrollArea_ = new ContentScrollArea(scrolled_);
    layout->addWidget(scrollArea_, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);
    setHelp(HelpPaneText(kind), WindowPurpose(kind));
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{helpText, "helpText"}, {picture, "picture"}, {okButton, "okButton"}});
}

void EditorWindow::KeepRoomForWrappedText()
{
    QLayout* l = scrolled_->layout();
    if (!l || !l->hasHeightForWidth())
        return;
    const QSize least = l->totalMinimumSize();
    const int needed = std::max(least.height(), l->minimumHeightForWidth(least.width()));
    if (scrolled_->minimumHeight() != needed)
        scrolled_->setMinimumHeight(needed);
}

void EditorWindow::setVisible(bool visible)
{
    // The window's own contents came after the scroll area was laid out: its size hint is
    // asked again before the window takes its size and Qt centres it on that size (the fit as
    // it is shown keeps the place).
    if (visible && !isVisible()) {
        scrolled_->layout()->invalidate();
        KeepRoomForWrappedText();
        scrollArea_->refreshSizeHint();
    }
    QDialog::setVisible(visible);
}

void EditorWindow::showEvent(QShowEvent* event)
{
    KeepRoomForWrappedText();
    if (!event->spontaneous())
        FitIntoScreen(this);
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // restored from the minimized state: focus stays where it was
    // The help is said as the window opens, as its description; once the window has handed
    // the keyboard to a dialog of its own (the keypad, the word dialog) it is gone, so that the
    // window is not read out again each time the keyboard comes back.
    setAccessibleDescription(spokenDescription());
    // Where the help is, said by the first window of the editor to open: once heard, the
    // same words in every other window are noise.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        owner->setProperty(kHelpKeysTold, true);
    hadKeyboard_ = false;
    // The window's own controls come after OK in the focus chain (they are made after it):
    // OK goes to the end.
    QWidget* last = nullptr;
    QWidget* first = nullptr;
    QWidget* firstCell = nullptr;
    for (QWidget* w = okButton->nextInFocusChain(); w != okButton; w = w->nextInFocusChain()) {
        if (w == helpText || !isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) ||
            !w->isVisibleTo(this))
            continue;
        last = w;
        if (!first)
            first = w;
        if (!firstCell && w->inherits("rpx::ClickableLabel"))
            firstCell = w;
    }
    if (last)
        setTabOrder(last, okButton);
    if (QWidget* start = firstCell ? firstCell : first)
        start->setFocus(Qt::OtherFocusReason);
}

void EditorWindow::setHelp(const QString& help, const QString& purpose)
{
    helpText->setPlainText(help);
    purpose_ = purpose;
}

QString EditorWindow::spokenDescription() const
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner->property(kHelpKeysTold).toBool())
        return purpose_;
    return purpose_ + QStringLiteral(" Help: Shift+F1; guide: F1.");
}

void EditorWindow::readHelp()
{
    Announce(helpText->toPlainText());
}

void EditorWindow::onOkClicked()
{
    accept();
}

} // namespace rpx
