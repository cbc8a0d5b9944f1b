#pragma once

class ZVRefreshTableHeaderView;

// What the pull-to-refresh header asks of and tells its screen; every call is optional.
class ZVRefreshTableHeaderDelegate {
public:
    virtual ~ZVRefreshTableHeaderDelegate() = default;

    // The list was pulled far enough and let go.
    virtual void refreshTableHeaderDidTriggerRefresh(ZVRefreshTableHeaderView *view) { (void)view; }
    // Whether a refresh is running (the header then ignores pulls).
    virtual bool refreshTableHeaderDataSourceIsLoading(ZVRefreshTableHeaderView *view)
    {
        (void)view;
        return false;
    }
};
