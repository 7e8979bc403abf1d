#pragma once

class QObject;

// The tag of a control: a number that any control, menu item or window may carry, 0 until set. The
// dial-pad keys, the status menu items, the row a dialog edits and the manual recording flag keep
// their small pieces of state in it.
int Tag(const QObject* control);
void SetTag(QObject* control, int tag);
