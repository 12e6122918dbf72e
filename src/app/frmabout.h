#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace rpx {

// The About box: title, version and the editor's identification, with a year line that is
// rebuilt every time the box is shown.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QLabel* versionLabel;
    QLabel* yearsLabel;
    QPushButton* okButton;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace rpx
