#pragma once

#include "upload/history.h"

#include <functional>
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace rpx {

// "Upload History...": the uploads that completed, newest first; the one chosen can be
// compared with the configuration being edited or opened as a new configuration.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, Open };

    explicit HistoryDialog(QWidget* parent = nullptr);

    // Lists the records (newest first), then the record files that cannot be read.
    void showRecords(const UploadHistory& history);
    // Whether a record may be opened as a new configuration now (not while the serial line is
    // in use: an upload sends the configuration as it was when it began).
    void setOpenAllowed(bool allowed);

    // Compare With Current, for the record at this index, while the window stays open behind
    // the comparison.
    std::function<void(int record)> compare;

    // What the user chose, and for which record (an index into the records shown).
    [[nodiscard]] Choice choice() const { return choice_; }
    [[nodiscard]] int chosenRecord() const { return chosen_; }

private:
    // The record row that is current and can be compared or opened, or -1.
    [[nodiscard]] int currentRecord() const;
    Choice choice_ = Choice::None;
    int chosen_ = -1;
    // Enables Compare and Open for the record row that is current.
    void refreshButtons();
    bool openAllowed_ = true;
    int records_ = 0;    // rows that are records; the unreadable ones follow
    QList<bool> failed_; // per record row: a failed attempt

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QLabel* heading;            // how many uploads are recorded, and where
    QTreeWidget* list;          // time, device, file
    QPushButton* compareButton; // "Compare With Current"
    QPushButton* openButton;    // "Open As New Configuration"
    QPushButton* closeButton;   // "Close"
    QLabel* unusableNote;       // why Compare or Open cannot be used for the record chosen
};

} // namespace rpx
