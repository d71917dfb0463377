#pragma once
// The rows of a forum page's table: finished rows built in advance from the topic model
// and never reused. The page builds them again before every reload of its table and
// reads their stored heights.
#include "Platform/ui/UITableView.h"

class MISForumRowsDataSource : public platform::ui::UITableViewDataSource {
public:
    virtual void reloadDataSource() = 0;
    // The stored height of the row's cell; 0 outside the rows.
    virtual double heightForRowAtIndexPath(const platform::ui::NSIndexPath& ip) const = 0;
};
