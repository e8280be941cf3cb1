// One Qt accessibility factory for TLabel, TImage, TShape and TGroupBox. Qt asks it for each class along a
// widget's class chain, most derived first, so the exact class name decides (a TRadioGroup is answered as the
// TGroupBox it is) and every other widget is left to Qt.
#include "toolkit/accessibility.h"

#include "toolkit/group_box.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/shape.h"

#include <QAccessibleWidget>

namespace toolkit {

namespace {

// Qt names a control without an accessible name of its own after the group box it lies in, which would give
// every frame, picture and inner group box the page's title: these controls say their own name or none.
class OwnNameAccessible : public QAccessibleWidget {
public:
    using NameOf = QString (*)(const QWidget* widget);

    OwnNameAccessible(QWidget* widget, QAccessible::Role role, NameOf name)
        : QAccessibleWidget(widget, role), name_(name)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? name_(widget()) : QAccessibleWidget::text(kind);
    }

private:
    NameOf name_;
};

// A label paints its caption itself, so Qt cannot know the text.
QString LabelName(const QWidget* widget) { return static_cast<const TLabel*>(widget)->Caption(); }
QString ImageName(const QWidget* widget) { return widget->accessibleName(); }
QString ShapeName(const QWidget*) { return QString(); }
QString GroupBoxName(const QWidget* widget) { return static_cast<const TGroupBox*>(widget)->title(); }

bool Is(const QString& className, const QMetaObject& type)
{
    return className == QLatin1String(type.className());
}

QAccessibleInterface* ToolkitAccessible(const QString& className, QObject* object)
{
    auto* widget = static_cast<QWidget*>(object);
    if (Is(className, TLabel::staticMetaObject))
        return new OwnNameAccessible(widget, QAccessible::StaticText, LabelName);
    // The picture's description is its widget's accessible description, which Qt reads by itself.
    if (Is(className, TImage::staticMetaObject))
        return new OwnNameAccessible(widget, QAccessible::Graphic, ImageName);
    if (Is(className, TShape::staticMetaObject))
        return new OwnNameAccessible(widget, QAccessible::Border, ShapeName);
    if (Is(className, TGroupBox::staticMetaObject))
        return new OwnNameAccessible(widget, QAccessible::Grouping, GroupBoxName);
    return nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(ToolkitAccessible); }

}  // namespace toolkit
