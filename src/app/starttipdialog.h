#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace rpx {

// The start-up tip: how to get started.
class StartTipDialog : public QDialog {
    Q_OBJECT
public:
    explicit StartTipDialog(QWidget* parent = nullptr);

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QLabel* tipText;       // how to get started
    QPushButton* okButton; // closes the tip
};

} // namespace rpx
