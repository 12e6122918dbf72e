#include "editorwindow.h"

#include "widgets/pictures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace rpx {

EditorWindow::EditorWindow(const QString& title, int pictureNumber, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    helpText = new QTextEdit;
    helpText->setReadOnly(true);
    helpText->setFont(QFont(QStringLiteral("Arial")));
    helpText->setAccessibleName(QStringLiteral("Help"));
    // Six lines of the font in use, whatever its size; the window may give it more.
    helpText->setMinimumHeight(helpText->fontMetrics().lineSpacing() * 6 +
                               2 * helpText->frameWidth() + 8);
    picture = new QLabel;
    picture->setPixmap(ButtonPicture(pictureNumber).pixmap(40, 40));
    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] { onOkClicked(); });

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(picture);
    bottom->addStretch();
    bottom->addWidget(okButton);

    contents_ = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(helpText);
    layout->addLayout(contents_, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);
}

void EditorWindow::onOkClicked()
{
    accept();
}

} // namespace rpx
