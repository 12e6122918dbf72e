/*
 * Lays out the About box once in the constructor and leaves two labels empty: the version text
 * arrives through setVersion, which the caller runs after construction, and the year line is
 * filled at each show.
 */
#include "aboutdialog.h"

#include "widgets/parts.h"
#include "widgets/pictures.h"
#include "widgets/windowtitle.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace rpx {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    TakeWindowEntry(this, WindowKind::About);
    setModal(true);
    auto* picture = new QLabel;
    picture->setPixmap(Picture(kProgramPicture).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    auto* title = new QLabel(QStringLiteral("RPX-410 Repeater Controller Editor"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Scales the inherited size, so a 10 point font gives a 13 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    versionLabel = new QLabel;
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    yearsLabel = new QLabel;
    auto* identification =
        new QLabel(QStringLiteral("Configuration editor for the RPX-410 repeater controller\n"
                                  "and the LK-410 interface module."));
    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept); // hides; the box stays

    // The labels and button are created without a parent; adding them to this dialog's layout
    // makes the dialog own and delete them.
    auto* grid = new QGridLayout(this);
    grid->addWidget(picture, 0, 0, 4, 1);
    grid->addWidget(title, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Version:")), 1, 1);
    grid->addWidget(versionLabel, 1, 2);
    grid->addWidget(identification, 2, 1, 1, 2);
    grid->addWidget(yearsLabel, 3, 1, 1, 2);
    grid->addWidget(okButton, 4, 2, Qt::AlignRight);
    // Spare width goes to the value column, which keeps "Version:" close to its number.
    grid->setColumnStretch(2, 1);
    // Each control by its member's name: the tests and assistive tools find them so.
    NameParts({{versionLabel, "versionLabel"}, {yearsLabel, "yearsLabel"}, {okButton, "okButton"}});
}

void AboutDialog::setVersion(const QString& version)
{
    versionLabel->setText(version);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    // Set before the base handler runs; a clock in 2026 gives "2024-2026", and a kept dialog
    // follows a change of year at its next show.
    yearsLabel->setText(QStringLiteral("RPX-410 Editor, 2024-%1").arg(QDate::currentDate().year()));
    QDialog::showEvent(event);
}

} // namespace rpx
