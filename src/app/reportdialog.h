#pragma once

#include <functional>
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace rpx {

struct Difference;

struct Finding;

// A list of lines to read: the findings of the configuration check (before an upload with
// "Upload Anyway" and "Cancel"), or the differences between two configurations. A finding
// double-clicked closes the list and names the window that edits its field.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(const QString& title, QWidget* parent = nullptr);

    // Shows findings: level, field and sentence.
    void showFindings(const QList<Finding>& findings);
    // Shows differences in three columns with headers: Field, Before, After.
    void showDifferences(const QList<Difference>& differences, const QString& emptyText);
    // Turns the buttons into "Upload Anyway" and "Cancel"; Cancel is the default when
    // cancelFirst.
    void askToUpload(bool cancelFirst);
    // Puts text above the heading the list has (what was compared with what), when the list
    // shows anything.
    void headWith(const QString& text);

    QPushButton* uploadButton = nullptr; // "Upload Anyway" (only before an upload)

    // The window key ("Codes", "Timers", ...) of the finding double-clicked, or empty.
    [[nodiscard]] QString chosenWindow() const { return chosenWindow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> openCurrent_; // opens the current finding's window, if it has one
    QDialogButtonBox* buttons_;
    QString chosenWindow_;

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QLabel* heading;          // what the list is
    QTreeWidget* list;        // the findings or the lines
    QPushButton* closeButton; // "Close", or "Cancel" before an upload
};

} // namespace rpx
