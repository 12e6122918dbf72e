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
    QLabel* tipText;       // how to get started
    QPushButton* okButton; // closes the tip
};

} // namespace rpx
