#include "Core/MISCountdownManager.h"

#include "Core/MISCountdownTask.h"
#include "Platform/Singletons.h"

std::shared_ptr<MISCountdownManager> MISCountdownManager::manager() {
    return platform::Singletons::get<MISCountdownManager>(
        [] { return std::shared_ptr<MISCountdownManager>(new MISCountdownManager()); });
}

std::shared_ptr<MISCountdownTask> MISCountdownManager::task(uint64_t ID) const {
    auto it = registerTaskInfo_.find(ID);
    return it == registerTaskInfo_.end() ? nullptr : it->second;
}

void MISCountdownManager::registerTaskWithID(uint64_t ID, int64_t maxSeconds,
                                            std::function<void(int64_t)> refreshBlock) {
    if (!refreshBlock) return;
    if (auto existing = task(ID)) {
        existing->refreshBlock = std::move(refreshBlock);
        existing->callOnce();
        return;
    }
    auto created = MISCountdownTask::create();
    created->ID = ID;
    created->maxSeconds = maxSeconds;
    created->refreshBlock = std::move(refreshBlock);
    registerTaskInfo_[ID] = created;
    created->callOnce();
}

void MISCountdownManager::startTaskWithID(uint64_t ID) {
    if (auto t = task(ID)) t->continueCountDown();
}

void MISCountdownManager::stopTaskWithID(uint64_t ID) {
    auto t = task(ID);
    if (!t) return;
    t->stopCountDown();
    // A stopped count is over: the next view to register the id shows an idle button,
    // not the seconds the count stood at. Nothing is told; the stopper resets its own view.
    t->remainSeconds = 0;
}
