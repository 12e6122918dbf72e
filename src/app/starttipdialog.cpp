/*
 * Builds the whole start-up tip in the constructor: a picture beside a heading and the help text
 * looked up for this window kind, above an OK button that closes the dialog as accepted.
 */
#include "starttipdialog.h"

#include "widgets/parts.h"
#include "widgets/pictures.h"
#include "widgets/windowtitle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rpx {

StartTipDialog::StartTipDialog(QWidget* parent) : QDialog(parent)
{
    TakeWindowEntry(this, WindowKind::StartTip);
    setModal(true);
    auto* picture = new QLabel;
    picture->setPixmap(Picture(WindowOf(WindowKind::Setup).picture).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    auto* heading = new QLabel(QStringLiteral("RPX-410 Editor Getting Started..."));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // Scaled from the font in use, so a 10-point label gives a 12-point heading.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);
    tipText = new QLabel;
    tipText->setObjectName(QStringLiteral("tipText"));
    tipText->setFont(QFont(QStringLiteral("Arial")));
    tipText->setWordWrap(true);
    tipText->setMinimumWidth(380);
    tipText->setText(HelpText(WindowKind::StartTip));
    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(heading);
    // The stretch gives spare height to the tip, so the heading stays at the top beside the
    // picture.
    text->addWidget(tipText, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    auto* layout = new QVBoxLayout(this);
    // Joining the layouts to the dialog's own makes it the parent of the widgets created above
    // without one, so it deletes them.
    layout->addLayout(body);
    layout->addLayout(buttons);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{tipText, "tipText"}, {okButton, "okButton"}});
}

} // namespace rpx
