#include "accessibility.h"

#include "widgets/announce.h"

#include <cmath>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>
#include <utility>

namespace rpx {

namespace {

// A control whose text a screen reader reads: read-only text over a string the control gives
// each time (its current choice, its status).
class ShownText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ShownText(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    virtual QString shown() const = 0;

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString s = shown();
        if (start < 0 || start > s.size())
            return {};
        if (end < 0 || end > s.size())
            end = int(s.size());
        return end > start ? s.mid(start, end - start) : QString();
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        (void)offset;
        return {};
    }
};

// A combo box as a screen reader should meet it: named by what it is for; its current choice
// is its value and its text; its list and, where it may be typed in, its text field are its
// children; it opens with the "show menu" action.
class ComboAccessible : public ShownText {
public:
    using ShownText::text;
    explicit ComboAccessible(QComboBox* combo) : ShownText(combo, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
    QString shown() const override
    {
        return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return combo()->accessibleName();
        case QAccessible::Value:
            return shown();
        default:
            return ShownText::text(t);
        }
    }
    int childCount() const override { return combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return combo()->isEditable() ? child(1) : nullptr;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.hasPopup = true;
        s.expanded = combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = combo()->isEditable();
        s.readOnly = !combo()->isEditable();
        return s;
    }
    QStringList actionNames() const override
    {
        // Its own actions and the widget's (taking the focus).
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == showMenuAction() ? QStringList{QStringLiteral("Alt+Down")} : QStringList{};
    }
};

// A text shown for reading, readable as text: the status bar's named by itself, an entry by
// what it is.
class ReadOutAccessible : public ShownText {
public:
    using ShownText::text;
    explicit ReadOutAccessible(ReadOutLabel* label)
        : ShownText(label, label->kind() == ReadOutLabel::Kind::Status ? QAccessible::StatusBar
                                                                       : QAccessible::StaticText)
    {
    }
    ReadOutLabel* label() const { return static_cast<ReadOutLabel*>(widget()); }
    QString shown() const override { return label()->text(); }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (label()->kind() == ReadOutLabel::Kind::Entry || shown().trimmed().isEmpty())
                return label()->what();
            return shown().trimmed();
        case QAccessible::Value:
            return shown();
        case QAccessible::Description:
            return label()->what();
        default:
            return ShownText::text(t);
        }
    }
};

// A note as a paragraph of text: read, never taken for a label.
class NoteAccessible : public QAccessibleWidget {
public:
    explicit NoteAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Paragraph) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("rpx::NoteLabel"))
        return new NoteAccessible(static_cast<QLabel*>(object));
    // A message box's text is what the box says: it is the box's description, and Orca reads
    // it from there. Read again as a loose label it would be said twice.
    if (className == QLatin1String("QLabel") &&
        (object->objectName() == QLatin1String("qt_msgbox_label") ||
         object->objectName() == QLatin1String("qt_msgbox_informativelabel")))
        return new NoteAccessible(static_cast<QLabel*>(object));
    if (className == QLatin1String("rpx::LabelledComboBox"))
        return new ComboAccessible(static_cast<QComboBox*>(object));
    if (className == QLatin1String("rpx::ReadOutLabel"))
        return new ReadOutAccessible(static_cast<ReadOutLabel*>(object));
    return nullptr;
}

// A control's least height for a line of its font: the line, a frame of 2 px and a margin
// of 3 px above and below (the text field of a combo box that can be typed in sits inside the
// frame with its own margin).
int TallEnough(const QFontMetrics& metrics)
{
    return metrics.height() + 10;
}

// Tells a screen reader that the text it reads of object changed from before to now.
void TellTextChanged(QObject* object, const QString& before, const QString& now)
{
    if (before == now)
        return;
    QAccessibleTextUpdateEvent update(object, 0, before, now);
    QAccessible::updateAccessibility(&update);
}

// A row of a list as a screen reader hears it: its columns' texts, the empty ones left out.
QString SpokenRow(const QTreeWidgetItem& item)
{
    QStringList texts;
    for (int c = 0; c < item.columnCount(); ++c) {
        if (const QString t = item.text(c).simplified(); !t.isEmpty())
            texts << t;
    }
    return texts.join(QStringLiteral(", "));
}

