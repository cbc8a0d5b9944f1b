#pragma once

class ZVMyFocusListTableViewCell;

// What a followed-list cell tells its list; both optional.
class ZVMyFocusListTableViewCellDelegate {
public:
    virtual ~ZVMyFocusListTableViewCellDelegate() = default;
    // Before the cell reveals its delete button.
    virtual void myFocusListTableViewCellWillShowDelButton(ZVMyFocusListTableViewCell *cell) { (void)cell; }
    // The revealed delete button was pressed.
    virtual void myFocusListTableViewCellDidPressDelete(ZVMyFocusListTableViewCell *cell) { (void)cell; }
};
