#pragma once

class QFrame;
class QLabel;
class QWidget;
class ZVTalkListRowItem;

// Places a chat row's time, picture and bubble for its message: the bubble hugs the text
// (at most 180 points wide) beside the picture, on the right for the user's own messages.
class ZVTalkBubbleLayout {
public:
    ZVTalkBubbleLayout() = delete;
    static void apply(QWidget *cellView, QLabel *timeLabel, QLabel *iconView, QFrame *bubbleView, QLabel *contentLabel,
        const ZVTalkListRowItem &item, bool own);
};
