#include "clickablelabel.h"

#include "widgets/pictures.h"

#include <algorithm>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace rpx {

namespace {

// A value cell as assistive technology sees it: a button named by its field, holding a value,
// that can be pressed.
class CellAccessible : public QAccessibleWidget {
public:
    explicit CellAccessible(ClickableLabel* cell) : QAccessibleWidget(cell, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        auto* cell = static_cast<ClickableLabel*>(widget());
        switch (t) {
        case QAccessible::Name:
            // A cell without an accessible name is named by its value, so it never goes unnamed.
            return cell->accessibleName().isEmpty() ? cell->spokenValue() : cell->accessibleName();
        case QAccessible::Value:
            return cell->spokenValue();
        case QAccessible::Description:
            // What a screen reader says after the name: the value, then what the cell's window
            // adds (a voice message's length).
            return cell->accessibleDescription().isEmpty()
                       ? cell->spokenValue()
                       : cell->spokenValue() + QStringLiteral(", ") + cell->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<ClickableLabel*>(widget())->press();
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }
};

// Qt asks with the class name of the object and then of its base classes, so a subclass of the
// cell is matched too; nullptr leaves other objects to the remaining factories.
QAccessibleInterface* CellFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("rpx::ClickableLabel") && object && object->isWidgetType())
        return new CellAccessible(static_cast<ClickableLabel*>(object));
    return nullptr;
}

} // namespace

QCursor CellPointer()
{
    return QCursor(Picture("keypadpointer").pixmap(32, 32), 4, 2);
}

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent)
{
    // The static's initializer runs once in the process, however many cells are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(CellFactory);
        return true;
    }();
    (void)factoryInstalled;
    setCursor(CellPointer());
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setMinimumWidth(110);
    setMinimumHeight(fontMetrics().height() + 8);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release goes to the cell where the button went down, even when the pointer has since
    // left it; the rect() test lets the owner cancel by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    // Up and Down go to the window's previous and next value cell, past the buttons between
    // them (Tab stops at each); the first and the last cell keep the keyboard.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        QList<ClickableLabel*> cells; // the window's cells, in its focus order
        QWidget* top = window();
        for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
            auto* cell = qobject_cast<ClickableLabel*>(w);
            if (cell && cell->window() == top && !cells.contains(cell) &&
                (cell == this ||
                 (cell->isVisible() && cell->isEnabled() && (cell->focusPolicy() & Qt::TabFocus))))
                cells << cell;
        }
        const qsizetype at = cells.indexOf(this) + (event->key() == Qt::Key_Down ? 1 : -1);
        if (at >= 0 && at < cells.size() && cells[at] != this)
            cells[at]->setFocus(event->key() == Qt::Key_Down ? Qt::TabFocusReason
                                                             : Qt::BacktabFocusReason);
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace rpx

namespace rpx {

QString ClickableLabel::spokenValue() const
{
    // Text of spaces alone is spoken as "empty" too.
    const QString value = text().trimmed();
    return value.isEmpty() ? QStringLiteral("empty") : value;
}

void ClickableLabel::setValue(const QString& value)
{
    // An unchanged value sends no events, so a window may set its values again without having them
    // read out.
    if (value == text())
        return;
    setText(value);
    // With a font height of 16 the floor is 24; text that needs 60 at the minimum width makes the
    // least height 60, and shorter text later brings it down again.
    if (wordWrap()) {
        // Every line of the value shows, at the narrowest the window makes the cell.
        setMinimumHeight(std::max(fontMetrics().height() + 8, heightForWidth(minimumWidth())));
    }
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    QAccessibleValueChangeEvent changed(this, spokenValue());
    QAccessible::updateAccessibility(&changed);
}

void ClickableLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The focus, drawn inside the cell's frame: the cell looks as it always did otherwise.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // drawRect puts its right and bottom lines one pixel beyond the rectangle's size, hence -2
    // here against -1 above.
    painter.drawRect(contentsRect().adjusted(1, 1, -2, -2));
}

void ClickableLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // The focus frame exists only in paintEvent, so gaining or losing focus has to ask for a
    // repaint.
    update();
}

void ClickableLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

} // namespace rpx
