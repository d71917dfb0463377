#pragma once
// The message tab's receiver group picker: the first page of a new chat or group send
// to several receivers, presented as the root of a navigation stack of its own. Its
// pipe type says which page follows the choice: 1 the chat screen, 2 to 5 the
// group-send text composer with "通知", "作业", "评语" or "聊天". Titled "发布通知"
// while no title of its own is set.
//
// Until the receiver pickers are built, the page shows its title and an empty list and
// keeps the pipe type it was given; choosing classes and groups comes with the group
// picker page.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class MISMessageSelectContactGroupViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISMessageSelectContactGroupViewController> create();

    int64_t pipeType() const { return pipeType_; }
    void setPipeType(int64_t type) { pipeType_ = type; }

    // The kind word of the text composer a pipe type leads to ("通知", "作业", "评语",
    // "聊天", any other "短信"); pipe type 1 leads to the chat screen instead.
    static std::string messageFromForPipeType(int64_t pipeType);

private:
    int64_t pipeType_ = 0;
};
