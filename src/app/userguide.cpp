#include "userguide.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QVariant>
#include <QVBoxLayout>

// The guide is compiled into a static library; make sure it is registered.
static void EnsureGuide()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(guide);
        return true;
    }();
    (void)done;
}

namespace rpx {

UserGuide::UserGuide(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("RPX-410 User Guide"));
    // Read-only text with a caret: a screen reader reads it line by line with the arrows, and
    // from the caret on with Say All. Links in the guide are read as text; nothing is fetched.
    text = new QTextEdit;
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // The guide's own words are text, never markup: "<date time>" is a placeholder to read,
    // not an HTML tag (taken for one, it would swallow the rest of the guide).
    text->document()->setMarkdown(
        Markdown(), QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                    QTextDocument::MarkdownNoHTML));
    text->setAccessibleName(QStringLiteral("User guide"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    // As wide as about 90 characters and as tall as 35 lines of the font in use.
    resize(text->fontMetrics().averageCharWidth() * 90, text->fontMetrics().height() * 35);
}

QString UserGuide::Markdown()
{
    EnsureGuide();
    QFile file(QStringLiteral(":/docs/user-guide.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The user guide is missing from this build.");
    return QString::fromUtf8(file.readAll());
}

void UserGuide::showSection(const QString& heading)
{
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0 && b.text().trimmed() == heading) {
            // The caret on the heading, and the heading at the top of the view (once the view
            // has its size, when it is shown).
            text->setTextCursor(QTextCursor(b));
            sectionStart_ = b.position();
            ScrollToSection();
            return;
        }
    }
    text->setTextCursor(QTextCursor(text->document()));
    sectionStart_ = 0;
    ScrollToSection();
}

void UserGuide::ScrollToSection()
{
    const QTextBlock b = text->document()->findBlock(sectionStart_);
    if (!b.isValid())
        return;
    const qreal top = text->document()->documentLayout()->blockBoundingRect(b).top();
    text->verticalScrollBar()->setValue(int(top));
}

void UserGuide::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The view has its size now; the layout of the text follows it.
    ScrollToSection();
}

QString UserGuide::currentSection() const
{
    for (QTextBlock b = text->textCursor().block(); b.isValid(); b = b.previous()) {
        if (b.blockFormat().headingLevel() > 0)
            return b.text().trimmed();
    }
    return {};
}

QString UserGuide::SectionFor(const QWidget* window)
{
    // A window names its section (the window table's, or its own where it shows several
    // things: a check or a comparison).
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (const QVariant own = w->property(kGuideSection); own.isValid())
            return own.toString();
        if (w->isWindow())
            break;
    }
    return QStringLiteral("The main window");
}

} // namespace rpx
