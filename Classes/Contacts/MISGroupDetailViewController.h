#pragma once
// The members page of a class or custom group, titled with the group's name.
//
// Until the group members page is built, the page shows its title and an empty page
// and keeps its group: the sections of members, the index and the send button come
// with that page.
#include "Shell/MISViewController.h"

#include <memory>

class MISContactGroup;

class MISGroupDetailViewController : public MISViewController {
public:
    static std::shared_ptr<MISGroupDetailViewController> initWithGroup(const std::shared_ptr<MISContactGroup>& group);

    const std::shared_ptr<MISContactGroup>& group() const { return group_; }

private:
    std::shared_ptr<MISContactGroup> group_;
};
