#include "Platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {
// One registration; its owner is kept by the owner index.
struct Entry {
    // Interned: owners come and go in numbers under a few names (a chat's bubbles).
    const std::string* name;
    NotificationCenter::Handler handler;
    // The order of registration, which is the order of delivery.
    uint64_t order = 0;
    std::atomic<bool> alive{true};
};

// The observers of one name, in the order of registration. Removed entries stay (marked
// dead) until they are more than half, so that owners that come and go in numbers (a
// chat's bubbles) cost each removal only its own entries.
struct Observers {
    std::vector<std::shared_ptr<Entry>> entries;
    size_t dead = 0;

    void compactIfMostlyDead() {
        if (dead <= 64 || dead * 2 <= entries.size()) return;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return !e->alive; }),
                      entries.end());
        dead = 0;
    }
    void appendLive(std::vector<std::shared_ptr<Entry>>& out) const {
        for (const auto& e : entries)
            if (e->alive) out.push_back(e);
    }
};

// Looks names up by view, so that a lookup makes no string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Owner → its live entries, by open addressing with linear probing: adding and removing
// look in one table that stays in cache, where a node per entry (a multimap) costs a
// cache miss each when owners come and go in numbers (a chat's bubbles). An owner's
// entries are all in the run of filled slots that starts at its home slot.
class OwnerIndex {
public:
    void add(NotificationCenter::Owner owner, Entry* entry) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        place(owner, entry);
    }

    // Takes out the owner's entries for which `take` says yes (it is told each once).
    template <class Take>
    void removeIf(NotificationCenter::Owner owner, Take take) {
        if (used_ == 0) return;
        for (size_t i = home(owner); slots_[i].entry;) {
            if (slots_[i].owner == owner && take(*slots_[i].entry)) {
                erase(i); // what moves in is looked at next
                continue;
            }
            i = (i + 1) & mask();
        }
    }

    void clear() {
        slots_.clear();
        used_ = 0;
    }

private:
    struct Slot {
        NotificationCenter::Owner owner = nullptr;
        Entry* entry = nullptr; // none: the slot is free
    };

    size_t mask() const { return slots_.size() - 1; }
    size_t home(NotificationCenter::Owner owner) const {
        // Fibonacci hashing of the address: objects sit 16 bytes apart or more.
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(owner) >> 4);
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void place(NotificationCenter::Owner owner, Entry* entry) {
        size_t i = home(owner);
        while (slots_[i].entry) i = (i + 1) & mask();
        slots_[i] = Slot{owner, entry};
        ++used_;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
        used_ = 0;
        for (const auto& slot : old)
            if (slot.entry) place(slot.owner, slot.entry);
    }
    // Frees slot `hole` and moves back the later slots of its run that may no longer be
    // found past the hole, so that no run is broken.
    void erase(size_t hole) {
        for (size_t j = (hole + 1) & mask(); slots_[j].entry; j = (j + 1) & mask()) {
            const size_t want = home(slots_[j].owner);
            // Slot j stays when its home lies cyclically in (hole, j].
            const bool stays = hole <= j ? (hole < want && want <= j) : (hole < want || want <= j);
            if (stays) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole] = Slot{};
        --used_;
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    unsigned shift_ = 64;
};

} // namespace

struct NotificationCenter::Impl {
    mutable std::mutex mutex;
    // By interned name, so that a post looks only at the observers of its name and of
    // every name (the empty one).
    std::unordered_map<const std::string*, Observers> byName;
    OwnerIndex byOwner;
    // Every name ever observed; few and kept for the life of the center.
    std::unordered_set<std::string, NameHash, std::equal_to<>> names;
    uint64_t nextOrder = 0;

    const std::string* intern(std::string_view name) {
        if (auto it = names.find(name); it != names.end()) return &*it;
        return &*names.emplace(name).first;
    }
    const std::string* find(std::string_view name) const {
        auto it = names.find(name);
        return it == names.end() ? nullptr : &*it;
    }
    void kill(Entry& e) {
        e.alive = false; // a post already running skips it
        auto& list = byName[e.name];
        ++list.dead;
        list.compactIfMostlyDead();
    }
};

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(Owner owner, std::string_view name, Handler handler) {
    auto e = std::make_shared<Entry>();
    e->handler = std::move(handler);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    e->name = impl_->intern(name);
    e->order = impl_->nextOrder++;
    impl_->byOwner.add(owner, e.get());
    impl_->byName[e->name].entries.push_back(std::move(e));
}

void NotificationCenter::removeObserver(Owner owner) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->byOwner.removeIf(owner, [&](Entry& e) {
        impl_->kill(e);
        return true;
    });
}

void NotificationCenter::removeObserver(Owner owner, std::string_view name) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->byOwner.removeIf(owner, [&](Entry& e) {
        if (*e.name != name) return false;
        impl_->kill(e);
        return true;
    });
}

void NotificationCenter::postNotificationName(std::string_view name, std::any object,
                                              std::map<std::string, std::any> userInfo) {
    post(Notification{std::string(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& note) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        auto appendLive = [&](const std::string* name) {
            if (!name) return;
            if (auto it = impl_->byName.find(name); it != impl_->byName.end()) it->second.appendLive(matching);
        };
        appendLive(note.name.empty() ? nullptr : impl_->find(note.name));
        const auto named = static_cast<std::ptrdiff_t>(matching.size());
        appendLive(impl_->find(""));
        // Each list is in registration order; together they are delivered in it too.
        std::inplace_merge(matching.begin(), matching.begin() + named, matching.end(),
                           [](const auto& a, const auto& b) { return a->order < b->order; });
    }
    for (auto& e : matching)
        if (e->alive) e->handler(note);
}

size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const std::string* interned = impl_->find(name);
    if (!interned) return 0;
    auto it = impl_->byName.find(interned);
    if (it == impl_->byName.end()) return 0;
    const auto& entries = it->second.entries;
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e->alive.load(); }));
}

void NotificationCenter::reset() {
    std::vector<std::shared_ptr<Entry>> old;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        for (auto& [name, list] : impl_->byName)
            for (auto& e : list.entries) {
                e->alive = false;
                old.push_back(std::move(e));
            }
        impl_->byName.clear();
        impl_->byOwner.clear();
    }
}

} // namespace platform
