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
    // The version it names.
    void setVersion(const QString& version);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QLabel* versionLabel;  // the program's version
    QLabel* yearsLabel;    // "RPX-410 Editor, 2024-<this year>"
    QPushButton* okButton; // closes the box
};

} // namespace rpx
