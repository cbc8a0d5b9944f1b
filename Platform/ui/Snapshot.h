#pragma once

#include <QImage>

class QWidget;

namespace Platform {

// Still images of views, as the screen shows them.
class Snapshot {
public:
    // An image of `view` as it looks now, at its size and the screen's scale, not opaque
    // (what the view leaves unpainted stays transparent). A null image for no view.
    static QImage getShotWithView(QWidget *view);

    // The scale images are taken at: the screen's, unless set (the gallery renders at 2).
    static double scale();
    static void setScale(double scale);
};

} // namespace Platform
