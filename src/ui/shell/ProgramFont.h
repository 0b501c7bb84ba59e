#pragma once

class QApplication;

// The type every window of the program is laid out for: a sans serif of Arial's widths at 11
// pixels (8 points on a 96 dpi screen), the size of the system font the windows' fixed extents
// were made for. On Linux it is Liberation Sans (Debian's fonts-liberation2, installed with the
// program); where that family is missing, Arial stands in for it.
void UseProgramFont(QApplication& app);
