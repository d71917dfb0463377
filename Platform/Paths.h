#pragma once
// The app's folders: Documents, Library, Library/Caches and the temporary folder,
// all under one root. The app's root is $MIS_HOME, else ~/.mis-teacher, else (no
// HOME) a folder of this user's own in the system's temporary folder; tests point it
// at a fresh temporary folder.
//
// The data is this user's alone (the store keeps the password and the session id):
// the root and every folder made here are created 0700.
#include <optional>
#include <string>
#include <vector>

namespace platform::paths {

std::string root();
// Sets the root and creates the four folders under it.
void setRoot(const std::string& root);
// Why the root may not be used, or empty when it may: the fallback in the shared
// temporary folder is refused when it cannot be made a private folder of this user
// (see ownPrivateFolder). The app stops rather than keep its data there.
std::string rootFailure();

// Makes `path` a folder of this user's alone: created 0700 when missing (its parent
// must exist); an existing one must be a real folder (not a link) owned by this user
// that nobody else may write to, and is then closed to everyone else (0700). Returns
// why it cannot be, or empty when it is.
std::string ownPrivateFolder(const std::string& path);


std::string documents();
std::string library();
std::string preferences(); // Library/Preferences, the user defaults' folder
std::string caches();
std::string temporary();

// What a launch found in the place of a folder the app keeps, and what became of it.
struct FolderRepair {
    std::string folder;  // the folder's path
    std::string found;   // what stood there ("is a file", "is a link", "is another user's folder", …);
                         // empty when nothing did
    std::string movedTo; // where that was set aside; empty when it was not moved
    bool made = false;   // a real folder stands at the path now
    std::string error;   // why no folder could be made, when none was
};

// What became of the folder, as the log tells it: "<folder> is a file where the app keeps a
// folder: it was moved to <name> and the folder made again", "<folder> cannot be made: …".
std::string describe(const FolderRepair& repair);

// Makes `path` a real folder of this user's, with every folder on its way: below the
// root each is met as settleFolders meets the folders it keeps (looked at without
// following a link; a file, a link, a pipe or a folder the app cannot use in its place
// set aside and logged, never followed nor deleted; the folder made 0700; one of this
// user's given 0700), and what was found is kept for damageOnTheWayTo. The root and a
// folder outside it are the person's: the missing folders of their way are made 0700,
// and the last one, when it is this user's and was left open (by an earlier version of
// the app), is closed to other users; the root itself, when its mode shuts its owner out
// (0000, 0500), is given 0700 back, logged, as the folders it holds are. Returns the
// folders that were something else, or could not be made.
std::vector<FolderRepair> makePrivateFolders(const std::string& path);

// Makes every folder the app keeps a real folder of this user's, before anything is read
// or written through them: from the root down, Library, Library/Preferences,
// Library/Caches, Documents, each of `inDocuments` in Documents, and the temporary
// folder. Each is looked at without following a link: what stands there and is no
// folder (a file, a link whether it leads anywhere or to a folder elsewhere, a pipe) is
// set aside as a damaged file is (ownfile::setAside: renamed, never deleted, never
// followed), logged, and the folder made, 0700; a missing folder is made. A folder of
// this user's is given 0700, on the folder itself: closed to others when it was left
// open to them, and its owner's bits given back when its mode shut them out (0000,
// 0500), as a file's mode is mended (logged). A folder the app still cannot use is set
// aside and made again the same way: another user's folder (whose owner may read it,
// change its mode or put links in it), and one whose owner still cannot list, enter or
// write it once its mode was mended. Returns the folders that were something else, or
// could not be made, and keeps them for the rest of the run: a file the app then misses
// under one of them was lost to damage, not to a first start.
std::vector<FolderRepair> settleFolders(const std::vector<std::string>& inDocuments);

// The folder of this run's settleFolders (or makePrivateFolders) that lies on the way to
// `path` (or is it) and was found to be no folder of the app's, or could not be made;
// nullopt when none.
std::optional<FolderRepair> damageOnTheWayTo(const std::string& path);

} // namespace platform::paths
