#pragma once

#include <QStringList>

class TestFolder;
class TfrmGroupAdmin;
class TfrmMain;

// What the group window's tests share.

// count passengers of the group with the key group.
void AddPassengers(TestFolder& folder, int group, int count);

// Every group as "name|train|date|from|to", oldest first.
QStringList StoredGroups();

// The group window made as the main window makes it, shown without blocking the test.
TfrmGroupAdmin* ShowGroupAdmin(TfrmMain* main);
