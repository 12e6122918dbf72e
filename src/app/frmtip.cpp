/*
 * Builds a modal tip dialog: a picture beside a bold heading and a word-wrapped text, with OK
 * below. The constructor puts no text in the tip label.
 */
#include "frmtip.h"

#include "widgets/pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rpx {

frmTip::frmTip(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Program Start Tip"));
    setModal(true);
    auto* picture = new QLabel;
    picture->setPixmap(ButtonPicture(1).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    auto* heading = new QLabel(QStringLiteral("RPX-410 Editor Getting Started..."));
    // font() gives a copy, so the changes count only once setFont hands it back; a 10 point font
    // becomes 12.
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);
    lblTipText = new QLabel;
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setFont(QFont(QStringLiteral("Arial")));
    lblTipText->setWordWrap(true);
    lblTipText->setMinimumWidth(380);
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(heading);
    // The stretch gives spare height to the tip text, not the heading.
    text->addWidget(lblTipText, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    // Installed on the dialog, this layout makes it the parent of the widgets created above
    // without one, so they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
}

} // namespace rpx
