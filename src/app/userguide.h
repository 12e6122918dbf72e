#pragma once

#include "widgets/windowtable.h"

#include <QDialog>
#include <QString>

class QTextEdit;
class QWidget;

namespace rpx {

// The property a window sets to the guide section that tells of it, where its class alone

// The user guide inside the program (docs/user-guide.md, built in), opened by F1 in any window
// or by Help, User Guide, at the section of the window in use.
class UserGuide : public QDialog {
    Q_OBJECT
public:
    explicit UserGuide(QWidget* parent = nullptr);

    QTextEdit* text; // the guide, rendered from its Markdown: read-only, with a caret

    // Shows the section whose heading is exactly heading (the top when there is none).
    void showSection(const QString& heading);
    // The heading of the section being read (the last heading at or above the cursor).
    [[nodiscard]] QString currentSection() const;

    // The section of the guide that tells of window: its kGuideSection property, else its
    // class ("Timers" for the Timers window); the main window's for any other.
    static QString SectionFor(const QWidget* window);
    // The guide's Markdown, as built into the program.
    static QString Markdown();

protected:
    // The section's heading at the top, once the view has its size (the keyboard starts in
    // the text, the first control).
    void showEvent(QShowEvent* event) override;

private:
    int sectionStart_ = 0; // where the section shown starts in the text
    // The section's heading at the top of the view.
    void ScrollToSection();
};

} // namespace rpx
