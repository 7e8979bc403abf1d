#pragma once

#include <QImage>

// The program's icon, drawn by our own code at size x size pixels: a telephone handset over rails.
QImage DrawProgramIcon(int size);
