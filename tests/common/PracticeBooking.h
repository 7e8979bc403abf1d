#pragma once

#include <QString>
#include <QStringList>

class TfrmMain;

// A user booking on the practice line in the main window, the line's clock and the batch timer pace
// times as fast as the wall clock.

// Waits until the monitor shows that the line has said prompt (its last saying) and waits for keys, then
// for as long as a user takes to react. False when that did not come in time.
bool HearOut(const TfrmMain* main, const QString& prompt, int pace);

// Runs the line at pace and opens the box (the simulated one, answering on the practice line).
bool OpenPracticeBox(TfrmMain* main, int pace);

// Calls the booking line and answers its questions with the trip keys as the user hears each one ("按键
// 即拨" checked, count passengers), then starts the batch once the line asks for the first passenger.
// False when a question did not come.
bool KeyInTripAndStartBatch(TfrmMain* main, int passengers, int pace);

// What the practice line's last call came to, from its transcript.
struct PracticeOutcome
{
    QStringList cards;    // the ID-card numbers the line took, in order (in the transcript's masked form)
    QString orderNumber;  // empty when none was announced
    qint64 answeredMs = -1;
    qint64 hungUpMs = -1;

    // How many of the passengers, with these cards in this order, the line booked as meant: none without
    // an order number, else each whose card it took in its place, as long as it took no other.
    int bookedAsMeant(const QStringList& cards) const;
};
PracticeOutcome ReadPracticeOutcome();
