#pragma once

namespace Platform {
class ScrollView;
}

// A screen whose layout puts its widgets straight into a scroll view.
class ZVScrollContent {
public:
    ZVScrollContent() = delete;

    // Makes the scroll view place (and scroll) the widgets its layout put into it, and sizes
    // its content to hold them, or to `contentHeight` when that is larger.
    static void adopt(Platform::ScrollView *scrollView, int contentHeight = 0);
};
