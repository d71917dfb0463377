#pragma once
// The end of the process at a chosen write of the user database, for the tests of what
// a restart finds. Every SQLite connection opened while a kill point is armed gets an
// update hook; at the `nth` row inserted into `table` of the user database (before
// that row's statement ends), the database file and its write-ahead log are copied
// aside, as they are on disk at that moment: only what was committed by then. The
// test goes on in full, then puts the copy in place of the files (restore) and opens
// the store again, as the next launch would find them.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

class StoreKillPoint {
public:
    // Arms the kill point for connections opened from now on (open the user database
    // after this).
    StoreKillPoint(std::string fileName, std::string table, int nth)
        : fileName_(std::move(fileName)), table_(std::move(table)), nth_(nth) {
        armed() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StoreKillPoint::onOpen));
    }
    ~StoreKillPoint() { disarm(); }
    StoreKillPoint(const StoreKillPoint&) = delete;
    StoreKillPoint& operator=(const StoreKillPoint&) = delete;

    // Whether the nth row came, and the files were copied then.
    bool reached() const { return reached_; }
    // Rows of the table inserted so far on hooked connections.
    int rowsSeen() const { return seen_; }

    // No more hooks, on connections open or to come.
    void disarm() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StoreKillPoint::onOpen));
        if (armed() == this) armed() = nullptr;
    }

    // Disarms, then puts the copied files in place of the database at `path` (closed by
    // the caller): the file, and the log when there was one; the shared-memory index goes.
    void restore(const std::string& path) {
        disarm();
        namespace fs = std::filesystem;
        fs::copy_file(copyPath(), path, fs::copy_options::overwrite_existing);
        fs::remove(path + "-wal");
        fs::remove(path + "-shm");
        if (fs::exists(copyPath() + "-wal")) fs::copy_file(copyPath() + "-wal", path + "-wal");
    }

private:
    static StoreKillPoint*& armed() {
        static StoreKillPoint* current = nullptr;
        return current;
    }

    static int onOpen(sqlite3* db, const char**, const sqlite3_api_routines*) {
        StoreKillPoint* self = armed();
        const char* name = sqlite3_db_filename(db, "main");
        if (!self || !name) return SQLITE_OK;
        const std::filesystem::path path(name);
        if (path.filename() != self->fileName_) return SQLITE_OK;
        self->path_ = path.string();
        sqlite3_update_hook(db, &StoreKillPoint::onRow, self);
        return SQLITE_OK;
    }

    static void onRow(void* context, int op, const char*, const char* table, sqlite3_int64) {
        // A connection may outlive its kill point: only the armed one is asked.
        if (context == nullptr || context != armed()) return;
        auto* self = static_cast<StoreKillPoint*>(context);
        if (op != SQLITE_INSERT || self->table_ != table) return;
        if (++self->seen_ != self->nth_) return;
        namespace fs = std::filesystem;
        fs::copy_file(self->path_, self->copyPath(), fs::copy_options::overwrite_existing);
        fs::remove(self->copyPath() + "-wal");
        if (fs::exists(self->path_ + "-wal")) fs::copy_file(self->path_ + "-wal", self->copyPath() + "-wal");
        self->reached_ = true;
    }

    std::string copyPath() const { return path_ + ".at-kill"; }

    std::string fileName_;
    std::string table_;
    int nth_;
    std::string path_;
    int seen_ = 0;
    bool reached_ = false;
};

} // namespace testsupport
