#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace rpx {

// The About box: title, version and the editor's identification, with a year line that is
// rebuilt every time the box is shown.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    QLabel* versionLabel;  // the program's version
    QLabel* yearsLabel;    // "RPX-410 Editor, 2024-<this year>"
    QPushButton* okButton; // closes the box

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace rpx
