/*
 * Keeps a control's tag in its dynamic Qt property "tag"; a null control reads as 0.
 */
#include "platform/ControlTag.h"

#include <QObject>
#include <QVariant>

int Tag(const QObject* control)
{
    return control ? control->property("tag").toInt() : 0;
}

void SetTag(QObject* control, int tag)
{
    control->setProperty("tag", tag);
}