// Reads a summary window's summary and rows out (ReadSummaryAndRows).
class SummaryReader : public QObject {
public:
    SummaryReader(QWidget* window, QLabel* summary, QTreeWidget* list)
        : QObject(window), window_(window), summary_(summary), list_(list)
    {
        window->installEventFilter(this);
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->setAccessibleDescription(summary_->text().simplified());
            if (!list_->currentItem() && list_->topLevelItemCount() > 0)
                list_->setCurrentItem(list_->topLevelItem(0));
        } else if (watched == list_ && event->type() == QEvent::FocusIn) {
            if (QTreeWidgetItem* item = list_->currentItem())
                Announce(SpokenRow(*item));
        }
        return false;
    }

private:
    QWidget* window_;
    QLabel* summary_;
    QTreeWidget* list_;
};

} // namespace

void ReadSummaryAndRows(QWidget* window, QLabel* summary, QTreeWidget* list)
{
    new SummaryReader(window, summary, list);
}

double Contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(double(c.redF())) + 0.7152 * channel(double(c.greenF())) +
               0.0722 * channel(double(c.blueF()));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void MakeDisabledTextReadable()
{
    constexpr double kReadable = 4.5;
    QPalette palette = QApplication::palette();
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::Text, QPalette::Base},
    };
    for (const auto& [text, background] : pairs) {
        const QColor behind = palette.color(QPalette::Disabled, background);
        const QColor enabled = palette.color(QPalette::Active, text);
        QColor shown = palette.color(QPalette::Disabled, text);
        // From the desktop's disabled colour towards the enabled one, a step at a time, until
        // it reads.
        for (int step = 1; step <= 20 && Contrast(shown, behind) < kReadable; ++step) {
            const double t = step / 20.0;
            const QColor from = palette.color(QPalette::Disabled, text);
            auto mix = [t](int a, int b) { return a + int(std::lround((b - a) * t)); };
            shown = QColor(mix(from.red(), enabled.red()), mix(from.green(), enabled.green()),
                           mix(from.blue(), enabled.blue()));
        }
        palette.setColor(QPalette::Disabled, text, shown);
    }
    QApplication::setPalette(palette);
}

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

LabelledComboBox::LabelledComboBox(const QString& name, QWidget* parent) : QComboBox(parent)
{
    InstallAccessibility();
    setMinimumHeight(TallEnough(fontMetrics()));
    setAccessibleName(name);
    // Its list shows the current choice selected even while closed, where a screen reader
    // looks for it; and a screen reader hears the new choice, not only the name again.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (QItemSelectionModel* selection = view()->selectionModel()) {
            const QModelIndex item = model()->index(index, modelColumn(), rootModelIndex());
            selection->select(item, QItemSelectionModel::ClearAndSelect);
        }
    });
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const QString before = spokenChoice_;
        spokenChoice_ = text;
        TellTextChanged(this, before, text);
        // Changed with Up or Down on the closed box: a screen reader says the new choice (in
        // the open list it says the item it moves to).
        if (hasFocus() && !view()->isVisible())
            Announce(text);
    });
}

void LabelledComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setMinimumHeight(TallEnough(fontMetrics()));
}

NoteLabel::NoteLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    InstallAccessibility();
    setTextFormat(Qt::PlainText);
}

ReadOutLabel::ReadOutLabel(Kind kind, const QString& what, QWidget* parent)
    : QLabel(parent), kind_(kind), what_(what)
{
    InstallAccessibility();
    setTextFormat(Qt::PlainText); // file names and entries are shown as they are
    if (kind == Kind::Status) {
        // Reached by Tab (and F6) to be read again; the text can be selected with the mouse
        // and copied. A status text, not a field: no caret, the focus frame shows the keyboard.
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void ReadOutLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void ReadOutLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void ReadOutLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void ReadOutLabel::setReadOut(const QString& text)
{
    const QString before = this->text();
    if (before == text)
        return;
    setText(text);
    TellTextChanged(this, before, text);
    if (kind_ == Kind::Status) {
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
}

} // namespace rpx
