#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace rpx {

// The start-up tip: how to get started.
class frmTip : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(QWidget* parent = nullptr);
    QLabel* tipText;
    QPushButton* okButton;
};

} // namespace rpx
