#pragma once

namespace Platform {

class ScrollView;

// What a scroll view tells while it moves; every call is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // The content offset changed (by a drag, a wheel, deceleration, an animation or a call).
    virtual void scrollViewDidScroll(ScrollView *scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(ScrollView *scrollView) { (void)scrollView; }
    // The user let go. `willDecelerate`: the content goes on moving (coasting or springing back).
    virtual void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate)
    {
        (void)scrollView;
        (void)willDecelerate;
    }
    virtual void scrollViewDidEndDecelerating(ScrollView *scrollView) { (void)scrollView; }
    // An animated setContentOffset() or scrollRectToVisible() came to rest.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *scrollView) { (void)scrollView; }
};

} // namespace Platform
