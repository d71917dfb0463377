#pragma once
// The app-wide look of tab bars, navigation bars, table indexes and switches, set once at launch.

class MISAppStyle {
public:
    static void setupStyle();
};
