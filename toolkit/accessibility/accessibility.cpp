// SPDX-License-Identifier: GPL-3.0-or-later
// One Qt accessibility factory for the toolkit's classes. Qt asks it for each class along a widget's class chain,
// most derived first, so the exact class name decides (a TRadioGroup is answered as the TGroupBox it is, a
// TSpeedButton as a TButton) and every other widget is left to Qt.
//
// Buttons, radio items and entries get interfaces of our own, although Qt has its own for them: Qt's are not
// public, so they cannot be told that a control is clipped away, and a screen reader would read the controls
// of every page at once.
//
// Readers keep what they learnt of an object. Qt 6.4's AT-SPI bridge tells them when an object starts or stops
// showing, but not when it becomes "visible" again, so a page or control that comes into view gets new
// accessible objects.
//
// Announcements: Qt 6.4 has no announcement event, and AT-SPI screen readers (Orca) present on their own,
// outside the focus, an object of the role "notification" that becomes showing. The window therefore holds one
// nameable notification object, which each announcement renames and shows again.
#include "toolkit/accessibility/accessibility.h"

#include "toolkit/controls/button.h"
#include "toolkit/controls/clipping.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/group_box.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/radio_group.h"
#include "toolkit/controls/shape.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAccessibleWidget>
#include <QFontMetrics>

namespace toolkit {

namespace {

const QString kAnnouncerName = QStringLiteral("toolkit_announcer");

// The form's class, as the application object named it when it installed the accessibility.
const QMetaObject* formClass = nullptr;

// Qt's widget state, with a control out of view that its boxes clip away.
class ClippedAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.offscreen = ClippedAway(*widget());
        return state;
    }
};

// Qt names a control without an accessible name of its own after the group box it lies in, which would give
// every frame, picture and inner group box the page's title: these controls say their own name or none.
class OwnNameAccessible : public ClippedAccessible {
public:
    using NameOf = QString (*)(const QWidget* widget);

    OwnNameAccessible(QWidget* widget, QAccessible::Role role, NameOf name)
        : ClippedAccessible(widget, role)
        , name_(name)
    {}

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? name_(widget()) : ClippedAccessible::text(kind);
    }

private:
    NameOf name_;
};

bool Decorative(const QObject* object)
{
    return qobject_cast<const TShape*>(object) != nullptr;
}

// A group box holds its controls, without the frames that only decorate.
class BoxAccessible : public OwnNameAccessible {
public:
    BoxAccessible(QWidget* widget, NameOf name) : OwnNameAccessible(widget, QAccessible::Grouping, name) {}

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = Children();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> Children() const
    {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !Decorative(child))
                children.append(child);
        }
        return children;
    }
};

// A push button is pressed, a radio item toggled, as Qt's own button interface does it.
class ButtonAccessible : public ClippedAccessible {
public:
    ButtonAccessible(QWidget* widget, QAccessible::Role role) : ClippedAccessible(widget, role) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Button()->text();
        return ClippedAccessible::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = ClippedAccessible::state();
        state.pressed = Button()->isDown();
        state.checkable = Button()->isCheckable();
        state.checked = Button()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << (Button()->isCheckable() ? toggleAction() : pressAction());
        return names + ClippedAccessible::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (!widget()->isEnabled())
            return;
        // The click comes from the event loop, so that the reader's call returns before a handler runs.
        if (action == pressAction())
            Button()->animateClick();
        else if (action == toggleAction())
            Button()->toggle();
        else
            ClippedAccessible::doAction(action);
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// An entry: its text, caret and selection, editable, as Qt's own line-edit interface presents them.
class EditAccessible : public ClippedAccessible,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(QWidget* widget) : ClippedAccessible(widget, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return ClippedAccessible::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? Edit()->text() : ClippedAccessible::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = ClippedAccessible::state();
        state.readOnly = Edit()->isReadOnly();
        state.editable = !Edit()->isReadOnly();
        state.selectable = true;
        state.selected = Edit()->hasSelectedText();
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && Edit()->hasSelectedText()) {
            *start = Edit()->selectionStart();
            *end = *start + Edit()->selectionLength();
        }
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Edit()->deselect(); }
    void setSelection(int, int start, int end) override { Edit()->setSelection(start, end - start); }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return Edit()->text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }

    QRect characterRect(int offset) const override
    {
        const QString text = Edit()->text();
        if (offset < 0 || offset >= text.size())
            return {};
        // The text line inside the entry's margins, aligned as the entry aligns it.
        const QFontMetrics metrics(Edit()->font());
        const QRect line = Edit()->contentsRect().marginsRemoved(Edit()->textMargins());
        const int textWidth = metrics.horizontalAdvance(text);
        int left = line.left();
        if (Edit()->alignment() & Qt::AlignHCenter)
            left += (line.width() - textWidth) / 2;
        else if (Edit()->alignment() & Qt::AlignRight)
            left = line.right() + 1 - textWidth;
        const QPoint corner(left + metrics.horizontalAdvance(text.left(offset)),
                            line.top() + (line.height() - metrics.height()) / 2);
        return {Edit()->mapToGlobal(corner), QSize(metrics.horizontalAdvance(text.at(offset)), metrics.height())};
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        Edit()->setText(Edit()->text().replace(start, end - start, text));
    }

private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
};

// What the window announces: a notification whose name is the last announcement.
class NotificationAccessible : public QAccessibleObject {
public:
    explicit NotificationAccessible(QObject* announcer) : QAccessibleObject(announcer) {}

