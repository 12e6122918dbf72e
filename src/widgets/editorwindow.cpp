#include "editorwindow.h"

#include "widgets/pictures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace rpx {

EditorWindow::EditorWindow(const QString& title, int picture, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    Text1 = new QTextEdit;
    Text1->setReadOnly(true);
    Text1->setFont(QFont(QStringLiteral("Arial")));
    Text1->setFixedHeight(120);
    Image1 = new QLabel;
    Image1->setPixmap(ButtonPicture(picture).pixmap(40, 40));
    cmdOk = new QPushButton(QStringLiteral("OK"));
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addStretch();
    bottom->addWidget(cmdOk);

    contents_ = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1);
    layout->addLayout(contents_, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);
}

void EditorWindow::cmdOk_Click()
{
    accept();
}

} // namespace rpx