    void SetText(const QString& text) { text_ = text; }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? text_ : QString(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QString text_;
};

QObject* AnnouncerOf(const QObject& window)
{
    return window.findChild<QObject*>(kAnnouncerName, Qt::FindDirectChildrenOnly);
}

// The form is a frame named by its caption; it also holds the announcements.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

    int childCount() const override { return QAccessibleWidget::childCount() + (AnnouncerOf(*object()) ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        QObject* announcer = AnnouncerOf(*object());
        if (announcer && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(announcer);
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QObject* announcer = AnnouncerOf(*object());
        if (announcer && child->object() == announcer)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
};

// A label paints its caption itself, so Qt cannot know the text.
QString LabelName(const QWidget* widget)
{
    return static_cast<const TLabel*>(widget)->Caption();
}
QString ImageName(const QWidget* widget)
{
    return widget->accessibleName();
}
QString NoName(const QWidget*)
{
    return QString();
}
QString GroupBoxName(const QWidget* widget)
{
    return static_cast<const TGroupBox*>(widget)->title();
}

bool Is(const QString& className, const QMetaObject& type)
{
    return className == QLatin1String(type.className());
}

QAccessibleInterface* ToolkitAccessible(const QString& className, QObject* object)
{
    if (!object->isWidgetType())
        return object->objectName() == kAnnouncerName ? new NotificationAccessible(object) : nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (Is(className, *formClass))
        return new WindowAccessible(widget);
    if (Is(className, TLabel::staticMetaObject))
        return new OwnNameAccessible(widget, QAccessible::StaticText, LabelName);
    // The picture's description is its widget's accessible description, which Qt reads by itself.
    if (Is(className, TImage::staticMetaObject))
        return new OwnNameAccessible(widget, QAccessible::Graphic, ImageName);
    // Left out of its box's children; should a reader reach it all the same, it is blank space.
    if (Is(className, TShape::staticMetaObject))
        return new OwnNameAccessible(widget, QAccessible::Whitespace, NoName);
    if (Is(className, TGroupBox::staticMetaObject))
        return new BoxAccessible(widget, GroupBoxName);
    if (Is(className, TButton::staticMetaObject))
        return new ButtonAccessible(widget, QAccessible::PushButton);
    if (className == QLatin1String("QRadioButton") && qobject_cast<TRadioGroup*>(widget->parentWidget()))
        return new ButtonAccessible(widget, QAccessible::RadioButton);
    if (Is(className, TEdit::staticMetaObject))
        return new EditAccessible(widget);
    return nullptr;
}

void Notify(QObject* object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

// Gives top and the controls below it new accessible objects, which readers ask afresh.
void Renew(QWidget& top, const QList<QWidget*>& below)
{
    Notify(&top, QAccessible::ObjectDestroyed);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&top)));
    for (QWidget* widget : below)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
    Notify(&top, QAccessible::ObjectCreated);
}

QList<QWidget*> ShownControlsIn(const QWidget& box)
{
    QList<QWidget*> widgets;
    for (QWidget* widget : box.findChildren<QWidget*>())
        if (!Decorative(widget) && widget->isVisible())
            widgets.append(widget);
    return widgets;
}

// A control that a handler shows (the verdict field) comes into view as well.
const QString kShowWatcherName = QStringLiteral("toolkit_show_watcher");

class ShowWatcher : public QObject {
public:
    ShowWatcher() { setObjectName(kShowWatcherName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before its window is on screen no reader has asked about a control.
        if (event->type() == QEvent::Show && watched->isWidgetType() && QAccessible::isActive()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (!widget->isWindow() && widget->window()->testAttribute(Qt::WA_Mapped) && !Decorative(widget))
                Renew(*widget, ShownControlsIn(*widget));
        }
        return false;
    }
};

// Tells screen readers that box and the controls in it have come into view or gone out of it: after a change of
// the box's size that clips them away or brings them back.
void NotifyViewChanged(QWidget& box)
{
    if (!QAccessible::isActive())
        return;
    const QList<QWidget*> below = ShownControlsIn(box);
    if (!ClippedAway(box))
        Renew(box, below);
    QAccessible::State changed;
    changed.offscreen = true;
    for (QWidget* widget : QList<QWidget*>{&box} + below) {
        QAccessibleStateChangeEvent stateChange(widget, changed);
        QAccessible::updateAccessibility(&stateChange);
        // AT-SPI learns of "showing" from these two.
        Notify(widget, ClippedAway(*widget) ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    }
}

}  // namespace

void InstallAccessibility(const QMetaObject& form)
{
    formClass = &form;
    QAccessible::installFactory(ToolkitAccessible);
    TGroupBox::SetViewChangedHook(NotifyViewChanged);
    if (!qApp->findChild<QObject*>(kShowWatcherName, Qt::FindDirectChildrenOnly)) {
        auto* watcher = new ShowWatcher;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
    }
}

void Announce(QWidget& window, const QString& text)
{
    if (!QAccessible::isActive())
        return;
    QObject* announcer = AnnouncerOf(window);
    if (!announcer) {
        announcer = new QObject;
        announcer->setObjectName(kAnnouncerName);
        announcer->setParent(&window);
    }
    static_cast<NotificationAccessible*>(QAccessible::queryAccessibleInterface(announcer))->SetText(text);
    Notify(announcer, QAccessible::NameChanged);
    Notify(announcer, QAccessible::ObjectShow);
}

}  // namespace toolkit
